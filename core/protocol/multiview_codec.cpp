/*
 * Builds a multiviewer's command frames and reads its all-data reply. The simple setters hand
 * their data bytes to build_with, while both UMD text builders cut the text, have
 * umd_label_problem judge it and then share umd_frame. On the reading side, parse_all_data_reply
 * accepts a datagram that ends early and reads the missing bytes as zero, whereas
 * parse_complete_all_data_reply first demands that the whole declared frame is there. No state is
 * kept between calls.
 */
#include "protocol/multiview_codec.h"

#include <algorithm>
#include <initializer_list>

#include "protocol/commands.h"
#include "protocol/umd_label.h"

namespace kv {
namespace {

// Window number plus the seven constant bytes the unit expects before the text.
constexpr std::size_t kUmdPrefixBytes = 8;
// Two bytes per UTF-16 unit: 16 units make 32 bytes, so the largest UMD data field is 8 + 32 = 40
// bytes.
constexpr std::size_t kUmdTextMaxBytes = 2 * kUmdTextMaxUnits;
constexpr std::array<std::uint8_t, 7> kUmdFixedBytes = {0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01};

// An empty list gives a frame without data, as the get-all-data request needs.
Bytes build_with(const FrameHeader& header, std::uint8_t command,
                 std::initializer_list<std::uint8_t> data) {
    return build_frame(header.device_type, header.device_number, header.link_flag, command,
                       data.begin(), data.size());
}

// Reads as from the receive buffer a reply lands in: that buffer is cleared before
// each read-back, so whatever lies past the datagram's end reads as zero.
class ReplyReader {
public:
    // Only the pointer is kept, so the buffer must outlive the reader.
    ReplyReader(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), count_(count) {}

    // The other methods read through this bounds check, which is why they may be given offsets
    // past the end.
    std::uint8_t at(std::size_t i) const { return i < count_ ? bytes_[i] : 0; }

    // Always writes n bytes, with zeros for those past the end, so `out` needs room for n.
    void copy(std::size_t from, std::uint8_t* out, std::size_t n) const {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = at(from + i);
        }
    }

    WindowBytes window_bytes(std::size_t from) const {
        WindowBytes out{};
        copy(from, out.data(), out.size());
        return out;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t count_;
};

// The UMD text frame around `carried` text bytes (even, at most 32) that were
// already judged.
Bytes umd_frame(std::uint8_t device_type, std::uint8_t device_number, std::uint8_t link_flag,
                std::uint8_t window_number, const std::uint8_t* text_bytes, std::size_t carried) {
    std::array<std::uint8_t, kUmdPrefixBytes + kUmdTextMaxBytes> data{};
    data[0] = window_number;
    std::copy(kUmdFixedBytes.begin(), kUmdFixedBytes.end(), data.begin() + 1);
    // text_bytes may be null when nothing is carried.
    if (carried > 0) {
        std::copy_n(text_bytes, carried, data.begin() + kUmdPrefixBytes);
    }
    // The text is not padded: three units give 8 + 6 = 14 data bytes, not the full 40.
    return build_frame(device_type, device_number, link_flag, command::kUmdText, data.data(),
                       kUmdPrefixBytes + carried);
}

}  // namespace

Bytes build_get_all_data_request(const FrameHeader& header) {
    return build_with(header, command::kGetAllData, {});
}

Bytes build_set_layout_frame(const FrameHeader& header, std::uint8_t window_count) {
    return build_with(header, command::kSetLayout, {window_count});
}

Bytes build_window_source_frame(const FrameHeader& header, std::uint8_t source,
                                std::uint8_t window) {
    // The source goes before the window here, while the UMD text frame starts with its window
    // number.
    return build_with(header, command::kSetWindowSource, {source, window});
}

std::optional<std::size_t> build_umd_text_frame(UmdTextFrame& out, const std::uint8_t* text_bytes,
                                                std::size_t byte_count, std::uint8_t device_type,
                                                std::uint8_t device_number, std::uint8_t link_flag,
                                                std::uint8_t window_number) {
    // Cleared before the text is judged, so a refused label leaves only zeros in `out`.
    out.fill(0);
    // Half a code unit means nothing to the unit, and more than 16 units would not
    // fit its text slot.
    std::size_t carried = std::min(byte_count, kUmdTextMaxBytes) & ~std::size_t{1};
    // By now 7 bytes count as 6 and 40 as 32. A null text becomes an empty label whatever
    // byte_count says, and this has to be settled before the loop below reads the bytes.
    if (text_bytes == nullptr) {
        carried = 0;
    }
    // The units as the unit will read them, low byte first.
    std::u16string units(carried / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(text_bytes[2 * i] | (text_bytes[2 * i + 1] << 8));
    }
    // Only the units that would be sent are judged, not what was cut off.
    if (umd_label_problem(units)) {
        return std::nullopt;
    }
    const Bytes f =
        umd_frame(device_type, device_number, link_flag, window_number, text_bytes, carried);
    // The frame takes at most 20 + 40 = 60 bytes. The returned size tells how much of `out` to
    // send; the rest stays zero.
    std::copy(f.begin(), f.end(), out.begin());
    return f.size();
}

UmdTextBuild build_umd_text_frame(const FrameHeader& header, std::uint8_t window_number,
                                  std::u16string_view text) {
    // Cut to 16 units before judging, as in the byte version, so both builders judge the same
    // units.
    const std::u16string_view carried = text.substr(0, std::min(text.size(), kUmdTextMaxUnits));
    if (auto problem = umd_label_problem(carried)) {
        // A refusal returns an empty frame together with the reason, so the caller must look at
        // the problem before sending.
        return {{}, std::move(*problem)};
    }
    std::array<std::uint8_t, kUmdTextMaxBytes> text_bytes{};
    for (std::size_t i = 0; i < carried.size(); ++i) {
        const auto unit = static_cast<std::uint16_t>(carried[i]);
        // Splitting by value gives low byte first on any host: unit 0x20AC becomes AC 20.
        text_bytes[2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
        text_bytes[2 * i + 1] = static_cast<std::uint8_t>(unit >> 8);
    }
    return {umd_frame(header.device_type, header.device_number, header.link_flag, window_number,
                      text_bytes.data(), 2 * carried.size()),
            {}};
}

Bytes build_umd_enable_frame(const FrameHeader& header, std::uint8_t on) {
    return build_with(header, command::kUmdDisplay, {on});
}

Bytes build_umd_text_color_frame(const FrameHeader& header, std::uint8_t channel,
                                 std::uint8_t colour) {
    return build_with(header, command::kUmdTextColor, {channel, colour});
}

Bytes build_umd_back_color_frame(const FrameHeader& header, std::uint8_t channel,
                                 std::uint8_t colour) {
    return build_with(header, command::kUmdBackColor, {channel, colour});
}

Bytes build_resolution_text_color_frame(const FrameHeader& header, std::uint8_t channel,
                                        std::uint8_t colour) {
    return build_with(header, command::kResolutionTextColor, {channel, colour});
}

Bytes build_resolution_back_color_frame(const FrameHeader& header, std::uint8_t channel,
                                        std::uint8_t colour) {
    return build_with(header, command::kResolutionBackColor, {channel, colour});
}

Bytes build_resolution_type_frame(const FrameHeader& header, std::uint8_t code) {
    // The code is the second data byte, after a fixed zero.
    return build_with(header, command::kOutputResolution, {0x00, code});
}

Bytes build_resolution_enable_frame(const FrameHeader& header, std::uint8_t on) {
    return build_with(header, command::kResolutionDisplay, {on});
}

Bytes build_audio_meter_frame(const FrameHeader& header, std::uint8_t on) {
    return build_with(header, command::kAudioMeter, {on});
}

Bytes build_audio_source_frame(const FrameHeader& header, std::uint8_t channel) {
    return build_with(header, command::kAudioSource, {channel});
}

Bytes build_set_default_frame(const FrameHeader& header) {
    // Carries one zero data byte, unlike the get-all-data request, which has no data.
    return build_with(header, command::kRestoreDefaults, {0x00});
}

Bytes build_border_frame(const FrameHeader& header, std::uint8_t on) {
    return build_with(header, command::kWindowBorder, {on});
}

Bytes build_lock_frame(const FrameHeader& header, std::uint8_t on) {
    return build_with(header, command::kLock, {on});
}

bool is_all_data_reply(const std::uint8_t* bytes, std::size_t count) {
    // The size test comes before the command byte is read. 17 bytes are enough to pass; the
    // declared length is judged only by is_complete_all_data_reply.
    return bytes != nullptr && count > frame::kCommandAt && count <= all_data_reply::kMaxBytes &&
           bytes[frame::kCommandAt] == command::kGetAllData;
}

std::optional<AllDataReply> parse_all_data_reply(const std::uint8_t* bytes, std::size_t count) {
    namespace pos = all_data_reply;
    if (!is_all_data_reply(bytes, count)) {
        return std::nullopt;
    }
    // From here on a field past the end of the datagram reads as 0, which the result does not tell
    // apart from a 0 the unit sent.
    const ReplyReader r(bytes, count);

    AllDataReply reply;
    reply.window_count = r.at(pos::kWindowCountAt);
    reply.resolution_code = r.at(pos::kResolutionCodeAt);
    reply.umd_enable = r.at(pos::kUmdEnableAt);
    reply.audio_meter_enable = r.at(pos::kAudioMeterAt);
    reply.audio_source = r.at(pos::kAudioSourceAt);
    reply.resolution_enable = r.at(pos::kResolutionEnableAt);

    for (std::size_t k = 0; k < reply.umd_text.size(); ++k) {
        // Each slot is a length byte followed by its text, at a fixed distance from the next slot
        // whatever the text's length.
        const std::size_t slot_at = pos::kUmdSlotsAt + pos::kUmdSlotSize * k;
        const std::uint8_t length = r.at(slot_at);
        // This also bounds the copy below, since `text` has room for kUmdSlotMaxBytes and no more.
        if (length > pos::kUmdSlotMaxBytes) {
            continue;  // the unit has no text to report; the window keeps the one it has
        }
        // A short datagram may end inside the slot: take the slot through the
        // reader so the missing bytes come in as zeros.
        std::array<std::uint8_t, pos::kUmdSlotMaxBytes> text{};
        r.copy(slot_at + 1, text.data(), length);
        // A length of 0 still assigns an empty text, whereas a skipped slot's entry is not
        // assigned at all.
        reply.umd_text[k] = decode_umd_text(text.data(), length);
    }

    reply.window_source = r.window_bytes(pos::kSourcesAt);
    reply.border_enable = r.at(pos::kBorderAt);
    reply.lock_state = r.at(pos::kLockAt);
    reply.umd_text_color = r.window_bytes(pos::kUmdTextColorAt);
    reply.umd_back_color = r.window_bytes(pos::kUmdBackColorAt);
    reply.resolution_text_color = r.window_bytes(pos::kResolutionTextColorAt);
    reply.resolution_back_color = r.window_bytes(pos::kResolutionBackColorAt);
    return reply;
}

std::optional<std::size_t> declared_frame_length(const std::uint8_t* bytes, std::size_t count) {
    // Both length bytes, at 2 and 3, must be there, so at least 4 bytes are needed.
    if (bytes == nullptr || count <= frame::kLengthAt + 1) {
        return std::nullopt;
    }
    // Low byte first: 0x20 then 0x01 gives 32 + 256 = 288.
    return bytes[frame::kLengthAt] + 256u * bytes[frame::kLengthAt + 1];
}

bool is_complete_all_data_reply(const std::uint8_t* bytes, std::size_t count) {
    // Bytes after the frame are allowed, but a frame that declares more than has arrived is not
    // complete, nor is one that declares less than kCompleteLength.
    const auto declared = declared_frame_length(bytes, count);
    return is_all_data_reply(bytes, count) && declared && *declared <= count &&
           *declared >= all_data_reply::kCompleteLength;
}

std::optional<CompleteAllDataReply> parse_complete_all_data_reply(const std::uint8_t* bytes,
                                                                  std::size_t count) {
    namespace pos = all_data_reply;
    if (!is_complete_all_data_reply(bytes, count)) {
        return std::nullopt;
    }
    // Nothing past the frame belongs to it.
    const std::size_t length = *declared_frame_length(bytes, count);
    CompleteAllDataReply out;
    // Passing the declared length instead of count makes bytes after the frame read as zero. The
    // check above already covers what parse_all_data_reply asks for, so its result can be
    // dereferenced.
    out.fields = *parse_all_data_reply(bytes, length);
    for (std::size_t k = 0; k < out.umd_text_length.size(); ++k) {
        // The raw length byte is kept even when it is above kUmdSlotMaxBytes, so the caller can
        // see which slots had their text skipped. The direct read relies on kCompleteLength
        // reaching past the slots.
        out.umd_text_length[k] = bytes[pos::kUmdSlotsAt + pos::kUmdSlotSize * k];
    }
    return out;
}

std::u16string decode_umd_text(const std::uint8_t* text, std::size_t length) {
    std::u16string out;
    if (text == nullptr) {
        return out;
    }
    // Stops at the first zero unit, so bytes 41 00 42 00 00 00 43 00 decode to "AB".
    for (std::size_t i = 0; i < length; i += 2) {
        const std::uint8_t low = text[i];
        // With an odd length the last byte has no partner and is read with a high byte of 0: 41 00
        // 42 gives "AB" too.
        const std::uint8_t high = i + 1 < length ? text[i + 1] : 0;
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0) {
            break;
        }
        out.push_back(unit);
    }
    return out;
}

}  // namespace kv
