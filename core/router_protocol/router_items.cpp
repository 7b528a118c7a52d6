#include "router_protocol/router_items.h"

#include <charconv>

#include "protocol/umd_label.h"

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
            utf8_umd_label_problem(text)) {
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
