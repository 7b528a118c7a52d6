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
bool send_colour(MainState& state, const Services& services, PreviewScreen& screen, ColourList list,
                 const MultiviewCommand& c) {
    if (c.window > mv::kWindows) {
        return false;
    }
    const std::size_t channel_at = group_of(list) == ColourGroup::Umd
                                       ? mv::ventalis_umd_color_channel
                                       : mv::ventalis_resolution_color_window;
    const std::uint8_t chosen = record_field(state, channel_at);
    record_field(state, channel_at) = c.window;
    const bool sent = choose_colour(state, services, screen, list, c.value);
    record_field(state, channel_at) = chosen;
    return sent;
}

}  // namespace

bool send_multiview_command(MainState& state, const Services& services, PreviewScreen& screen,
                            const MultiviewCommand& c) {
    switch (c.setting) {
        case MultiviewSetting::Layout:
            return send_layout(state, services, screen, c.value);
        case MultiviewSetting::WindowSource:
            return c.value >= 1 && set_window_source(state, services, c.window, c.value - 1);
        case MultiviewSetting::UmdText:
            return c.window >= 1 && confirm_umd_text(state, services, c.window - 1, c.text);
        case MultiviewSetting::UmdDisplay:
            return is_switch(c.value) && send_umd_enable(state, services, screen, c.value != 0);
        case MultiviewSetting::UmdTextColor:
            return send_colour(state, services, screen, ColourList::UmdText, c);
        case MultiviewSetting::UmdBackColor:
            return send_colour(state, services, screen, ColourList::UmdBack, c);
        case MultiviewSetting::ResolutionTextColor:
            return send_colour(state, services, screen, ColourList::ResolutionText, c);
        case MultiviewSetting::ResolutionBackColor:
            return send_colour(state, services, screen, ColourList::ResolutionBack, c);
        case MultiviewSetting::Resolution:
            return choose_resolution_type(state, services, screen, c.value);
        case MultiviewSetting::ResolutionDisplay:
            return choose_resolution_enable(state, services, screen, c.value);
        case MultiviewSetting::AudioMeter:
            return choose_audio_meter_enable(state, services, screen, c.value);
        case MultiviewSetting::AudioSource:
            return c.value >= 1 && choose_audio_source(state, services, screen, c.value - 1);
        case MultiviewSetting::Border:
            return choose_border_enable(state, services, screen, c.value);
        case MultiviewSetting::Lock:
            return choose_lock_state(state, services, screen, c.value);
    }
    return false;
}

bool send_matrix_command(MainState& state, const Services& services, MatrixView& view,
                         const MatrixCommand& c) {
    if (c.action == MatrixAction::OneToOne) {
        return send_one_to_one(state, services, view);
    }
    if (!is_port_number(c.input)) {
        return false;
    }
    // A fresh pick of the input starts with nothing pending, even when the same
    // input was picked last. The key is let go as ONE TO ONE lets it go: no
    // input stays selected, so nothing can be sent for "input 200".
    select_input(state, view, kNoKey);
    state.m_matrix_input = 0;
    on_input_click(state, view, c.input, /*panel_shown=*/false);
    if (state.m_matrix_input != c.input) {
        return false;  // the page is locked
    }
    if (c.action == MatrixAction::OneToAll) {
        return send_one_to_all(state, services, view);
    }
    for (std::uint8_t output : c.outputs) {
        if (!is_port_number(output) || state.m_matrix_pending[output - 1u] == c.input) {
            return false;  // outside 1..8, or listed twice (a second click would undo it)
        }
        on_output_click(state, view, output, /*panel_shown=*/false);
    }
    return send_route_command(state, services, view);
}

SendReport send_multiview_commands(MainState& state, const Services& services,
                                   PreviewScreen& screen,
                                   const std::vector<MultiviewCommand>& commands) {
    SendReport report;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (send_multiview_command(state, services, screen, commands[i])) {
            ++report.sent;
            continue;
        }
        report.failed_at = i;
        const MultiviewCommand& last = commands.back();
        if (i + 1 < commands.size() && last.setting == MultiviewSetting::Lock && last.value != 0 &&
            send_multiview_command(state, services, screen, last)) {
            ++report.sent;
        }
        break;
    }
    return report;
}

SendReport send_matrix_commands(MainState& state, const Services& services, MatrixView& view,
                                const std::vector<MatrixCommand>& commands) {
    SendReport report;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!send_matrix_command(state, services, view, commands[i])) {
            report.failed_at = i;
            break;
        }
        ++report.sent;
    }
    return report;
}

}  // namespace kv::backup
