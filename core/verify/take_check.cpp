/*
 * Plain functions over per-output arrays, where index j is output j + 1 and input 0 means nothing
 * is wanted. New expectations are merged into the open ones, the result is checked against a
 * read-back, and still_open() keeps what the check marked for the next round.
 */
#include "verify/take_check.h"

namespace kv {

RouteExpectation merge_expectations(const RouteExpectation& open, const RouteExpectation& take) {
    RouteExpectation merged = open;
    for (std::size_t j = 0; j < merged.size(); ++j) {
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
        check.reported = reported ? (*reported)[j] : 0;
        if (check.wanted == 0) {
            continue;
        }
        // Without a read-back `reported` is 0 as well, so the mark tells the cases apart: wanted 3
        // and reported 5 is Refused, wanted 3 without a read-back is Unconfirmed.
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
