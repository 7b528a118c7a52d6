#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/request.h"
#include "sim/wire_frame.h"

namespace kv::sim {

inline constexpr std::size_t kWindows = 16;
// A UMD text slot of the get-all-data reply holds at most 32 bytes: 16 UTF-16 units.
inline constexpr std::size_t kUmdUnits = 16;

// Byte offsets of the get-all-data reply (669 bytes, fields up to byte 665).
namespace all_data {
inline constexpr std::size_t kLength = 669;
inline constexpr std::size_t kWindowCountAt = 18;
inline constexpr std::size_t kResolutionCodeAt = 19;
inline constexpr std::size_t kUmdEnableAt = 20;
inline constexpr std::size_t kAudioMeterAt = 21;
inline constexpr std::size_t kAudioSourceAt = 22;
inline constexpr std::size_t kResolutionEnableAt = 23;
inline constexpr std::size_t kUmdSlotsAt = 24;
inline constexpr std::size_t kUmdSlotSize = 33;
inline constexpr std::size_t kSourcesAt = 552;
inline constexpr std::size_t kSourceBlockSize = 48;
inline constexpr std::size_t kBorderAt = 600;
inline constexpr std::size_t kLockAt = 601;
inline constexpr std::size_t kUmdTextColorAt = 602;
inline constexpr std::size_t kUmdBackColorAt = 618;
inline constexpr std::size_t kResolutionTextColorAt = 634;
inline constexpr std::size_t kResolutionBackColorAt = 650;
inline constexpr std::size_t kLastFieldAt = 665;
}  // namespace all_data

using WindowBytes = std::array<std::uint8_t, kWindows>;

// A 16-window multiviewer as it looks from the wire: every field is kept in the
// unit's own terms (window count, resolution code), as the get-all-data reply
// carries it.
struct MultiviewerDevice {
    std::uint8_t type = 0xA1;
    std::uint8_t number = 1;
    Bytes name = {'M', 'U', 'L', 'T', 'I', 'V', 'I', 'E', 'W'};
    IpSettings ip_settings = {192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1};

    std::uint8_t window_count = 16;    // 1, 4, 6, 8, 9, 10 or 16
    std::uint8_t resolution_code = 7;  // 7 is 1080p60
    std::uint8_t umd_enable = 1;
    std::uint8_t audio_meter_enable = 1;
    std::uint8_t audio_source = 1;  // channel 1..16
    std::uint8_t resolution_enable = 0;
    std::array<std::u16string, kWindows> umd_text = default_umd_texts();
    WindowBytes window_source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t border_enable = 1;
    std::uint8_t lock = 0;
    WindowBytes umd_text_color = filled(7);  // White
    WindowBytes umd_back_color = filled(0);  // Black
    WindowBytes resolution_text_color = filled(7);
    WindowBytes resolution_back_color = filled(0);

    static std::array<std::u16string, kWindows> default_umd_texts();
    static WindowBytes filled(std::uint8_t value) {
        WindowBytes bytes;
        bytes.fill(value);
        return bytes;
    }

    friend bool operator==(const MultiviewerDevice&, const MultiviewerDevice&) = default;
};

Bytes build_all_data_reply(const MultiviewerDevice& device, Link link);

// A multiviewer labelled as a small studio would have it (CAM 1 .. MULTI 16),
// for the programs' demos.
MultiviewerDevice studio_multiviewer();

// What the unit does on "restore defaults": the settings the panel's Set Default
// assumes afterwards (16 windows, 1080p60, resolution text off, UMD on, meter on,
// audio channel 1) and borders on. Texts, sources, colours, lock and IP stay.
void restore_defaults(MultiviewerDevice& device);

// One request in, the state changed and the reply out (possibly none).
Handled handle_request(MultiviewerDevice& device, const Request& request, Link link);

}  // namespace kv::sim
