/*
 * Carries out parsed commands by calling the click handlers and operations of the pages, and turns
 * what those return into a BarOutcome. Both run functions first refuse a command of the other
 * device kind, then build the sentence that describes the command, then apply the page's rules.
 * What the handler returns decides between Done and NotSent. A matrix route works through the
 * pending marks in the page state, so it depends on the order input, outputs, apply. The
 * multiviewer commands are checked against the unit's record and the state of the layout page.
 */
#include "command_bar/bar_run.h"

#include "command_bar/bar_parser.h"
#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "multiview/layout_page.h"
#include "multiview/multiview_state.h"
#include "multiview/umd_ops.h"

namespace kv {
namespace {

using Result = BarOutcome::Result;

BarOutcome done(std::string text) {
    return {Result::Done, std::move(text), std::nullopt};
}

BarOutcome refused(std::string text) {
    return {Result::Refused, std::move(text), std::nullopt};
}

BarOutcome not_sent(const std::string& what) {
    return {Result::NotSent, "Not sent: " + what + ". The link to the device took nothing.",
            std::nullopt};
}

// Sent or not, in the operator's words.
BarOutcome sent_or_not(bool sent, std::string what) {
    // Only one branch of the conditional is evaluated, so `what` is still whole when not_sent
    // reads it.
    return sent ? done(std::move(what)) : not_sent(what);
}

// An expectation present means that the text went out; an empty one gives NotSent, and `routes`
// then stays empty too.
BarOutcome routed_or_not(const std::optional<RouteExpectation>& routes, std::string what) {
    BarOutcome outcome = sent_or_not(routes.has_value(), std::move(what));
    outcome.routes = routes;
    return outcome;
}

// As the undo keys and a recall say it: LOCK holds for every road to the switcher.
constexpr char kMatrixLocked[] = "LOCK is on: nothing was sent";

// The input is clicked first because the marks are then compared with it. If outputs 1 and 2 are
// pending for input 3 and the command is `3>1,4`, output 1 is left alone, 2 and 4 are clicked, and
// 1 and 4 remain for APPLY.
BarOutcome route(MatrixPageState& state, DeviceSession& switcher, MatrixView& view,
                 bool panel_shown, const RouteCommand& command, std::string what) {
    const auto input = static_cast<std::uint8_t>(command.input);
    on_input_click(state, view, command.input, panel_shown);
    // The outputs whose pending mark differs from the list are clicked, so
    // exactly the listed ones are pending for the input when APPLY goes.
    for (int j = 1; j <= kMatrixPorts; ++j) {
        const auto slot = static_cast<std::size_t>(j - 1);
        // A mark holds the 1-based input number, so an output pending for another input counts as
        // not pending here and is clicked if it is listed.
        const bool pending = state.m_matrix_pending[slot] == input;
        if (pending != command.outputs[slot]) {
            on_output_click(state, view, j, panel_shown);
        }
    }
    return routed_or_not(on_apply_click(state, switcher, view), std::move(what));
}

}  // namespace

std::optional<std::string> kind_refusal(BarKind page, const BarCommand& command) {
    if (kind_of(command) == page) {
        return std::nullopt;
    }
    if (page == BarKind::Matrix) {
        return "That is a multiviewer command, and a matrix switcher's page is open.";
    }
    return "That is a matrix command, and a multiviewer's page is open.";
}

BarOutcome run_matrix_command(MatrixPageState& state, DeviceSession& switcher,
                              const InputNames& names, MatrixView& view, bool panel_shown,
                              const BarCommand& command) {
    if (auto refusal = kind_refusal(BarKind::Matrix, command)) {
        return refused(std::move(*refusal));
    }
    std::string what = describe_bar_command(command, names);
    const bool locked = state.m_matrix_lock != 0;
    // Handled before the locked test below, since otherwise `unlock` would be refused by the very
    // lock it is meant to release.
    if (const auto* lock = std::get_if<LockCommand>(&command)) {
        // on_lock_click is not told which state is wanted, so this comparison has to make sure
        // that a press is due at all.
        if (lock->locked == locked) {
            return refused(locked ? "The matrix page is locked already."
                                  : "The matrix page is not locked.");
        }
        on_lock_click(state, view);
        return done(std::move(what));
    }
    if (locked) {
        return refused(kMatrixLocked);
    }
    if (const auto* to = std::get_if<RouteCommand>(&command)) {
        return route(state, switcher, view, panel_shown, *to, std::move(what));
    }
    if (const auto* all = std::get_if<RouteToAllCommand>(&command)) {
        on_input_click(state, view, all->input, panel_shown);
        return routed_or_not(on_one_to_all_click(state, switcher, view), std::move(what));
    }
    // Only OneToOneCommand can be left: kind_refusal lets the four matrix types through, and the
    // other three have returned.
    return routed_or_not(on_one_to_one_click(state, switcher, view), std::move(what));
}

LayoutPageState layout_page_state_from_record(const MultiviewUnit& unit) {
    LayoutPageState page;
    page.highlighted = static_cast<std::int8_t>(layout_number_of_index(unit.layout));
    return page;
}

BarOutcome run_multiview_command(DeviceSession& unit, MultiviewPageState& screen_state,
                                 const InputNames& names, PreviewScreen& screen,
                                 LayoutPageView& view, LayoutPageState& page,
                                 const BarCommand& command) {
    if (auto refusal = kind_refusal(BarKind::Multiviewer, command)) {
        return refused(std::move(*refusal));
    }
    const MultiviewUnit& state = unit.multiviewer;
    std::string what = describe_bar_command(command, names);
    if (const auto* layout = std::get_if<LayoutCommand>(&command)) {
        // The lock alone does not refuse: once m_read_back_done is 1, the command goes on even
        // though the unit's record says locked.
        if (state.lock != 0 && screen_state.m_read_back_done != 1) {
            return refused("The multiviewer is locked: its layout cannot change.");
        }
        if (page.highlighted < 1) {
            // Only the layout page's own first selection sends nothing; a
            // command must always go out.
            page = layout_page_state_from_record(state);
        }
        // Compared with the page's own highlighted button, which for a shown page is its memory
        // and not the unit's record.
        if (page.highlighted == layout->layout_number) {
            return refused("The layout has " + std::to_string(layout->windows) +
                           (layout->windows == 1 ? " window" : " windows") + " already.");
        }
        return sent_or_not(
            select_layout(unit, screen_state, view, screen, page, layout->layout_number),
            std::move(what));
    }
    if (const auto* source = std::get_if<WindowSourceCommand>(&command)) {
        // With a layout of 4 windows, `win 5 sdi 1` stops here. The UMD commands below have no
        // such test, so a label can be given to a window that the layout leaves off.
        if (source->window > state.window_count) {
            return refused("WIN " + std::to_string(source->window) +
                           " is off in the current layout of " +
                           std::to_string(state.window_count) + " windows.");
        }
        // The window is passed 1-based and the source 0-based: `win 2 sdi 3` passes 2 and 2.
        return sent_or_not(
            set_window_source(unit, screen_state, source->window, source->source - 1),
            std::move(what));
    }
    if (const auto* umd = std::get_if<UmdTextCommand>(&command)) {
        // Here the window is passed 0-based: `umd 16 CAM1` passes 15.
        return sent_or_not(confirm_umd_text(unit, umd->window - 1, umd->text), std::move(what));
    }
    const auto& umd_switch = std::get<UmdSwitchCommand>(command);
    return sent_or_not(send_umd_enable(unit, screen_state, screen, umd_switch.on), std::move(what));
}

}  // namespace kv
