#include "multiview/settings_ops.h"

#include <array>

#include "link/device_road.h"
#include "multiview/ip_settings_check.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "multiview/multiview_state.h"
#include "support/trace.h"

namespace kv {
namespace {

// The on/off lists hold "OFF" and "ON".
constexpr int kOnOffEntries = 2;

// What the page shows once the unit has taken its defaults.
constexpr std::uint8_t kDefaultLayout = 6;  // 16 windows
constexpr std::int8_t kDefaultWindowCount = 16;
constexpr std::uint8_t kDefaultResolution = 0;  // 1080p60
constexpr std::uint8_t kDefaultAudioChannel = 1;

bool is_on_off_entry(int entry) {
    return entry >= 0 && entry < kOnOffEntries;
}

std::uint8_t byte_of(int entry) {
    return static_cast<std::uint8_t>(entry);
}

}  // namespace

bool send_resolution_type(MainState& state, const Services& services, std::uint8_t code) {
    return send_frame_to_selected(state, services, [&](const FrameHeader& h) {
        return build_resolution_type_frame(h, code);
    });
}

bool send_resolution_enable(MainState& state, const Services& services, std::uint8_t on) {
    return send_frame_to_selected(state, services, [&](const FrameHeader& h) {
        return build_resolution_enable_frame(h, on);
    });
}

bool send_audio_meter_enable(MainState& state, const Services& services, std::uint8_t on) {
    return send_frame_to_selected(
        state, services, [&](const FrameHeader& h) { return build_audio_meter_frame(h, on); });
}

bool send_audio_source(MainState& state, const Services& services, std::uint8_t channel) {
    return send_frame_to_selected(state, services, [&](const FrameHeader& h) {
        return build_audio_source_frame(h, channel);
    });
}

bool send_set_default(MainState& state, const Services& services) {
    return send_frame_to_selected(state, services,
                                  [](const FrameHeader& h) { return build_set_default_frame(h); });
}

bool send_border_enable(MainState& state, const Services& services, std::uint8_t on) {
    return send_frame_to_selected(state, services,
                                  [&](const FrameHeader& h) { return build_border_frame(h, on); });
}

bool send_lock_state(MainState& state, const Services& services, std::uint8_t on) {
    return send_frame_to_selected(state, services,
                                  [&](const FrameHeader& h) { return build_lock_frame(h, on); });
}

bool choose_resolution_type(MainState& state, const Services& services, PreviewScreen&, int entry) {
    const auto code = code_of_resolution(entry);
    if (!code || !send_resolution_type(state, services, *code)) {
        return false;
    }
    record_field(state, mv::ventalis_resolution_type) = byte_of(entry);
    return true;
}

bool choose_resolution_enable(MainState& state, const Services& services, PreviewScreen& screen,
                              int entry) {
    if (!is_on_off_entry(entry) || !send_resolution_enable(state, services, byte_of(entry))) {
        return false;
    }
    // Kept in the record too: no read-back runs between two visits of the page,
    // and the page must show what the unit was sent.
    record_field(state, mv::ventalis_resolution_enable) = byte_of(entry);
    refresh_preview_resolution(state, screen);
    state.m_preview_resolution_on = entry != 0 ? 1 : 0;
    return true;
}

bool choose_audio_meter_enable(MainState& state, const Services& services, PreviewScreen& screen,
                               int entry) {
    if (!is_on_off_entry(entry) || !send_audio_meter_enable(state, services, byte_of(entry))) {
        return false;
    }
    record_field(state, mv::ventalis_audio_meter_enable) = byte_of(entry);
    refresh_preview_meter(state, screen);
    state.m_preview_meter_on = entry != 0 ? 1 : 0;
    return true;
}

bool choose_audio_source(MainState& state, const Services& services, PreviewScreen&, int entry) {
    if (entry < 0 || entry >= mv::kWindows) {
        return false;
    }
    const auto channel = byte_of(entry + 1);
    if (!send_audio_source(state, services, channel)) {
        return false;
    }
    record_field(state, mv::ventalis_audio_source_channel) = channel;
    return true;
}

bool choose_border_enable(MainState& state, const Services& services, PreviewScreen&, int entry) {
    if (!is_on_off_entry(entry) || !send_border_enable(state, services, byte_of(entry))) {
        return false;
    }
    record_field(state, mv::ventalis_border_enable) = byte_of(entry);
    return true;
}

bool choose_lock_state(MainState& state, const Services& services, PreviewScreen&, int entry) {
    if (!is_on_off_entry(entry) || !send_lock_state(state, services, byte_of(entry))) {
        return false;
    }
    record_field(state, mv::ventalis_lock_state) = byte_of(entry);
    return true;
}

bool set_default(MainState& state, const Services& services, PreviewScreen& screen) {
    if (!send_set_default(state, services)) {
        trace("set default not sent \n");
        return false;
    }
    record_field(state, mv::ventalis_audio_meter_enable) = 1;
    record_field(state, mv::ventalis_audio_source_channel) = kDefaultAudioChannel;
    record_field(state, mv::ventalis_mode_type) = kDefaultLayout;
    record_field(state, mv::ventalis_resolution_type) = kDefaultResolution;
    record_field(state, mv::ventalis_resolution_enable) = 0;
    record_field(state, mv::ventalis_umd_enable) = 1;
    // The unit turns its borders on with its defaults.
    record_field(state, mv::ventalis_border_enable) = 1;
    state.m_preview_meter_on = 1;
    state.m_preview_resolution_on = 0;
    state.m_preview_umd_on = 1;
    state.m_cur_window_count = kDefaultWindowCount;
    refresh_preview_layout(state, screen);
    refresh_preview_meter(state, screen);
    refresh_preview_resolution(state, screen);
    refresh_preview_umd(state, screen);
    return true;
}

bool set_ip(MainState& state, const Services& services, std::string_view address,
            std::string_view mask, std::string_view gateway) {
    // The device first: without one that has an address the fields do not matter.
    const DeviceRecord* device = selected_device(state);
    if (device == nullptr) {
        if (services.messages) {
            services.messages->error("Please choose a device", MessageButtons::Ok);
        }
        return false;
    }
    if (device->address_text().empty()) {
        if (services.messages) {
            services.messages->error(
                "The selected device has no network address (it was found on the serial line); "
                "its IP settings can only be set over the network.",
                MessageButtons::Ok);
        }
        return false;
    }
    const IpSettingsCheck checked = check_ip_settings(address, mask, gateway);
    if (!checked.settings) {
        if (services.messages) {
            services.messages->error(checked.problem, MessageButtons::Ok);
        }
        return false;
    }
    // Whatever the connection mode: the unit takes its IP settings over UDP only.
    DeviceTarget target;
    target.link = LinkKind::Network;
    target.device = *device;
    std::array<std::uint8_t, frame::kSetIpLength> frame{};
    build_set_ip_frame(frame, *checked.settings, device->device_type, device->device_number);
    if (!send_command(state, services, target, frame.data(), frame.size(), kFramePauseMs)) {
        return false;
    }
    state.ip_settings = *checked.settings;
    return true;
}

}  // namespace kv
