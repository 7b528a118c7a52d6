#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "router_protocol/router_blocks.h"

namespace kv::router {

// The items of the blocks a client sends, read whole: one malformed or
// out-of-range line refuses the block, so nothing of it is carried out.
// Numbers are the protocol's, 0-based.

struct RouteItem {
    std::size_t output = 0;
    std::size_t input = 0;
    friend bool operator==(const RouteItem&, const RouteItem&) = default;
};

struct LabelItem {
    std::size_t port = 0;
    std::string text;  // as sent (UTF-8), the rest of the line after the number
    friend bool operator==(const LabelItem&, const LabelItem&) = default;
};

enum class LockAction { Own, Unlock, Force };  // "O", "U", "F"
struct LockItem {
    std::size_t output = 0;
    LockAction action = LockAction::Own;
    friend bool operator==(const LockItem&, const LockItem&) = default;
};

// Which line was wrong, counted from 0 among the block's lines.
struct BadLine {
    std::size_t line = 0;
    friend bool operator==(const BadLine&, const BadLine&) = default;
};

template <typename Item>
using Items = std::variant<std::vector<Item>, BadLine>;

// "output input", both below their counts.
Items<RouteItem> read_routes(const Block& block, std::size_t outputs, std::size_t inputs);
// "port text"; the text is what follows the single space, and may be empty.
// A text with a control character or invalid UTF-8 is a bad line.
Items<LabelItem> read_labels(const Block& block, std::size_t ports);
// "output O|U|F".
Items<LockItem> read_locks(const Block& block, std::size_t outputs);

// The blocks' headers, as clients and the server write them.
inline constexpr std::string_view kPreamble = "PROTOCOL PREAMBLE";
inline constexpr std::string_view kDevice = "VIDEOHUB DEVICE";
inline constexpr std::string_view kInputLabels = "INPUT LABELS";
inline constexpr std::string_view kOutputLabels = "OUTPUT LABELS";
inline constexpr std::string_view kOutputLocks = "VIDEO OUTPUT LOCKS";
inline constexpr std::string_view kOutputRouting = "VIDEO OUTPUT ROUTING";
inline constexpr std::string_view kEndPrelude = "END PRELUDE";
inline constexpr std::string_view kPing = "PING";
inline constexpr std::string_view kAck = "ACK";
inline constexpr std::string_view kNak = "NAK";

}  // namespace kv::router
