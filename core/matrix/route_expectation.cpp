/*
 * Works out, without sending anything, the row of routes each routing command asks for, so that
 * senders can record it and callers can compare against it.
 */
#include "matrix/route_expectation.h"

namespace kv {
namespace {

std::size_t slot(int output) {
    return static_cast<std::size_t>(output - 1);
}

}  // namespace

RouteExpectation expect_route_command(std::uint8_t input, const MatrixRow& pending) {
    RouteExpectation expected{};
    if (input == 0) {
        return expected;
    }
    for (int j = 1; j <= kMatrixPorts; ++j) {
        // Input 3 with pending 3,0,0,3,0,0,0,3 gives the same row back; entries for other inputs
        // become 0.
        if (pending[slot(j)] == input) {
            expected[slot(j)] = input;
        }
    }
    return expected;
}

RouteExpectation expect_one_to_all(std::uint8_t input) {
    RouteExpectation expected{};
    expected.fill(input);
    return expected;
}

RouteExpectation expect_one_to_one() {
    RouteExpectation expected{};
    for (int j = 1; j <= kMatrixPorts; ++j) {
        expected[slot(j)] = static_cast<std::uint8_t>(j);
    }
    return expected;
}

}  // namespace kv
