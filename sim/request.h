#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/bytes.h"

namespace kv::sim {

// The side a request came in on. Replies say which in their link flag: 1 on the
// network, 0 on the serial line.
enum class Link { network, serial };

std::uint8_t link_flag_of(Link link);
const char* link_name(Link link);

// A framed command, one of the matrix's plain routing texts, or bytes that are
// neither (a device skips them).
enum class RequestKind { frame, text, junk };

struct Request {
    RequestKind kind = RequestKind::junk;
    Bytes bytes;

    static Request frame(Bytes bytes) { return {RequestKind::frame, std::move(bytes)}; }
    static Request text(std::string_view text) {
        return {RequestKind::text, Bytes(text.begin(), text.end())};
    }
    static Request junk(Bytes bytes) { return {RequestKind::junk, std::move(bytes)}; }
};

// What a device made of one request: the reply bytes (none for set commands) and,
// when the request was not acted on, why.
struct Handled {
    Bytes reply;
    std::string note;
};

}  // namespace kv::sim
