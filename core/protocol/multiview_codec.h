#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/multiview_record.h"
#include "protocol/frame.h"

namespace kv {

// ---- Requests and set commands -------------------------------------------

// Get all multiviewer data (0x32), 20 bytes, no data.
Bytes build_get_all_data_request(const FrameHeader& header);

// Set layout (0x33), 21 bytes: the layout's window count.
Bytes build_set_layout_frame(const FrameHeader& header, std::uint8_t window_count);

// Set window source (0x34), 22 bytes: source number 1..16, then window 1..16.
Bytes build_window_source_frame(const FrameHeader& header, std::uint8_t source,
                                std::uint8_t window);

// UMD text (0x1E): window number, the fixed bytes 01 00 01 00 01 00 01, then
// the text as UTF-16LE code units; 28 + byte_count bytes in all. At most 16
// code units (32 bytes) are carried: a longer text is cut there, and an odd
// last byte is dropped, so a frame is never longer than 60 bytes.
// A text whose carried part holds a control character (umd_label.h) is refused:
// no frame is built, so no sender can hand one to a unit.
inline constexpr std::size_t kUmdTextMaxUnits = 16;
inline constexpr std::size_t kUmdTextFrameMax = 28 + 2 * kUmdTextMaxUnits;
using UmdTextFrame = std::array<std::uint8_t, kUmdTextFrameMax>;
// Fills `out` and returns the frame's length, 28 + the bytes carried; none (and
// `out` cleared) when the text is refused.
[[nodiscard]] std::optional<std::size_t> build_umd_text_frame(
    UmdTextFrame& out, const std::uint8_t* text_bytes, std::size_t byte_count,
    std::uint8_t device_type, std::uint8_t device_number, std::uint8_t link_flag,
    std::uint8_t window_number);

// A UMD text frame, or why the text cannot go out in one.
struct [[nodiscard]] UmdTextBuild {
    Bytes frame;          // empty when refused
    std::string problem;  // umd_label_problem's words; empty when built
    bool built() const { return problem.empty(); }
};
// The same from a text of UTF-16 code units.
UmdTextBuild build_umd_text_frame(const FrameHeader& header, std::uint8_t window_number,
                                  std::u16string_view text);

// UMD display of every window (0x36), 21 bytes: 0 off, 1 on.
Bytes build_umd_enable_frame(const FrameHeader& header, std::uint8_t on);

// The four colour commands, 22 bytes: channel (0 every window, k window k),
// then the colour index 0..15.
Bytes build_umd_text_color_frame(const FrameHeader& header, std::uint8_t channel,
                                 std::uint8_t colour);  // 0x3B
Bytes build_umd_back_color_frame(const FrameHeader& header, std::uint8_t channel,
                                 std::uint8_t colour);  // 0x3C
Bytes build_resolution_text_color_frame(const FrameHeader& header, std::uint8_t channel,
                                        std::uint8_t colour);  // 0x3D
Bytes build_resolution_back_color_frame(const FrameHeader& header, std::uint8_t channel,
                                        std::uint8_t colour);  // 0x3E

// System settings.
// Output resolution (0x19), 22 bytes: 00, then the unit's resolution code.
Bytes build_resolution_type_frame(const FrameHeader& header, std::uint8_t code);
// 21 bytes each, one data byte.
Bytes build_resolution_enable_frame(const FrameHeader& header, std::uint8_t on);  // 0x3A
Bytes build_audio_meter_frame(const FrameHeader& header, std::uint8_t on);        // 0x37
Bytes build_audio_source_frame(const FrameHeader& header, std::uint8_t channel);  // 0x39
Bytes build_set_default_frame(const FrameHeader& header);                         // 0x38, 00
Bytes build_border_frame(const FrameHeader& header, std::uint8_t on);             // 0x3F
Bytes build_lock_frame(const FrameHeader& header, std::uint8_t on);               // 0x50

// ---- The get-all-data reply ------------------------------------------------

// Byte positions in the reply, counted from its first byte (the A5).
namespace all_data_reply {
inline constexpr std::size_t kWindowCountAt = 18;
inline constexpr std::size_t kResolutionCodeAt = 19;
inline constexpr std::size_t kUmdEnableAt = 20;
inline constexpr std::size_t kAudioMeterAt = 21;
inline constexpr std::size_t kAudioSourceAt = 22;
inline constexpr std::size_t kResolutionEnableAt = 23;
inline constexpr std::size_t kUmdSlotsAt = 24;
inline constexpr std::size_t kUmdSlotSize = 33;
inline constexpr std::size_t kUmdSlotMaxBytes = 32;
inline constexpr std::size_t kSourcesAt = 552;
inline constexpr std::size_t kBorderAt = 600;
inline constexpr std::size_t kLockAt = 601;
inline constexpr std::size_t kUmdTextColorAt = 602;
inline constexpr std::size_t kUmdBackColorAt = 618;
inline constexpr std::size_t kResolutionTextColorAt = 634;
inline constexpr std::size_t kResolutionBackColorAt = 650;
// The last colour table byte: a reply whose data ends before it lacks fields.
inline constexpr std::size_t kLastFieldAt = kResolutionBackColorAt + mv::kWindows - 1;  // 665
// The shortest frame whose data holds that byte: it, then the checksum and the
// end byte (669, the whole reply).
inline constexpr std::size_t kCompleteLength = kLastFieldAt + 1 + 3;
// The receive buffer the reply is read into: a longer datagram is not a reply.
inline constexpr std::size_t kMaxBytes = 1024;
}  // namespace all_data_reply

using WindowBytes = std::array<std::uint8_t, mv::kWindows>;

// The fields of one reply, as the unit sent them.
struct AllDataReply {
    std::uint8_t window_count = 0;
    std::uint8_t resolution_code = 0;
    std::uint8_t umd_enable = 0;
    std::uint8_t audio_meter_enable = 0;
    std::uint8_t audio_source = 0;
    std::uint8_t resolution_enable = 0;
    // None where the slot's length byte is over 32: that window keeps its text.
    std::array<std::optional<std::u16string>, mv::kWindows> umd_text;
    WindowBytes window_source{};
    std::uint8_t border_enable = 0;
    std::uint8_t lock_state = 0;
    WindowBytes umd_text_color{};
    WindowBytes umd_back_color{};
    WindowBytes resolution_text_color{};
    WindowBytes resolution_back_color{};

    friend bool operator==(const AllDataReply&, const AllDataReply&) = default;
};

// True for bytes the read-back takes as a reply: byte 16 is 0x32 and the reply
// fits the 1024-byte receive buffer. Nothing else is examined.
bool is_all_data_reply(const std::uint8_t* bytes, std::size_t count);

// Reads a reply of `count` bytes. Fields past its end read as 0, as from a
// receive buffer cleared for this reply; nothing outside the bytes given is
// ever read. None when the bytes are not a reply (is_all_data_reply).
std::optional<AllDataReply> parse_all_data_reply(const std::uint8_t* bytes, std::size_t count);

// The frame's declared length (bytes 2 and 3); none when they did not arrive.
std::optional<std::size_t> declared_frame_length(const std::uint8_t* bytes, std::size_t count);

// A reply that can be kept or compared: every byte its frame declares is among
// the `count` given (one datagram, or the frame the serial line collected) and
// the declared length reaches the last colour byte. A datagram is never joined
// to the next one to make a reply whole.
bool is_complete_all_data_reply(const std::uint8_t* bytes, std::size_t count);

// A complete reply as the unit sent it, with what the parsed fields leave out:
// each UMD slot's length byte, so a slot over 32 bytes can be told as it came.
struct CompleteAllDataReply {
    AllDataReply fields;
    WindowBytes umd_text_length{};

    friend bool operator==(const CompleteAllDataReply&, const CompleteAllDataReply&) = default;
};

// Reads a complete reply from its declared bytes alone; none for anything else
// (is_complete_all_data_reply), where parse_all_data_reply would read zeros.
std::optional<CompleteAllDataReply> parse_complete_all_data_reply(const std::uint8_t* bytes,
                                                                  std::size_t count);

// A UMD slot's text: `length` bytes (at most 32) read as UTF-16LE code units,
// ending early at a zero unit; an odd last byte forms a unit with a zero high
// byte.
std::u16string decode_umd_text(const std::uint8_t* text, std::size_t length);

}  // namespace kv
