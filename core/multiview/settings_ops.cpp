/*
 * Carries the settings page's choices to the unit. The send functions each build one frame and
 * report whether it was sent, without touching stored state or the page. The choose functions and
 * set_default go through the set_unit functions instead and change the preview only after those
 * succeed. set_ip stands apart: it checks the device and the typed fields, reports problems to the
 * operator, and sends over UDP itself.
 */
#include "multiview/settings_ops.h"

#include <array>

#include "multiview/ip_settings_check.h"
#include "multiview/multiview_state.h"
#include "multiview/unit_settings.h"
#include "ports/services.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "support/trace.h"

namespace kv {

// Sends the code as given; turning a list entry into a code is left to the caller.
bool send_resolution_type(DeviceSession& unit, std::uint8_t code) {
    return unit.send(build_resolution_type_frame(unit.header(), code));
}

bool send_resolution_enable(DeviceSession& unit, std::uint8_t on) {
    return unit.send(build_resolution_enable_frame(unit.header(), on));
}

bool send_audio_meter_enable(DeviceSession& unit, std::uint8_t on) {
    return unit.send(build_audio_meter_frame(unit.header(), on));
}

bool send_audio_source(DeviceSession& unit, std::uint8_t channel) {
    return unit.send(build_audio_source_frame(unit.header(), channel));
}

bool send_set_default(DeviceSession& unit) {
    return unit.send(build_set_default_frame(unit.header()));
}

bool send_border_enable(DeviceSession& unit, std::uint8_t on) {
    return unit.send(build_border_frame(unit.header(), on));
}

bool send_lock_state(DeviceSession& unit, std::uint8_t on) {
    return unit.send(build_lock_frame(unit.header(), on));
}

// Takes the same parameters as the other choose functions but leaves the page alone: the preview
// canvas keeps its size whatever the output resolution.
bool choose_resolution_type(DeviceSession& unit, MultiviewPageState&, PreviewScreen&, int entry) {
    return set_unit_resolution(unit, entry);
}

bool choose_resolution_enable(DeviceSession& unit, MultiviewPageState& screen_state,
                              PreviewScreen& screen, int entry) {
    // Kept in the unit's state too: no read-back runs between two visits of the
    // page, and the page must show what the unit was sent.
    if (!set_unit_resolution_display(unit, entry)) {
        return false;
    }
    // Rebuilds the boxes from the current windows and colours, so the box is up to date when the
    // flag lets it show.
    refresh_preview_resolution(unit.multiviewer, screen_state, screen);
    // Any entry other than 0 counts as on, so the flag is always 0 or 1.
    screen_state.m_preview_resolution_on = entry != 0 ? 1 : 0;
    return true;
}

bool choose_audio_meter_enable(DeviceSession& unit, MultiviewPageState& screen_state,
                               PreviewScreen& screen, int entry) {
    // On failure the page keeps its old flag and boxes, in step with what was last sent.
    if (!set_unit_audio_meter(unit, entry)) {
        return false;
    }
    refresh_preview_meter(screen_state, screen);
    screen_state.m_preview_meter_on = entry != 0 ? 1 : 0;
    return true;
}

// Has no part in the preview, so the result of the send is all there is to report.
bool choose_audio_source(DeviceSession& unit, MultiviewPageState&, PreviewScreen&, int entry) {
    return set_unit_audio_source(unit, entry);
}

bool choose_border_enable(DeviceSession& unit, MultiviewPageState&, PreviewScreen&, int entry) {
    return set_unit_border(unit, entry);
}

bool choose_lock_state(DeviceSession& unit, MultiviewPageState&, PreviewScreen&, int entry) {
    return set_unit_lock(unit, entry);
}

// Restores the unit's defaults, then brings the preview in line without a read-back.
bool set_default(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen) {
    if (!set_unit_defaults(unit)) {
        return false;
    }
    // The flags are written as fixed values, meter and UMD on and resolution off, not derived from
    // the unit's switches. They are set before the first repaint is requested.
    screen_state.m_preview_meter_on = 1;
    screen_state.m_preview_resolution_on = 0;
    screen_state.m_preview_umd_on = 1;
    // The layout goes first because the three box refreshes read its windows.
    refresh_preview_layout(unit.multiviewer, screen_state, screen);
    refresh_preview_meter(screen_state, screen);
    refresh_preview_resolution(unit.multiviewer, screen_state, screen);
    refresh_preview_umd(unit.multiviewer, screen_state, screen);
    return true;
}

// Returns the settings only once the frame was sent. An empty result covers a missing device, a
// device without an address, rejected fields and a failed send; of these, the failed send shows no
// message here.
std::optional<IpSettings> set_ip(DeviceSession& unit, std::string_view address,
                                 std::string_view mask, std::string_view gateway) {
    const Services& services = unit.services();
    // The device first: without one that has an address the fields do not matter.
    const DeviceRecord* device = unit.device();
    if (device == nullptr) {
        // The message service may be absent; the call then fails the same way, only silently.
        if (services.messages) {
            services.messages->error("Please choose a device", MessageButtons::Ok);
        }
        return std::nullopt;
    }
    if (device->address_text().empty()) {
        if (services.messages) {
            services.messages->error(
                "The selected device has no network address (it was found on the serial line); "
                "its IP settings can only be set over the network.",
                MessageButtons::Ok);
        }
        return std::nullopt;
    }
    // From here on only the parsed numbers are used, so the frame and the returned value cannot
    // differ.
    const IpSettingsCheck checked = check_ip_settings(address, mask, gateway);
    if (!checked.settings) {
        if (services.messages) {
            services.messages->error(checked.problem, MessageButtons::Ok);
        }
        return std::nullopt;
    }
    // Whatever the link of the session: the unit takes its IP settings over UDP only.
    std::array<std::uint8_t, frame::kSetIpLength> frame{};
    // The type and number come from the device record, the same record that the datagram is
    // addressed to.
    build_set_ip_frame(frame, *checked.settings, device->device_type, device->device_number);
    if (!unit.links().udp.send_to_device(device, frame.data(), frame.size(), kFramePauseMs)) {
        return std::nullopt;
    }
    // Means sent, not accepted: the unit does not answer this frame.
    return checked.settings;
}

}  // namespace kv
