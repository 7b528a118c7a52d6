/*
 * Turns captured bytes into readable descriptions. split_serial cuts a byte stream into frames and
 * stretches without a frame head, giving positions and lengths only; decode_datagram reads one run
 * of bytes as a frame or a text; meaning_text prints the result as one line. The decoders fill a
 * Decoded with a command name, fields and marks for what is off, so damaged input is still
 * described. For a frame, the envelope is checked first, then decode_command reads the data and
 * returns a length rule, which is checked last.
 */
#include "traffic/traffic_decoder.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "protocol/discovery.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "support/utf8.h"

namespace kv::traffic {
namespace {

// The longest frame a stream is waited on for: the panel's receive buffers hold
// no more, so a larger declared length is a broken head, not a long frame.
constexpr std::size_t kLongestFrame = all_data_reply::kMaxBytes;
// Every field of the get-all-data reply lies before this byte.
constexpr std::size_t kAllDataFieldsEnd = all_data_reply::kResolutionBackColorAt + mv::kWindows;
// The 20 bytes of a frame without data, plus 9 data bytes, of which bytes 1 to 8 are read as the
// outputs.
constexpr std::size_t kRouteReplyLength = 29;
// The 20 bytes of a frame without data, plus the 8 data bytes that stand before the text.
constexpr std::size_t kUmdTextHead = 28;

// The mask keeps the result at two digits whatever the caller passes, so it fits the buffer.
std::string hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// A character of a quoted value: control characters, quotes and backslashes
// escaped, so a value never breaks the line it is printed on.
void append_quoted_char(std::string& out, char32_t c) {
    if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
        // The values that get here are below 0xA0, so two hex digits lose nothing.
        out += "\\x" + hex2(static_cast<unsigned>(c));
    } else {
        append_utf8(out, c);
    }
}

// Bytes as characters one to one, as the device list shows names.
std::string quoted_bytes(const std::string& bytes) {
    std::string out = "\"";
    // Read as unsigned, so a byte of 0x80 and above becomes the code point of the same number:
    // 0xE9 is printed as U+00E9, not as a negative value.
    for (unsigned char b : bytes) {
        append_quoted_char(out, b);
    }
    return out + "\"";
}

std::string quoted_utf16(const std::u16string& text) {
    std::string out = "\"";
    // The loop has no step of its own; next_code_point moves `i` by one unit, or by two for a
    // surrogate pair.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_code_point(text, i);
        // The log shows exactly which half of a pair came alone.
        if (is_surrogate(c)) {
            out += "\\u" + hex4(static_cast<unsigned>(c));
        } else {
            append_quoted_char(out, c);
        }
    }
    return out + "\"";
}

// A value other than 0 and 1 counts as on but stays visible: 5 gives "on (5)".
std::string on_off(std::uint8_t value) {
    return value == 0 ? "off" : (value == 1 ? "on" : "on (" + std::to_string(value) + ")");
}

// The index comes straight from a device, so it is tested against the table before use; one past
// the end keeps its number in the text.
std::string colour_text(std::uint8_t index) {
    if (index < kColourTable.size()) {
        return std::to_string(index) + " (" + kColourTable[index].name + ")";
    }
    return std::to_string(index) + " (no such colour)";
}

// The code on the wire is not the table index; resolution_of_code maps one to the other, and a
// code it does not know is printed as a number.
std::string resolution_text(std::uint8_t code) {
    if (const auto index = resolution_of_code(code)) {
        return std::to_string(code) + " (" + kResolutionTable[*index].name + ")";
    }
    return std::to_string(code) + " (no such resolution)";
}

std::string channel_text(std::uint8_t channel) {
    return channel == 0 ? "all" : std::to_string(channel);
}

std::string number_list(const WindowBytes& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i ? "," : "") + std::to_string(values[i]);
    }
    return out;
}

std::string dotted(const std::uint8_t* octets) {
    return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." +
           std::to_string(octets[2]) + "." + std::to_string(octets[3]);
}

// Each kind of mark is one bit and gets one note. A second call with the same mark does nothing,
// so the first and most direct finding is the one shown.
void mark(Decoded& d, Mark m, std::string note) {
    if (d.marks & m) {
        return;
    }
    d.marks |= m;
    d.mark_notes.push_back(std::move(note));
}

// The data field of a frame: the bytes after the command up to the checksum,
// or up to what arrived of a frame cut short.
struct DataField {
    // Points into the caller's frame and owns nothing, so it must not outlive those bytes.
    const std::uint8_t* bytes = nullptr;
    std::size_t count = 0;

    // Gives nothing past the end, which lets a field of a cut-off frame be shown as "?" instead of
    // being read.
    std::optional<std::uint8_t> at(std::size_t i) const {
        return i < count ? std::optional<std::uint8_t>(bytes[i]) : std::nullopt;
    }
};

// Appends fields to a Decoded in the order of the calls, which is the order meaning_text prints
// them. It holds references to the result and the data, so both must outlive it.
class FrameFields {
public:
    FrameFields(Decoded& d, const DataField& data) : d_(d), data_(data) {}

    void add(std::string name, std::string value) {
        d_.fields.push_back({std::move(name), std::move(value)});
    }
    // A field from data byte `i`, formatted by `format`; "?" when it did not arrive.
    template <typename Format>
    void byte(std::string name, std::size_t i, Format format) {
        const auto value = data_.at(i);
        add(std::move(name), value ? format(*value) : std::string("?"));
    }
    void number(std::string name, std::size_t i) {
        byte(std::move(name), i, [](std::uint8_t v) { return std::to_string(v); });
    }
    void switch_state(std::string name, std::size_t i) { byte(std::move(name), i, on_off); }

private:
    Decoded& d_;
    const DataField& data_;
};

// The length the command index gives a command, when it gives one: `exact`, or
// at least `at_least` (and then that plus an even count when `pairs`).
struct LengthRule {
    // A zero in `exact` or `at_least` switches that test off, so a default rule is broken by no
    // length.
    std::size_t exact = 0;
    std::size_t at_least = 0;
    const char* what = "";
    bool pairs = false;

    // The minimum is tested before the pairs, so the subtraction cannot wrap. With a minimum of 28
    // and pairs, 27 and 31 break the rule while 28 and 32 keep it.
    bool broken_by(std::size_t length) const {
        return (exact != 0 && length != exact) || (at_least != 0 && length < at_least) ||
               (pairs && (length - at_least) % 2 != 0);
    }
};

// Names the command and reads its fields; returns the length the command has.
LengthRule decode_command(Decoded& d, std::uint8_t code, bool is_request, const std::uint8_t* frame,
                          std::size_t frame_length, const DataField& data) {
    // Each case sets the name, adds its fields and returns its length rule. The fields are read
    // even when the length is wrong, so every direct read of data.bytes needs its own count test.
    FrameFields f(d, data);
    switch (code) {
        case command::kDiscovery:
            if (is_request) {
                d.command = "Discovery request";
                return {frame::kMinLength, 0, "a discovery request is 20 bytes"};
            }
            d.command = "Discovery reply";
            {
                std::string names;
                // The parser takes the whole frame, head included, not just the data field.
                for (const std::string& name : discovery_names(frame, frame_length)) {
                    names += (names.empty() ? "" : ",") + quoted_bytes(name);
                }
                f.add("names", names.empty() ? "(none)" : names);
            }
            return {0, frame::kMinLength + 1, "a discovery reply carries data"};
        case command::kRouteReadBack:
            if (is_request) {
                d.command = "Route read-back request";
                return {frame::kMinLength, 0, "a route read-back request is 20 bytes"};
            }
            d.command = "Route read-back reply";
            // Output k is in data byte k; data byte 0 is skipped. A reply cut short shows "?" for
            // the outputs that did not arrive.
            for (std::size_t out = 1; out <= 8; ++out) {
                f.number("out" + std::to_string(out), out);
            }
            return {kRouteReplyLength, 0, "a route read-back reply is 29 bytes"};
        case command::kGetAllData:
            if (is_request) {
                d.command = "Get all data request";
                return {frame::kMinLength, 0, "a get-all-data request is 20 bytes"};
            }
            d.command = "Get all data reply";
            // When the parser gives nothing, the command is still named but has no fields of its
            // own.
            if (const auto r = parse_all_data_reply(frame, frame_length)) {
                f.add("windows", std::to_string(r->window_count));
                f.add("resolution", resolution_text(r->resolution_code));
                f.add("umd", on_off(r->umd_enable));
                f.add("meter", on_off(r->audio_meter_enable));
                f.add("audio", std::to_string(r->audio_source));
                f.add("resolution-display", on_off(r->resolution_enable));
                f.add("border", on_off(r->border_enable));
                f.add("lock", on_off(r->lock_state));
                f.add("sources", number_list(r->window_source));
                f.add("umd-text-colours", number_list(r->umd_text_color));
                f.add("umd-back-colours", number_list(r->umd_back_color));
                f.add("resolution-text-colours", number_list(r->resolution_text_color));
                f.add("resolution-back-colours", number_list(r->resolution_back_color));
                // Windows are numbered from 1 in the output. An absent text is reported as too
                // long, while an empty one is left out to keep the line short.
                for (std::size_t w = 0; w < r->umd_text.size(); ++w) {
                    const auto& text = r->umd_text[w];
                    if (!text) {
                        f.add("umd" + std::to_string(w + 1), "(too long)");
                    } else if (!text->empty()) {
                        f.add("umd" + std::to_string(w + 1), quoted_utf16(*text));
                    }
                }
            }
            // Only a minimum is set, so a reply with further bytes after the last field is
            // accepted.
            return {0, kAllDataFieldsEnd, "the get-all-data reply's fields end at byte 665"};
        case command::kSetLayout:
            d.command = "Set layout";
            // The data byte is the number of windows, not a layout index; one that matches no
            // layout is shown with a remark.
            f.byte("windows", 0, [](std::uint8_t v) {
                return std::to_string(v) + (layout_of_window_count(v) ? "" : " (no such layout)");
            });
            return {21, 0, "set layout is 21 bytes"};
        case command::kSetWindowSource:
            d.command = "Set window source";
            f.number("source", 0);
            f.number("window", 1);
            return {22, 0, "set window source is 22 bytes"};
        case command::kUmdText: {
            d.command = "UMD text";
            f.number("window", 0);
            // The text starts at data byte 8, so with fewer bytes there is no text to read and the
            // subtraction below would wrap.
            if (data.count >= 8) {
                const std::size_t text_bytes = data.count - 8;
                std::u16string text;
                // Units come low byte first. An odd last byte is paired with a zero high byte, so
                // 41 00 42 still gives "AB".
                for (std::size_t i = 0; i < text_bytes; i += 2) {
                    const std::uint8_t low = data.bytes[8 + i];
                    const std::uint8_t high = i + 1 < text_bytes ? data.bytes[8 + i + 1] : 0;
                    text += static_cast<char16_t>(low | (high << 8));
                }
                f.add("text", quoted_utf16(text));
            } else {
                f.add("text", "?");
            }
            // The pair rule marks a text with half a unit: 3 text bytes make a frame of 31.
            return {0, kUmdTextHead, "a UMD text frame is 28 + 2n bytes", true};
        }
        case command::kUmdDisplay:
            d.command = "UMD display";
            f.switch_state("umd", 0);
            return {21, 0, "UMD display is 21 bytes"};
        case command::kUmdTextColor:
        case command::kUmdBackColor:
        case command::kResolutionTextColor:
        case command::kResolutionBackColor:
            // The four colour commands share one data shape, channel then colour, and differ only
            // in name.
            d.command = code == command::kUmdTextColor          ? "UMD text colour"
                        : code == command::kUmdBackColor        ? "UMD back colour"
                        : code == command::kResolutionTextColor ? "Resolution text colour"
                                                                : "Resolution back colour";
            f.byte("channel", 0, channel_text);
            f.byte("colour", 1, colour_text);
            return {22, 0, "a colour command is 22 bytes"};
        case command::kOutputResolution:
            d.command = "Output resolution";
            // The resolution is taken from data byte 1, and byte 0 is not shown.
            f.byte("resolution", 1, resolution_text);
            return {22, 0, "output resolution is 22 bytes"};
        case command::kResolutionDisplay:
            d.command = "Resolution display";
            f.switch_state("display", 0);
            return {21, 0, "resolution display is 21 bytes"};
        case command::kAudioMeter:
            d.command = "Audio meter";
            f.switch_state("meter", 0);
            return {21, 0, "audio meter is 21 bytes"};
        case command::kAudioSource:
            d.command = "Audio source";
            f.number("channel", 0);
            return {21, 0, "audio source is 21 bytes"};
        case command::kRestoreDefaults:
            d.command = "Restore defaults";
            // The frame has one data byte, which is checked through the length but not listed as a
            // field.
            return {21, 0, "restore defaults is 21 bytes"};
        case command::kWindowBorder:
            d.command = "Window border";
            f.switch_state("border", 0);
            return {21, 0, "window border is 21 bytes"};
        case command::kLock:
            d.command = "Lock";
            f.switch_state("lock", 0);
            return {21, 0, "lock is 21 bytes"};
        case command::kSetIp:
            d.command = "Set IP";
            // Three addresses of four octets each. All 12 bytes are required at once because
            // dotted reads its four without a bound.
            if (data.count >= 12) {
                f.add("ip", dotted(data.bytes));
                f.add("mask", dotted(data.bytes + 4));
                f.add("gateway", dotted(data.bytes + 8));
            } else {
                f.add("ip", "?");
            }
            return {frame::kSetIpLength, 0, "set IP is 32 bytes"};
        default:
            d.command = "Unknown command";
            f.add("code", "0x" + hex2(code));
            // The empty rule returned next adds no length complaint, since nothing is known about
            // this command's size.
            mark(d, kUnknownCommand, "unknown command 0x" + hex2(code));
            return {};
    }
}

// Low byte first: 1D 00 reads as 29. The caller must have made sure that both bytes are there.
std::uint16_t read_le16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Needs both sync bytes, so a first sync byte at the very end is not a head.
bool is_head(const std::uint8_t* bytes, std::size_t count, std::size_t at) {
    return at + 1 < count && bytes[at] == frame::kSync0 && bytes[at + 1] == frame::kSync1;
}

// The next frame head at or after `from` and before `until`, or `until`.
std::size_t next_head(const std::uint8_t* bytes, std::size_t count, std::size_t from,
                      std::size_t until) {
    for (std::size_t i = from; i < until; ++i) {
        if (is_head(bytes, count, i)) {
            return i;
        }
    }
    return until;
}

// Reads "3V1,4,8.", "3All." or "All#."; none for any other text.
bool read_number(std::string_view text, std::size_t& at, int& value) {
    // Takes at most three digits and leaves `at` on the first character not taken. Of "1234" it
    // takes 123, and the 4 left over then fails the caller's test for what follows.
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    // Refuses an empty number and one with a leading zero, so zero itself is refused too. No upper
    // range is checked.
    return at > start && text[start] != '0';
}

// Writes to `d` only once the whole text fits one of the forms, so after a refusal the caller can
// go on with it unchanged. "3V1,4,8." gives input 3 and outputs 1,4,8.
bool decode_routing_text(std::string_view text, Decoded& d) {
    if (text == "All#.") {
        d.command = "One to one text";
        return true;
    }
    std::size_t at = 0;
    int input = 0;
    if (!read_number(text, at, input)) {
        return false;
    }
    if (text.substr(at) == "All.") {
        d.command = "One to all text";
        d.fields.push_back({"input", std::to_string(input)});
        return true;
    }
    if (at >= text.size() || text[at] != 'V') {
        return false;
    }
    ++at;
    std::string outputs;
    while (true) {
        int output = 0;
        // An output must be followed by another character, which also keeps the read of the
        // separator inside the text.
        if (!read_number(text, at, output) || at >= text.size()) {
            return false;
        }
        outputs += (outputs.empty() ? "" : ",") + std::to_string(output);
        const char separator = text[at++];
        if (separator == '.') {
            break;
        }
        if (separator != ',') {
            return false;
        }
    }
    // The period must be the last character; anything after it makes the whole text no routing
    // text.
    if (at != text.size()) {
        return false;
    }
    d.command = "Route text";
    d.fields.push_back({"input", std::to_string(input)});
    d.fields.push_back({"outputs", outputs});
    return true;
}

}  // namespace

// Goes on after each fault and collects marks, so a damaged frame still shows what it holds. Only
// a frame without its command byte stops early.
Decoded decode_frame(const std::uint8_t* bytes, std::size_t count) {
    Decoded d;
    d.framed = true;
    d.command = "Frame";
    if (count <= frame::kCommandAt) {
        mark(d, kTruncated, "truncated: " + std::to_string(count) + " bytes, no command byte");
        return d;
    }
    const std::size_t declared = read_le16(bytes + frame::kLengthAt);
    const std::uint8_t code = bytes[frame::kCommandAt];
    d.code = code;

    bool truncated = false;
    // The declared length is tested for sense first, since comparing it with the bytes that came
    // means nothing when it is below the smallest frame.
    if (declared < frame::kMinLength) {
        mark(d, kWrongLength,
             "wrong length: frame says " + std::to_string(declared) + ", at least 20");
    } else if (count < declared) {
        truncated = true;
        mark(d, kTruncated,
             "truncated: " + std::to_string(count) + " of " + std::to_string(declared) + " bytes");
    } else if (count > declared) {
        mark(d, kWrongLength,
             "wrong length: frame says " + std::to_string(declared) + ", " + std::to_string(count) +
                 " bytes came");
    }
    // The frame's own extent: its declared length where that is believable.
    const std::size_t length =
        declared >= frame::kMinLength && declared <= count ? declared : count;

    // A frame cut short has no checksum or end byte in place, so testing them would only add
    // misleading marks to the truncation.
    if (!truncated && length >= frame::kMinLength) {
        if (bytes[length - 1] != frame::kEnd) {
            mark(d, kBadEnd, "bad end byte: " + hex2(bytes[length - 1]));
        }
        // The last three bytes are the two checksum bytes and the end byte. In a frame of 20 the
        // sum covers bytes 0 to 16, and the checksum is at 17 and 18.
        const std::uint16_t sum = frame_sum(bytes, length - 3);
        const std::uint16_t carried = read_le16(bytes + length - 3);
        if (sum != carried) {
            mark(d, kBadChecksum,
                 "bad checksum: sum " + hex4(sum) + ", frame carries " + hex4(carried));
        }
    }

    DataField data;
    data.bytes = bytes + frame::kDataAt;
    if (truncated) {
        // Without a checksum and end byte to leave out, everything after the command counts as
        // data.
        data.count = count - frame::kDataAt;
    } else if (length >= frame::kMinLength) {
        // A frame of 22 bytes has 2 data bytes. A run shorter than 20 keeps a count of zero.
        data.count = length - frame::kMinLength;
    }
    // Requests and replies of the three asked commands share a code; a request
    // carries no data.
    const std::size_t claimed = declared >= frame::kMinLength ? declared : length;
    // Judged by the declared length where it is believable, so a reply of 29 bytes cut off after
    // 20 is still read as a reply.
    const bool is_request = claimed == frame::kMinLength;
    const LengthRule rule =
        decode_command(d, code, is_request, bytes, truncated ? count : length, data);

    // Added after the command's own fields, so the line leads with what the command says.
    d.fields.push_back(
        {"device", hex2(bytes[frame::kDeviceTypeAt]) + "/" + hex2(bytes[frame::kDeviceNumberAt])});
    d.fields.push_back({"link", std::to_string(bytes[frame::kLinkFlagAt])});

    // If the length is already known to be off, the command's rule would only report the same
    // fault a second time.
    const bool length_marked = (d.marks & (kWrongLength | kTruncated)) != 0;
    if (!length_marked && rule.broken_by(length)) {
        mark(d, kWrongLength, std::string("wrong length: ") + rule.what);
    }
    return d;
}

// Tries a routing text, then any printable ASCII, then plain bytes; the last two are marked as
// unknown commands.
Decoded decode_text(const std::uint8_t* bytes, std::size_t count) {
    Decoded d;
    // No bytes at all count as unprintable and end up as "Bytes" with a count of 0.
    bool printable = count > 0;
    for (std::size_t i = 0; i < count; ++i) {
        printable = printable && bytes[i] >= 0x20 && bytes[i] < 0x7F;
    }
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    if (printable && decode_routing_text(text, d)) {
        return d;
    }
    if (printable) {
        d.command = "Text";
        d.fields.push_back({"text", quoted_bytes(text)});
        mark(d, kUnknownCommand, "unknown command: not a routing text");
        return d;
    }
    d.command = "Bytes";
    d.fields.push_back({"count", std::to_string(count)});
    mark(d, kUnknownCommand, "unknown command: neither a frame nor a text");
    return d;
}

Decoded decode_datagram(const std::uint8_t* bytes, std::size_t count) {
    if (is_head(bytes, count, 0)) {
        return decode_frame(bytes, count);
    }
    return decode_text(bytes, count);
}

// The units follow one another without gaps from byte 0 up to `rest`. The bytes from `rest` on are
// an unfinished piece, to be offered again with what follows; without more to come, `rest` is
// `count`.
Split split_serial(const std::uint8_t* bytes, std::size_t count, bool more_may_come) {
    Split split;
    split.rest = count;
    std::size_t p = 0;
    // Both cuts a unit and moves `p` past it, so each pass of the loop must take at least one byte
    // or return.
    auto take = [&](std::size_t length, bool framed) {
        split.units.push_back({p, length, framed});
        p += length;
    };
    while (p < count) {
        if (!is_head(bytes, count, p)) {
            std::size_t q = next_head(bytes, count, p + 1, count);
            // A lone A5 at the very end may be the first byte of a frame head.
            const bool head_may_follow =
                more_may_come && q == count && bytes[count - 1] == frame::kSync0;
            // The lone byte is held back and what precedes it goes out: 41 42 A5 gives a unit of 2
            // bytes and a `rest` of 2.
            if (head_may_follow) {
                q = count - 1;
            }
            // Nothing is taken when the lone sync byte is all there is, which avoids an empty
            // unit.
            if (q > p) {
                take(q - p, false);
            }
            if (head_may_follow) {
                split.rest = p;
                return split;
            }
            continue;
        }
        if (p + frame::kLengthAt + 2 > count) {
            // Not even the length is in.
            if (more_may_come) {
                split.rest = p;
                return split;
            }
            take(count - p, true);
            continue;
        }
        const std::size_t declared = read_le16(bytes + p + frame::kLengthAt);
        // An impossible length cannot say where the frame ends, so the unit runs to the next head.
        // The search starts after both sync bytes, or it would find this same head.
        if (declared < frame::kMinLength || declared > kLongestFrame) {
            take(next_head(bytes, count, p + 2, count) - p, true);
            continue;
        }
        // The end byte in its place is enough to accept the length, even if the data holds the
        // sync bytes; the checksum is left to decode_frame.
        if (p + declared <= count && bytes[p + declared - 1] == frame::kEnd) {
            take(declared, true);
            continue;
        }
        // The frame may just be incomplete, so it waits whole, even if another head already shows
        // inside it.
        if (p + declared > count && more_may_come) {
            split.rest = p;
            return split;
        }
        // The frame lost bytes or its length is wrong. Cutting at a head inside its extent keeps
        // it from swallowing the next frame: with 29 declared and a head at offset 25, the unit is
        // 25 bytes.
        const std::size_t until = std::min(p + declared, count);
        const std::size_t cut = next_head(bytes, count, p + 2, until);
        take(cut - p, true);
    }
    return split;
}

// Gives a line such as "Route text: input=3 outputs=1,4,8", with each note following in square
// brackets.
std::string meaning_text(const Decoded& d) {
    std::string text = d.command;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        text += (i == 0 ? ": " : " ") + d.fields[i].name + "=" + d.fields[i].value;
    }
    for (const std::string& note : d.mark_notes) {
        text += " [" + note + "]";
    }
    return text;
}

}  // namespace kv::traffic
