#pragma once

#include <optional>
#include <string_view>

#include "matrix/matrix_page_state.h"
#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "matrix/switcher_commands.h"
#include "session/device_session.h"

namespace kv {

// The three routing commands. Each gives the routes its text asked for once
// the text went out, and nothing when it did not; the page's applied routes,
// the switcher's known routes and the pictures change only then. Whoever takes
// the routes further (a verified take reads them back) starts from what is
// returned.
std::optional<RouteExpectation> send_route_command(MatrixPageState& page, DeviceSession& switcher,
                                                   MatrixView& view);
std::optional<RouteExpectation> send_one_to_all(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view);
std::optional<RouteExpectation> send_one_to_one(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view);

// The function panel's buttons. While locked they do nothing.
std::optional<RouteExpectation> on_one_to_all_click(MatrixPageState& page, DeviceSession& switcher,
                                                    MatrixView& view);
std::optional<RouteExpectation> on_one_to_one_click(MatrixPageState& page, DeviceSession& switcher,
                                                    MatrixView& view);
std::optional<RouteExpectation> on_apply_click(MatrixPageState& page, DeviceSession& switcher,
                                               MatrixView& view);

}  // namespace kv
