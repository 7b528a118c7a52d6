/*
 * Compares the routes a switcher reports with those asked for and carries the unsettled ones over
 * in TakeVerification. Both checks end in keep_and_show(), which stores the open routes and the
 * marks before drawing them. Only verify_take() reads the switcher itself and raises take events;
 * recheck_take() works on routes its caller already has.
 */
#include "verify/verified_take.h"

#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "ports/services.h"
#include "support/trace.h"
#include "verify/take_events.h"

namespace kv {
namespace {

void keep_and_show(TakeVerification& take, MatrixView& view, const RouteExpectation& expected,
                   const TakeMarks& marks) {
    take.open = still_open(expected, marks);
    take.marks = marks;
    show_route_marks(take, view);
}

}  // namespace

TakeMarks verify_take(TakeVerification& take, DeviceSession& switcher, MatrixView& view,
                      const RouteExpectation& expected_now) {
    const RouteExpectation expected = merge_expectations(take.open, expected_now);
    std::optional<MatrixRow> reported;
    const auto read = read_routes(switcher);
    if (read) {
        refresh_status_images(switcher.switcher.routes, view);
    }
    // A read that ran but was not Taken still refreshed the status row above, yet its routes are
    // not compared: `reported` stays empty and each wanted route becomes Unconfirmed.
    if (read == AskOutcome::Taken) {
        reported = switcher.switcher.routes;
    }
    const TakeMarks marks = check_routes(expected, reported);
    keep_and_show(take, view, expected, marks);
    const Services& services = switcher.services();
    for (int output = 1; output <= kMatrixPorts; ++output) {
        const OutputCheck& check = marks[static_cast<std::size_t>(output - 1)];
        if (check.mark == RouteMark::None) {
            continue;
        }
        trace("take refused: output %d wanted %d reported %d \n", output, check.wanted,
              check.reported);
        if (services.take_events) {
            services.take_events->take_refused(
                {output, check.wanted, check.reported, check.mark == RouteMark::Refused});
        }
    }
    return marks;
}

void recheck_take(TakeVerification& take, const MatrixRow& routes, MatrixView& view) {
    const RouteExpectation open = take.open;
    // With nothing open the stored marks are left as they are and nothing is redrawn.
    if (open == RouteExpectation{}) {
        return;
    }
    keep_and_show(take, view, open, check_routes(open, routes));
}

void show_route_marks(const TakeVerification& take, MatrixView& view) {
    for (int output = 1; output <= kMatrixPorts; ++output) {
        const OutputCheck& check = take.marks[static_cast<std::size_t>(output - 1)];
        view.show_route_mark(output, check.mark, check.wanted, check.reported);
    }
}

}  // namespace kv
