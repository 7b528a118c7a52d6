/*
 * Carries out set commands one at a time or as a list, either with the panel's page or with the
 * session alone. Multiviewer commands share one path: send_to_unit checks and sends, and the page
 * version then redraws what changed. Matrix commands have two paths: without a page the routes are
 * built in a local row, with a page they are made by simulated clicks on its state. The list
 * versions wrap the single ones and report how many went out and where the list stopped.
 */
#include "backup/send_settings.h"

#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "matrix/switcher_commands.h"
#include "multiview/color_ops.h"
#include "multiview/layout_page.h"
#include "multiview/multiview_state.h"
#include "multiview/settings_ops.h"
#include "multiview/umd_ops.h"
#include "multiview/unit_settings.h"

namespace kv::backup {
namespace {

// Anything above 1 is refused rather than read as on.
bool is_switch(std::uint8_t value) {
    return value <= 1;
}

bool names_a_window(std::uint8_t window) {
    return window >= 1 && window <= mv::kWindows;
}

bool is_colour(MultiviewSetting setting) {
    return setting == MultiviewSetting::UmdTextColor || setting == MultiviewSetting::UmdBackColor ||
           setting == MultiviewSetting::ResolutionTextColor ||
           setting == MultiviewSetting::ResolutionBackColor;
}

// Call this only after is_colour has said yes: the default branch takes every other setting for
// the resolution background.
ColourList colour_list_of(MultiviewSetting setting) {
    switch (setting) {
        case MultiviewSetting::UmdTextColor:
            return ColourList::UmdText;
        case MultiviewSetting::UmdBackColor:
            return ColourList::UmdBack;
        case MultiviewSetting::ResolutionTextColor:
            return ColourList::ResolutionText;
        default:
            return ColourList::ResolutionBack;
    }
}

// What the multiviewer page draws after a setting the unit took, as its own
// controls draw it.
void follow_on_page(const MultiviewCommand& c, DeviceSession& unit, MultiviewPageState& page,
                    PreviewScreen& screen) {
    const MultiviewUnit& state = unit.multiviewer;
    switch (c.setting) {
        case MultiviewSetting::Layout:
            // A new layout moves the windows, so the layout is redrawn first and then the labels,
            // resolutions and meters drawn over it.
            refresh_preview_layout(state, page, screen);
            refresh_preview_umd(state, page, screen);
            refresh_preview_resolution(state, page, screen);
            refresh_preview_meter(page, screen);
            return;
        case MultiviewSetting::WindowSource:
            page.m_cur_window_index = c.window;
            return;
        case MultiviewSetting::UmdDisplay:
            // The flag is set before the redraw, so the redraw can see the new value.
            page.m_preview_umd_on = c.value;
            refresh_preview_umd(state, page, screen);
            return;
        case MultiviewSetting::UmdBackColor:
            refresh_preview_umd(state, page, screen);
            return;
        case MultiviewSetting::ResolutionBackColor:
            refresh_preview_resolution(state, page, screen);
            return;
        case MultiviewSetting::ResolutionDisplay:
            refresh_preview_resolution(state, page, screen);
            page.m_preview_resolution_on = c.value != 0 ? 1 : 0;
            return;
        case MultiviewSetting::AudioMeter:
            refresh_preview_meter(page, screen);
            page.m_preview_meter_on = c.value != 0 ? 1 : 0;
            return;
        default:
            return;
    }
}

}  // namespace

// Each range test stands before the call it guards, and && stops there, so a refused value never
// reaches the unit. False therefore means either a value refused here or an operation that
// reported failure.
bool send_to_unit(DeviceSession& unit, const MultiviewCommand& c) {
    if (is_colour(c.setting)) {
        // A colour goes to the window the command names, whatever the colour
        // page's own choice of window is.
        return c.window <= mv::kWindows &&
               set_unit_colour(unit, colour_list_of(c.setting), c.window, c.value);
    }
    switch (c.setting) {
        case MultiviewSetting::Layout:
            return set_unit_layout(unit, c.value);
        case MultiviewSetting::WindowSource:
            // Commands count sources from 1 and the operation counts from 0: source 5 is passed as
            // 4. A value of 0 is turned away first because it would become -1.
            return c.value >= 1 && set_unit_window_source(unit, c.window, c.value - 1);
        case MultiviewSetting::UmdText:
            // Windows shift in the same way, window 3 being index 2. Here 0 does not mean every
            // window as it does for colours, so it is refused.
            return names_a_window(c.window) && confirm_umd_text(unit, c.window - 1, c.text);
        case MultiviewSetting::UmdDisplay:
            return is_switch(c.value) && set_unit_umd_display(unit, c.value != 0);
        case MultiviewSetting::Resolution:
            return set_unit_resolution(unit, c.value);
        case MultiviewSetting::ResolutionDisplay:
            return set_unit_resolution_display(unit, c.value);
        case MultiviewSetting::AudioMeter:
            return set_unit_audio_meter(unit, c.value);
        case MultiviewSetting::AudioSource:
            return c.value >= 1 && set_unit_audio_source(unit, c.value - 1);
        case MultiviewSetting::Border:
            return set_unit_border(unit, c.value);
        case MultiviewSetting::Lock:
            return set_unit_lock(unit, c.value);
        default:
            return false;
    }
}

bool send_multiview_command(DeviceSession& unit, MultiviewPageState& page, PreviewScreen& screen,
                            const MultiviewCommand& c) {
    // The page follows only after the command went out, so a refused command leaves the page and
    // preview as they were.
    if (!send_to_unit(unit, c)) {
        return false;
    }
    follow_on_page(c, unit, page, screen);
    return true;
}

// Works out the routes without any page state. ONE TO ONE returns before the input is looked at,
// since its command carries no meaningful input.
std::optional<RouteExpectation> send_to_switcher(DeviceSession& switcher, const MatrixCommand& c) {
    switch (c.action) {
        case MatrixAction::OneToOne:
            return route_one_to_one(switcher);
        case MatrixAction::OneToAll:
            return is_port_number(c.input) ? route_to_all(switcher, c.input) : std::nullopt;
        case MatrixAction::Route:
            break;
    }
    if (!is_port_number(c.input)) {
        return std::nullopt;
    }
    // Zero means the output is not part of this command. Input 3 to outputs 1 and 4 sets elements
    // 0 and 3 to 3 and leaves the rest 0; a second 4 would find its 3 already there and be
    // refused. The zeros can't be mistaken for a repeat because the input is at least 1 by now.
    MatrixRow taking{};
    for (std::uint8_t output : c.outputs) {
        // Outside 1..8, or listed twice (the page's second click would undo it).
        if (!is_port_number(output) || taking[output - 1u] == c.input) {
            return std::nullopt;
        }
        taking[output - 1u] = c.input;
    }
    // Reached only when every listed output passed, so one bad output means no part of the command
    // is sent.
    return route_outputs(switcher, c.input, taking);
}

// Does what send_to_switcher does, but through the page's own click handlers, so the view and the
// pending outputs change along the way.
std::optional<RouteExpectation> send_matrix_command(MatrixPageState& state, DeviceSession& switcher,
                                                    MatrixView& view, const MatrixCommand& c) {
    if (c.action == MatrixAction::OneToOne) {
        return send_one_to_one(state, switcher, view);
    }
    if (!is_port_number(c.input)) {
        return std::nullopt;
    }
    // A fresh pick of the input starts with nothing pending, even when the same
    // input was picked last. The key is let go as ONE TO ONE lets it go: no
    // input stays selected, so nothing can be sent for "input 200".
    select_input(state, view, kNoKey);
    // Cleared so that the test after the click can tell whether the click was taken: an input left
    // from an earlier pick would otherwise pass for a success.
    state.m_matrix_input = 0;
    on_input_click(state, view, c.input, /*panel_shown=*/false);
    if (state.m_matrix_input != c.input) {
        return std::nullopt;  // the page is locked
    }
    if (c.action == MatrixAction::OneToAll) {
        return send_one_to_all(state, switcher, view);
    }
    for (std::uint8_t output : c.outputs) {
        // This stops part way, after earlier outputs may have been clicked. For outputs 1 and 9,
        // output 1 is already pending when 9 is refused; no text has gone out, and the next
        // command's fresh pick starts without it.
        if (!is_port_number(output) || state.m_matrix_pending[output - 1u] == c.input) {
            return std::nullopt;  // outside 1..8, or listed twice (a second click would undo it)
        }
        on_output_click(state, view, output, /*panel_shown=*/false);
    }
    return send_route_command(state, switcher, view);
}

namespace {

// In order, stopping at the first command that does not go out; a list that
// ends by locking the unit still tries that last command, so a unit unlocked
// for a restore is not left unlocked.
SendReport send_in_order(const std::vector<MultiviewCommand>& commands,
                         const std::function<bool(const MultiviewCommand&)>& send) {
    SendReport report;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (send(commands[i])) {
            ++report.sent;
            continue;
        }
        // The index of the first failure is kept even if the closing lock then succeeds. For
        // unlock, layout, border, lock with the layout failing, failed_at is 1 and sent is 2: the
        // unlock and the lock. So sent can be larger than failed_at.
        report.failed_at = i;
        const MultiviewCommand& last = commands.back();
        // The index test keeps a lock that has itself just failed from being sent twice, and the
        // value test leaves out a list that ends by unlocking.
        if (i + 1 < commands.size() && last.setting == MultiviewSetting::Lock && last.value != 0 &&
            send(last)) {
            ++report.sent;
        }
        break;
    }
    return report;
}

// Takes the sender as a template parameter so the page and no-page versions share the loop.
// Nothing is tried after a failure, as routes have no closing lock to restore.
template <typename Send>
SendReport send_routes_in_order(const std::vector<MatrixCommand>& commands, Send send,
                                const std::function<void(const RouteExpectation&)>& after_each) {
    SendReport report;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::optional<RouteExpectation> routes = send(commands[i]);
        if (!routes) {
            report.failed_at = i;
            break;
        }
        ++report.sent;
        // An empty std::function throws when called, and the no-page version passes one.
        if (after_each) {
            after_each(*routes);
        }
    }
    return report;
}

}  // namespace

SendReport send_multiview_commands(DeviceSession& unit, MultiviewPageState& page,
                                   PreviewScreen& screen,
                                   const std::vector<MultiviewCommand>& commands) {
    return send_in_order(commands, [&](const MultiviewCommand& c) {
        return send_multiview_command(unit, page, screen, c);
    });
}

// The inner call passes a single command, so it picks the one-command overload and does not
// recurse.
SendReport send_to_unit(DeviceSession& unit, const std::vector<MultiviewCommand>& commands) {
    return send_in_order(commands,
                         [&](const MultiviewCommand& c) { return send_to_unit(unit, c); });
}

SendReport send_matrix_commands(MatrixPageState& page, DeviceSession& switcher, MatrixView& view,
                                const std::vector<MatrixCommand>& commands,
                                const std::function<void(const RouteExpectation&)>& after_each) {
    // The hook runs between commands, so whatever it does finishes before the next input is picked
    // on the page.
    return send_routes_in_order(
        commands,
        [&](const MatrixCommand& c) { return send_matrix_command(page, switcher, view, c); },
        after_each);
}

SendReport send_to_switcher(DeviceSession& switcher, const std::vector<MatrixCommand>& commands) {
    return send_routes_in_order(
        commands, [&](const MatrixCommand& c) { return send_to_switcher(switcher, c); }, {});
}

}  // namespace kv::backup
