#include "router_protocol/router_items.h"

#include <charconv>

#include "support/utf8.h"

namespace kv::router {
namespace {

// A decimal number below `limit`, the whole of `text`.
bool read_index(std::string_view text, std::size_t limit, std::size_t& out) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size() && out < limit;
}

// "number rest": splits at the first space.
bool split_first(std::string_view line, std::string_view& number, std::string_view& rest) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    number = line.substr(0, space);
    rest = line.substr(space + 1);
    return true;
}

bool is_clean_label(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    const auto units = utf8_to_utf16(text);
    if (!units) {
        return false;
    }
    for (char16_t unit : *units) {
        if (unit >= 0x80 && unit <= 0x9F) {
            return false;
        }
    }
    return true;
}

template <typename Item, typename ReadLine>
Items<Item> read_all(const Block& block, ReadLine read_line) {
    std::vector<Item> items;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        Item item;
        if (!read_line(block.lines[i], item)) {
            return BadLine{i};
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

Items<RouteItem> read_routes(const Block& block, std::size_t outputs, std::size_t inputs) {
    return read_all<RouteItem>(block, [&](std::string_view line, RouteItem& item) {
        std::string_view output, input;
        return split_first(line, output, input) && read_index(output, outputs, item.output) &&
               read_index(input, inputs, item.input);
    });
}

Items<LabelItem> read_labels(const Block& block, std::size_t ports) {
    return read_all<LabelItem>(block, [&](std::string_view line, LabelItem& item) {
        std::string_view port, text;
        if (!split_first(line, port, text) || !read_index(port, ports, item.port) ||
            !is_clean_label(text)) {
            return false;
        }
        item.text = std::string(text);
        return true;
    });
}

Items<LockItem> read_locks(const Block& block, std::size_t outputs) {
    return read_all<LockItem>(block, [&](std::string_view line, LockItem& item) {
        std::string_view output, action;
        if (!split_first(line, output, action) || !read_index(output, outputs, item.output)) {
            return false;
        }
        if (action == "O") {
            item.action = LockAction::Own;
        } else if (action == "U") {
            item.action = LockAction::Unlock;
        } else if (action == "F") {
            item.action = LockAction::Force;
        } else {
            return false;
        }
        return true;
    });
}

}  // namespace kv::router
