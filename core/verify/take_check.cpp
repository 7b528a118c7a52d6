/*
 * Works out which input each output should carry after a routing command and compares that with
 * what was read back. The expect functions build the wanted row, merge_expectations lays it over
 * routes still open, check_routes turns wanted and reported into marks, and still_open keeps the
 * marked routes for the next round. Everything here works on values passed in and holds no state.
 */
#include "verify/take_check.h"

namespace kv {
namespace {

// Outputs count from 1, elements from 0: output 8 is element 7. Output 0 would wrap to a huge
// index.
std::size_t slot(int output) {
    return static_cast<std::size_t>(output - 1);
}

}  // namespace

RouteExpectation expect_route_command(std::uint8_t input, const MatrixRow& pending) {
    RouteExpectation expected{};
    // 0 means "nothing wanted", so it must not be matched against the zeros in pending.
    if (input == 0) {
        return expected;
    }
    for (int j = 1; j <= kMatrixPorts; ++j) {
        // With input 3 and pending 3 0 3 0..., outputs 1 and 3 expect 3 and the rest stay 0.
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

RouteExpectation merge_expectations(const RouteExpectation& open, const RouteExpectation& take) {
    RouteExpectation merged = open;
    for (std::size_t j = 0; j < merged.size(); ++j) {
        // A 0 in the take must not wipe an open route: open 5 with take 0 stays 5, with take 6
        // becomes 6.
        if (take[j] != 0) {
            merged[j] = take[j];
        }
    }
    return merged;
}

TakeMarks check_routes(const RouteExpectation& expected, const std::optional<MatrixRow>& reported) {
    TakeMarks marks{};
    for (std::size_t j = 0; j < marks.size(); ++j) {
        OutputCheck& check = marks[j];
        check.wanted = expected[j];
        // Filled before the skip below, so unmarked outputs carry their reported input too.
        check.reported = reported ? (*reported)[j] : 0;
        if (check.wanted == 0) {
            continue;
        }
        if (!reported) {
            check.mark = RouteMark::Unconfirmed;
        } else if (check.reported != check.wanted) {
            check.mark = RouteMark::Refused;
        }
    }
    return marks;
}

RouteExpectation still_open(const RouteExpectation& expected, const TakeMarks& marks) {
    RouteExpectation open{};
    for (std::size_t j = 0; j < open.size(); ++j) {
        // Refused and Unconfirmed routes both stay open.
        if (marks[j].mark != RouteMark::None) {
            open[j] = expected[j];
        }
    }
    return open;
}

int marked_outputs(const TakeMarks& marks) {
    int count = 0;
    for (const OutputCheck& check : marks) {
        count += check.mark != RouteMark::None ? 1 : 0;
    }
    return count;
}

}  // namespace kv
