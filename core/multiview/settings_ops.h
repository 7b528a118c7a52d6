#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "session/device_session.h"

namespace kv {

// ---- Senders ---------------------------------------------------------------
// Each builds its frame for the unit and sends it over its session's link. True only when the bytes
// were handed to the transport.

bool send_resolution_type(DeviceSession& unit, std::uint8_t code);
bool send_resolution_enable(DeviceSession& unit, std::uint8_t on);
bool send_audio_meter_enable(DeviceSession& unit, std::uint8_t on);
bool send_audio_source(DeviceSession& unit, std::uint8_t channel);
bool send_set_default(DeviceSession& unit);
bool send_border_enable(DeviceSession& unit, std::uint8_t on);
bool send_lock_state(DeviceSession& unit, std::uint8_t on);

// ---- The operator's choices ------------------------------------------------
// `entry` is the list index the operator chose. An entry the list does not
// have (-1 for none) sends nothing. A setting reaches the unit's state, the preview
// flags and the preview only once its frame went out, so the page, which
// shows that state, always shows what the unit was last sent or reported.
// Every one returns whether the frame went out.

// Entry 0..8 of the resolution table: its code goes out, the entry is stored.
bool choose_resolution_type(DeviceSession& unit, MultiviewPageState& screen_state,
                            PreviewScreen& screen, int entry);
// 0 OFF, 1 ON: stored, the resolution boxes' flag follows, resolution refresh.
bool choose_resolution_enable(DeviceSession& unit, MultiviewPageState& screen_state,
                              PreviewScreen& screen, int entry);
// 0 OFF, 1 ON: stored, the meter bars' flag follows, meter refresh.
bool choose_audio_meter_enable(DeviceSession& unit, MultiviewPageState& screen_state,
                               PreviewScreen& screen, int entry);
// Entry 0..15 is channel entry + 1, which goes out and is stored.
bool choose_audio_source(DeviceSession& unit, MultiviewPageState& screen_state,
                         PreviewScreen& screen, int entry);
// 0 OFF, 1 ON.
bool choose_border_enable(DeviceSession& unit, MultiviewPageState& screen_state,
                          PreviewScreen& screen, int entry);
// 0 OFF, 1 ON; the layout page refuses layout changes while it is on.
bool choose_lock_state(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                       int entry);

// The unit's defaults: once the frame went out, the unit's state holds what the unit
// now has (16 windows, 1080p60, resolution text off, UMD on, meter on, audio
// channel 1, borders on), the preview flags follow, and the preview is rebuilt
// (layout, meter, resolution, UMD). The lock is left as it is.
bool set_default(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen);

// Sends the three address fields as typed to the unit, always over the
// network. Only settings a unit can take go out (check_ip_settings); otherwise
// an "Err" box says what is wrong. A device without a network address (the one
// found on the serial line) is told so in an "Err" box. The settings, once they
// went out; none otherwise.
std::optional<IpSettings> set_ip(DeviceSession& unit, std::string_view address,
                                 std::string_view mask, std::string_view gateway);

}  // namespace kv
