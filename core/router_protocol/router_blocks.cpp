#include "router_protocol/router_blocks.h"

namespace kv::router {
namespace {

bool is_header(std::string_view line) {
    if (line.size() < 2 || line.back() != ':') {
        return false;
    }
    for (char c : line.substr(0, line.size() - 1)) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

void end_line(BlockStream& stream, StreamRead& read, const Limits& limits) {
    std::string line = std::move(stream.line);
    stream.line.clear();
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        if (stream.open && !stream.skipping_block) {
            read.blocks.push_back(std::move(*stream.open));
        }
        stream.open.reset();
        stream.skipping_block = false;
        return;
    }
    if (stream.skipping_block) {
        return;
    }
    if (!stream.open) {
        if (is_header(line)) {
            line.pop_back();
            stream.open = Block{std::move(line), {}};
        }
        return;  // outside a block, anything else is ignored
    }
    if (stream.open->lines.size() == limits.max_lines) {
        read.faults.push_back(StreamFault::BlockTooLarge);
        stream.open.reset();
        stream.skipping_block = true;
        return;
    }
    stream.open->lines.push_back(std::move(line));
}

}  // namespace

StreamRead take_blocks(BlockStream& stream, std::string_view bytes, const Limits& limits) {
    StreamRead read;
    for (char c : bytes) {
        if (c == '\n') {
            if (stream.skipping_line) {
                stream.skipping_line = false;
                stream.line.clear();
                continue;
            }
            end_line(stream, read, limits);
            continue;
        }
        if (stream.skipping_line) {
            continue;
        }
        if (stream.line.size() == limits.max_line) {
            read.faults.push_back(StreamFault::LineTooLong);
            stream.line.clear();
            stream.skipping_line = true;
            if (stream.open) {
                stream.open.reset();
                stream.skipping_block = true;
            }
            continue;
        }
        stream.line.push_back(c);
    }
    return read;
}

std::string format_block(std::string_view header, const std::vector<std::string>& lines) {
    std::string out(header);
    out += ":\n";
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    out += '\n';
    return out;
}

}  // namespace kv::router
