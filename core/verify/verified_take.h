#pragma once

#include <optional>

#include "app/main_state.h"
#include "ports/services.h"
#include "matrix/matrix_view.h"
#include "verify/take_check.h"

namespace kv {

// Verified takes are a per-device choice: on for the selected device when its
// key is among the verified ones. Off by default.
bool takes_verified(const MainState& state);
// Turns them on or off for the selected device (nothing selected: nothing
// changes). Turning them off forgets the open routes and takes the marks away.
void set_takes_verified(MainState& state, MatrixView& view, bool on);

// After a routing command went out: when takes are verified for the selected
// device, reads the routes back (route_read_back), checks every route still
// open against them, shows the marks on the OUTPUT STATUS row, and tells the
// services' take events about each marked output. Nothing is sent, and none is
// returned, while takes are not verified.
std::optional<TakeMarks> verify_take(MainState& state, const Services& services, MatrixView& view,
                                     const RouteExpectation& take);

// A later read-back that took a reply (the watch's, for one): the open routes
// are checked against m_matrix_status again, so a route the switcher has taken
// since loses its mark.
void recheck_take(MainState& state, MatrixView& view);

// Draws the marks the record holds on all eight keys.
void show_route_marks(const MainState& state, MatrixView& view);

// A new page starts with nothing open and no marks.
void forget_takes(MainState& state);

}  // namespace kv
