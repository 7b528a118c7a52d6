#pragma once

#include <string>

#include <optional>

#include "command_bar/bar_command.h"
#include "matrix/matrix_page_state.h"
#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "multiview/layout_page.h"
#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "session/device_session.h"
#include "state/input_names.h"

namespace kv {

// How a command the bar ran ended, with a sentence for the operator.
struct BarOutcome {
    enum class Result {
        Done,     // its bytes were handed to the link (or, for lock, the page changed)
        Refused,  // a rule of the page said no; nothing changed and nothing was sent
        NotSent,  // the rules let it through but the link took nothing
    };
    Result result = Result::Refused;
    std::string message;
    // The routes a routing command asked for, once its text went out.
    std::optional<RouteExpectation> routes = std::nullopt;
};

// Why a command of the other device kind is refused on a page of `page` kind,
// or nothing when the kinds match.
std::optional<std::string> kind_refusal(BarKind page, const BarCommand& command);

// Runs a matrix command by the very rules the page's keys and panel buttons
// follow, in the order an operator would press them: `3>1,4,8` picks input 3,
// toggles the outputs whose pending mark differs from the list, and presses
// APPLY; `3>all` picks input 3 and presses ONE TO ALL; `1:1` presses ONE TO ONE;
// `lock` / `unlock` press LOCK when the page is not so already. So the bytes, the
// pictures after and the lock rule are the buttons' own. While locked, routing
// is refused before any key is touched. Names in the messages come from `names`.
BarOutcome run_matrix_command(MatrixPageState& page, DeviceSession& switcher,
                              const InputNames& names, MatrixView& view, bool panel_shown,
                              const BarCommand& command);

// Runs a multiviewer command through the pages' own operations: the layout
// selection of the layout page (with `page` and `view`: that page's buttons when
// it is shown, else a page state made from the unit's state), the window-source choice,
// the confirmed UMD text and the UMD switch. A layout the lock refuses, the
// layout already shown and a window the layout leaves off are refused.
BarOutcome run_multiview_command(DeviceSession& unit, MultiviewPageState& screen_state,
                                 const InputNames& names, PreviewScreen& screen,
                                 LayoutPageView& view, LayoutPageState& page,
                                 const BarCommand& command);

// The layout page's memory as the unit's state implies it, for when that page
// is not shown: the button of the unit's layout is the highlighted one.
LayoutPageState layout_page_state_from_record(const MultiviewUnit& unit);

}  // namespace kv
