#pragma once

#include <optional>

#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "session/device_session.h"
#include "verify/take_check.h"

namespace kv {

// After a routing command went out to a switcher whose takes are verified:
// reads the routes back (the status row shows them), checks every route still
// open against them, shows the marks on the OUTPUT STATUS row, and tells the
// services' take events about each marked output.
TakeMarks verify_take(TakeVerification& take, DeviceSession& switcher, MatrixView& view,
                      const RouteExpectation& expected);

// A later read-back that took a reply (the watch's, for one): the open routes
// are checked against `routes` again, so a route the switcher has taken since
// loses its mark.
void recheck_take(TakeVerification& take, const MatrixRow& routes, MatrixView& view);

// Draws the marks on all eight keys.
void show_route_marks(const TakeVerification& take, MatrixView& view);

}  // namespace kv
