/*
 * Names the byte values that go into a frame's command, device type and link flag fields, shared
 * by the code that builds frames and the code that reads them.
 */
#pragma once

#include <cstdint>

namespace kv::command {

// Command codes at byte 16 of a frame, for requests and the replies that share them.
inline constexpr std::uint8_t kDiscovery = 0xFF;
inline constexpr std::uint8_t kRouteReadBack = 0x52;
// find_frame returns only frames with this code or kDiscovery; another kind of reply must also be
// added to is_wanted_reply.
inline constexpr std::uint8_t kGetAllData = 0x32;
inline constexpr std::uint8_t kSetLayout = 0x33;
inline constexpr std::uint8_t kSetWindowSource = 0x34;
inline constexpr std::uint8_t kUmdText = 0x1E;
inline constexpr std::uint8_t kUmdDisplay = 0x36;
inline constexpr std::uint8_t kUmdTextColor = 0x3B;
inline constexpr std::uint8_t kUmdBackColor = 0x3C;
inline constexpr std::uint8_t kResolutionTextColor = 0x3D;
inline constexpr std::uint8_t kResolutionBackColor = 0x3E;
inline constexpr std::uint8_t kOutputResolution = 0x19;
inline constexpr std::uint8_t kResolutionDisplay = 0x3A;
inline constexpr std::uint8_t kAudioMeter = 0x37;
inline constexpr std::uint8_t kAudioSource = 0x39;
inline constexpr std::uint8_t kRestoreDefaults = 0x38;
inline constexpr std::uint8_t kWindowBorder = 0x3F;
inline constexpr std::uint8_t kLock = 0x50;
inline constexpr std::uint8_t kSetIp = 0x05;

}  // namespace kv::command

namespace kv::device_type {

// Either of these two types counts as a switcher when the current routes are labelled.
inline constexpr std::uint8_t kMatrix81 = 0x81;
inline constexpr std::uint8_t kMatrix82 = 0x82;
inline constexpr std::uint8_t kMultiviewer = 0xA1;

}  // namespace kv::device_type

namespace kv::link_flag {

// Values for the frame's link flag byte. The set-IP frame carries kNetwork in every case.
inline constexpr std::uint8_t kSerial = 0;
inline constexpr std::uint8_t kNetwork = 1;

}  // namespace kv::link_flag
