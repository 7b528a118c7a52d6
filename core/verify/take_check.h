#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "protocol/matrix_texts.h"

namespace kv {

// What became of one output's wanted route.
struct OutputCheck {
    RouteMark mark = RouteMark::None;
    std::uint8_t wanted = 0;    // 0: nothing was wanted of this output
    std::uint8_t reported = 0;  // the input the read-back showed; 0 without one

    friend bool operator==(const OutputCheck&, const OutputCheck&) = default;
};
using TakeMarks = std::array<OutputCheck, kMatrixPorts>;

// The expectations still open once a take is added: the take's own replace the
// open ones of the outputs it touched; the others stay open.
RouteExpectation merge_expectations(const RouteExpectation& open, const RouteExpectation& take);

// Expected against read back: an output whose wanted input the switcher reports
// is fine; another input is Refused; no read-back (`reported` empty) leaves every
// wanted route Unconfirmed. Outputs nothing was wanted of carry no mark.
TakeMarks check_routes(const RouteExpectation& expected, const std::optional<MatrixRow>& reported);

// What stays open after a check: only the routes not seen taken.
RouteExpectation still_open(const RouteExpectation& expected, const TakeMarks& marks);

// How many outputs carry a mark.
int marked_outputs(const TakeMarks& marks);

// What the verified takes of the open page keep: the routes asked for and not
// yet seen taken, and the marks as last shown.
struct TakeVerification {
    RouteExpectation open{};
    TakeMarks marks{};
};

}  // namespace kv
