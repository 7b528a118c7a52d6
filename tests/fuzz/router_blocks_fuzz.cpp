// A router-protocol client's stream, cut into reads by the chunk sizes: the
// blocks it completes and their items. However the stream goes, the reader
// holds no more than its limits, and every item read is in range.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "router_protocol/router_blocks.h"
#include "router_protocol/router_dump.h"
#include "router_protocol/router_items.h"

namespace {

using namespace kv;

// Puts the block through all three readers without looking at its header, so each reader also
// meets lines meant for another. A reader answers with either its list of items or a refusal.
void check_items(const router::Block& block) {
    const auto routes = router::read_routes(block, 8, 8);
    if (const auto* items = std::get_if<std::vector<router::RouteItem>>(&routes)) {
        KV_FUZZ_CHECK(items->size() == block.lines.size());
        for (const auto& item : *items) {
            KV_FUZZ_CHECK(item.output < 8 && item.input < 8);
        }
    } else {
        // The refused line is a zero-based index into the block. A block with no lines therefore
        // has to come out as an empty list, since no index is below 0.
        KV_FUZZ_CHECK(std::get<router::BadLine>(routes).line < block.lines.size());
    }
    const auto labels = router::read_labels(block, 8);
    if (const auto* items = std::get_if<std::vector<router::LabelItem>>(&labels)) {
        for (const auto& item : *items) {
            KV_FUZZ_CHECK(item.port < 8);
            // The bytes are taken as unsigned: where plain char is signed, 0x80 and up would be
            // negative and fail the lower bound.
            for (unsigned char c : item.text) {
                KV_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
            }
        }
        // Labels that were taken go out in lines a client reads back as the same.
        std::vector<std::string> texts;
        for (const auto& item : *items) {
            texts.push_back(item.text);
        }
        const router::Block again{"INPUT LABELS", router::label_lines(texts)};
        // The port bound follows the number of texts instead of the 8 above: 3 texts give 4, and
        // none still gives 1.
        const auto reread = router::read_labels(again, texts.size() + 1);
        KV_FUZZ_CHECK(std::holds_alternative<std::vector<router::LabelItem>>(reread));
    }
    const auto locks = router::read_locks(block, 8);
    if (const auto* items = std::get_if<std::vector<router::LockItem>>(&locks)) {
        for (const auto& item : *items) {
            KV_FUZZ_CHECK(item.output < 8);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    const router::Limits limits{64, 16};
    // Lives across the reads, because a line or a block may begin in one chunk and end in a later
    // one.
    router::BlockStream stream;
    for (const fuzz::Span& read : fuzz::chunks_of(in)) {
        const router::StreamRead got = router::take_blocks(
            stream, std::string_view(reinterpret_cast<const char*>(read.data), read.size), limits);
        for (const router::Block& block : got.blocks) {
            KV_FUZZ_CHECK(block.lines.size() <= limits.max_lines);
            KV_FUZZ_CHECK(!block.header.empty() && block.header.size() < limits.max_line);
            for (const auto& line : block.lines) {
                KV_FUZZ_CHECK(!line.empty() && line.size() <= limits.max_line);
                KV_FUZZ_CHECK(line.find('\n') == std::string::npos);
            }
            check_items(block);
        }
        // Checked after every read, even one that completed no block, so what is held for an
        // unfinished line or block stays bounded too.
        KV_FUZZ_CHECK(stream.line.size() <= limits.max_line);
        KV_FUZZ_CHECK(!stream.open || stream.open->lines.size() <= limits.max_lines);
    }
    return 0;
}
