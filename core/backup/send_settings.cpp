#include "backup/send_settings.h"

#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "multiview/color_ops.h"
#include "multiview/layout_page.h"
#include "multiview/multiview_state.h"
#include "multiview/settings_ops.h"
#include "multiview/umd_ops.h"

namespace kv::backup {
namespace {

bool is_switch(std::uint8_t value) {
    return value <= 1;
}

// The colour page sends to the window its channel list names; the command's
// channel is put there for the one send and the operator's choice put back.
bool send_colour(DeviceSession& unit, MultiviewPageState& page, PreviewScreen& screen,
                 ColourList list, const MultiviewCommand& c) {
    if (c.window > mv::kWindows) {
        return false;
    }
    std::uint8_t& channel = group_of(list) == ColourGroup::Umd
                                ? unit.multiviewer.umd_color_channel
                                : unit.multiviewer.resolution_color_window;
    const std::uint8_t chosen = channel;
    channel = c.window;
    const bool sent = choose_colour(unit, page, screen, list, c.value);
    channel = chosen;
    return sent;
}

}  // namespace

bool send_multiview_command(DeviceSession& unit, MultiviewPageState& page, PreviewScreen& screen,
                            const MultiviewCommand& c) {
    switch (c.setting) {
        case MultiviewSetting::Layout:
            return send_layout(unit, page, screen, c.value);
        case MultiviewSetting::WindowSource:
            return c.value >= 1 && set_window_source(unit, page, c.window, c.value - 1);
        case MultiviewSetting::UmdText:
            return c.window >= 1 && confirm_umd_text(unit, c.window - 1, c.text);
        case MultiviewSetting::UmdDisplay:
            return is_switch(c.value) && send_umd_enable(unit, page, screen, c.value != 0);
        case MultiviewSetting::UmdTextColor:
            return send_colour(unit, page, screen, ColourList::UmdText, c);
        case MultiviewSetting::UmdBackColor:
            return send_colour(unit, page, screen, ColourList::UmdBack, c);
        case MultiviewSetting::ResolutionTextColor:
            return send_colour(unit, page, screen, ColourList::ResolutionText, c);
        case MultiviewSetting::ResolutionBackColor:
            return send_colour(unit, page, screen, ColourList::ResolutionBack, c);
        case MultiviewSetting::Resolution:
            return choose_resolution_type(unit, page, screen, c.value);
        case MultiviewSetting::ResolutionDisplay:
            return choose_resolution_enable(unit, page, screen, c.value);
        case MultiviewSetting::AudioMeter:
            return choose_audio_meter_enable(unit, page, screen, c.value);
        case MultiviewSetting::AudioSource:
            return c.value >= 1 && choose_audio_source(unit, page, screen, c.value - 1);
        case MultiviewSetting::Border:
            return choose_border_enable(unit, page, screen, c.value);
        case MultiviewSetting::Lock:
            return choose_lock_state(unit, page, screen, c.value);
    }
    return false;
}

std::optional<RouteExpectation> send_matrix_command(MatrixPageState& state,
                                                    DeviceSession& switcher, MatrixView& view,
                                                    const MatrixCommand& c) {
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
    state.m_matrix_input = 0;
    on_input_click(state, view, c.input, /*panel_shown=*/false);
    if (state.m_matrix_input != c.input) {
        return std::nullopt;  // the page is locked
    }
    if (c.action == MatrixAction::OneToAll) {
        return send_one_to_all(state, switcher, view);
    }
    for (std::uint8_t output : c.outputs) {
        if (!is_port_number(output) || state.m_matrix_pending[output - 1u] == c.input) {
            return std::nullopt;  // outside 1..8, or listed twice (a second click would undo it)
        }
        on_output_click(state, view, output, /*panel_shown=*/false);
    }
    return send_route_command(state, switcher, view);
}

SendReport send_multiview_commands(DeviceSession& unit, MultiviewPageState& page,
                                   PreviewScreen& screen,
                                   const std::vector<MultiviewCommand>& commands) {
    SendReport report;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (send_multiview_command(unit, page, screen, commands[i])) {
            ++report.sent;
            continue;
        }
        report.failed_at = i;
        const MultiviewCommand& last = commands.back();
        if (i + 1 < commands.size() && last.setting == MultiviewSetting::Lock && last.value != 0 &&
            send_multiview_command(unit, page, screen, last)) {
            ++report.sent;
        }
        break;
    }
    return report;
}

SendReport send_matrix_commands(MatrixPageState& page, DeviceSession& switcher, MatrixView& view,
                                const std::vector<MatrixCommand>& commands,
                                const std::function<void(const RouteExpectation&)>& after_each) {
    SendReport report;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto routes = send_matrix_command(page, switcher, view, commands[i]);
        if (!routes) {
            report.failed_at = i;
            break;
        }
        ++report.sent;
        if (after_each) {
            after_each(*routes);
        }
    }
    return report;
}

}  // namespace kv::backup
