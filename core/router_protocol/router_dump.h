#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kv::router {

// What the server tells a client of one router, from that client's side.
struct RouterView {
    std::string model_name;
    std::size_t inputs = 8;
    std::size_t outputs = 8;
    std::vector<std::string> input_labels;   // one per input
    std::vector<std::string> output_labels;  // one per output
    // Per output: 'U' unlocked, 'O' owned by this client, 'L' locked by another.
    std::vector<char> locks;
    // Per output, its input (0-based); none while the routes are unknown or the
    // router is silent.
    std::optional<std::vector<std::size_t>> routes;
};

std::vector<std::string> label_lines(const std::vector<std::string>& labels);
std::vector<std::string> lock_lines(const std::vector<char>& locks);
std::vector<std::string> routing_lines(const std::vector<std::size_t>& routes);

// The blocks one at a time, as a client asks for them or on a change.
std::string preamble_block();
std::string device_block(const RouterView& view);
std::string input_labels_block(const RouterView& view);
std::string output_labels_block(const RouterView& view);
std::string locks_block(const RouterView& view);
// Empty while the routes are unknown: no routing block is sent then.
std::string routing_block(const RouterView& view);

// What a client receives on connect, in order: preamble, device, input and
// output labels, locks, routing (when known), END PRELUDE.
std::string prelude(const RouterView& view);

}  // namespace kv::router
