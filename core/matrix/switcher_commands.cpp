/*
 * Sends the three routing commands over the switcher's session and keeps its route table in step.
 * Each command builds its text, sends it, and only after a successful send writes the requested
 * routes to the table and returns them. The table therefore holds what was asked for, not what the
 * switcher confirmed.
 */
#include "matrix/switcher_commands.h"

#include <string>

#include "protocol/matrix_texts.h"
#include "support/trace.h"

namespace kv {
namespace {

// The trace format uses %d, which needs an int rather than the size_t that size() returns.
int length_of(const std::string& text) {
    return static_cast<int>(text.size());
}

}  // namespace

bool send_matrix_text(DeviceSession& switcher, std::string_view text) {
    // The connection mode the link stands for: 1 the network, 0 the serial line.
    trace("m_eState = %d \n", link_flag_of(switcher.link()));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return switcher.send(bytes, text.size(), kMatrixTextPauseMs);
}

std::optional<RouteExpectation> route_outputs(DeviceSession& switcher, std::uint8_t input,
                                              const MatrixRow& taking) {
    const std::string text = route_command_text(input, taking);
    // An empty text means there is no command to send, so the call ends before the session is
    // touched.
    if (text.empty()) {
        return std::nullopt;
    }
    trace("nomoral  sendLen = %d \n", length_of(text));
    if (!send_matrix_text(switcher, text)) {
        return std::nullopt;
    }
    // Recorded only now: the routes must never show one the switcher was not sent.
    const RouteExpectation asked = expect_route_command(input, taking);
    // A 0 marks an output the command left alone, so its known route must survive: input 3 for
    // outputs 1, 4 and 8 overwrites elements 0, 3 and 7 only.
    for (std::size_t j = 0; j < asked.size(); ++j) {
        if (asked[j] != 0) {
            switcher.switcher.routes[j] = asked[j];
        }
    }
    trace("send data ok \n");
    return asked;
}

std::optional<RouteExpectation> route_to_all(DeviceSession& switcher, std::uint8_t input) {
    const std::string text = one_to_all_text(input);
    if (text.empty()) {
        return std::nullopt;
    }
    trace("all nomoral sendLen = %d  \n", length_of(text));
    if (!send_matrix_text(switcher, text)) {
        return std::nullopt;
    }
    switcher.switcher.routes.fill(input);
    trace("send data ok \n");
    return expect_one_to_all(input);
}

// The text depends on no input, so there is no empty case to test, and the whole table is replaced
// by 1 to 8 in order.
std::optional<RouteExpectation> route_one_to_one(DeviceSession& switcher) {
    if (!send_matrix_text(switcher, one_to_one_text())) {
        return std::nullopt;
    }
    switcher.switcher.routes = expect_one_to_one();
    return expect_one_to_one();
}

}  // namespace kv
