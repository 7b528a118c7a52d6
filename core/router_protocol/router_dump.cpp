#include "router_protocol/router_dump.h"

#include "router_protocol/router_blocks.h"
#include "router_protocol/router_items.h"

namespace kv::router {

std::vector<std::string> label_lines(const std::vector<std::string>& labels) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        lines.push_back(std::to_string(i) + ' ' + labels[i]);
    }
    return lines;
}

std::vector<std::string> lock_lines(const std::vector<char>& locks) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < locks.size(); ++i) {
        lines.push_back(std::to_string(i) + ' ' + locks[i]);
    }
    return lines;
}

std::vector<std::string> routing_lines(const std::vector<std::size_t>& routes) {
    std::vector<std::string> lines;
    for (std::size_t output = 0; output < routes.size(); ++output) {
        lines.push_back(std::to_string(output) + ' ' + std::to_string(routes[output]));
    }
    return lines;
}

std::string preamble_block() {
    return format_block(kPreamble, {"Version: 2.8"});
}

std::string device_block(const RouterView& view) {
    const bool present = view.routes.has_value();
    std::vector<std::string> lines{std::string("Device present: ") + (present ? "true" : "false")};
    // The counts go out even while the router is silent: clients size their
    // grids by them.
    {
        lines.push_back("Model name: " + view.model_name);
        lines.push_back("Video inputs: " + std::to_string(view.inputs));
        lines.push_back("Video processing units: 0");
        lines.push_back("Video outputs: " + std::to_string(view.outputs));
        lines.push_back("Video monitoring outputs: 0");
        lines.push_back("Serial ports: 0");
    }
    return format_block(kDevice, lines);
}

std::string input_labels_block(const RouterView& view) {
    return format_block(kInputLabels, label_lines(view.input_labels));
}

std::string output_labels_block(const RouterView& view) {
    return format_block(kOutputLabels, label_lines(view.output_labels));
}

std::string locks_block(const RouterView& view) {
    return format_block(kOutputLocks, lock_lines(view.locks));
}

std::string routing_block(const RouterView& view) {
    return view.routes ? format_block(kOutputRouting, routing_lines(*view.routes)) : std::string();
}

std::string prelude(const RouterView& view) {
    return preamble_block() + device_block(view) + input_labels_block(view) +
           output_labels_block(view) + locks_block(view) + routing_block(view) +
           format_block(kEndPrelude, {});
}

}  // namespace kv::router
