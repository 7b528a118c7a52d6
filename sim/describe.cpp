/*
 * Puts a request into one line of words for the command log. describe_request branches on the
 * request's kind: a frame is read at its fixed offsets, a routing text is split into input and
 * outputs, and junk gets only its size. Nothing here keeps state or asks a device, so the words
 * tell what was requested, even where the device then refuses it. Payload reads depend on the data
 * count n, which is tested before the bytes are indexed.
 */
#include "sim/describe.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "protocol/commands.h"
#include "sim/text.h"
#include "sim/wire_frame.h"
#include "support/printf_format.h"

namespace kv::sim {
namespace {

// The code is unsigned, so the one test against 16 covers every value outside the table.
const char* colour_name(unsigned code) {
    static const char* names[16] = {"Black",     "Blue",        "Red",       "Magenta",
                                    "Green",     "Cyan",        "Yellow",    "White",
                                    "Gray",      "VioletRed",   "LightBlue", "LightGreen",
                                    "LightCyan", "LightYellow", "Trans",     "HalfTrans"};
    return code < 16 ? names[code] : "unknown colour";
}

const char* resolution_name(unsigned code) {
    switch (code) {
        case 7:
            return "1080p60";
        case 11:
            return "1080p50";
        case 9:
            return "1080i60";
        case 1:
            return "1080i50";
        case 3:
            return "1080p30";
        case 13:
            return "1080p25";
        case 5:
            return "1080p24";
        case 14:
            return "720p60";
        case 6:
            return "720p50";
        default:
            return "unknown code";
    }
}

const char* on_off(unsigned value) {
    return value == 0 ? "off" : "on";
}

std::string format(const char* fmt, ...) KV_PRINTF_FORMAT(1, 2);
std::string format(const char* fmt, ...) {
    // vsnprintf cuts the result to 255 characters and a terminator. Text of free length, such as a
    // window label, is therefore joined with + by the callers instead of passing through here.
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

std::string channel_text(unsigned channel) {
    return channel == 0 ? std::string("all windows") : format("window %u", channel);
}

// Goes by the shape of the text and checks no range: "9All." reads as input 9 to all outputs,
// although apply_routing_text refuses it. A text of another shape comes back quoted, with no
// explanation.
std::string describe_text(const Bytes& bytes) {
    const std::string_view t(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out = "route text \"" + printable(t) + "\"";
    if (t == "All#.") {
        return out + ": one to one";
    }
    std::size_t i = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
    }
    const std::string input(t.substr(0, i));
    const std::string_view rest = t.substr(i);
    if (input.empty()) {
        return out;
    }
    if (rest == "All.") {
        return out + ": input " + input + " to all outputs";
    }
    // The size test comes first because front() and back() need a non-empty view. For "3V1,4,8."
    // rest is "V1,4,8."; dropping the first and last characters leaves "1,4,8", which the loop
    // spreads to "1, 4, 8".
    if (rest.size() >= 2 && rest.front() == 'V' && rest.back() == '.') {
        std::string outputs(rest.substr(1, rest.size() - 2));
        std::string listed;
        for (char c : outputs) {
            listed += c;
            if (c == ',')
                listed += ' ';
        }
        return out + ": input " + input + " to outputs " + printable(listed);
    }
    return out;
}

// Needs more than kCommandAt bytes, which describe_request checks before the call. The checksum is
// not tested, so a frame that a device rejects still gets its words.
std::string describe_frame(const Bytes& f) {
    const unsigned command = f[wire::kCommandAt];
    // A frame shorter than the bare length counts as 0 data bytes; the unsigned subtraction would
    // otherwise wrap to a huge count and let the cases below read past the end.
    const std::size_t n = f.size() >= wire::kBareLength ? f.size() - wire::kBareLength : 0;
    const std::uint8_t* d = f.data() + wire::kDataAt;
    const std::string code = format("0x%02X ", command);
    // Words a frame whose payload is too short, for instance "0x34 set window source: 1 data
    // bytes, 2 needed".
    auto need = [&](std::size_t count, const char* what) -> std::string {
        return code + what + format(": %zu data bytes, %zu needed", n, count);
    };
    // The local variable does not hide the namespace of the same name, because lookup before ::
    // ignores variables.
    switch (command) {
        case command::kDiscovery:
            return code + "discovery";
        case command::kRouteReadBack:
            return code + "route read-back";
        case command::kGetAllData:
            return code + "get all data";
        case command::kSetLayout:
            if (n < 1)
                return need(1, "set layout");
            return code + format("set layout: %u windows", d[0]);
        case command::kSetWindowSource:
            if (n < 2)
                return need(2, "set window source");
            return code + format("set window source: source %u, window %u", d[0], d[1]);
        case command::kUmdText: {
            if (n < 8)
                return need(8, "UMD text");
            std::u16string text;
            // Code units start after the eight leading bytes, low byte first. An odd last byte is
            // dropped: with n = 13 the loop takes bytes 8 to 11 as two units and leaves byte 12.
            for (std::size_t i = 8; i + 1 < n; i += 2) {
                text.push_back(static_cast<char16_t>(d[i] | (d[i + 1] << 8)));
            }
            return code + format("UMD text: window %u, ", d[0]) + "\"" +
                   printable(utf16_to_utf8(text)) + "\"";
        }
        case command::kUmdDisplay:
            if (n < 1)
                return need(1, "UMD display");
            return code + "UMD display: " + on_off(d[0]);
        case command::kUmdTextColor:
        case command::kUmdBackColor:
        case command::kResolutionTextColor:
        case command::kResolutionBackColor: {
            // Chosen before the length test so that the message about a short frame and the full
            // description use the same words.
            const char* what = command == command::kUmdTextColor   ? "UMD text colour"
                               : command == command::kUmdBackColor ? "UMD background colour"
                               : command == command::kResolutionTextColor
                                   ? "resolution text colour"
                                   : "resolution background colour";
            if (n < 2)
                return need(2, what);
            return code + what + ": " + channel_text(d[0]) +
                   format(", colour %u (%s)", d[1], colour_name(d[1]));
        }
        case command::kOutputResolution:
            if (n < 2)
                return need(2, "output resolution");
            // The code is the second data byte, the one apply_set_command stores; the first is not
            // shown.
            return code + format("output resolution: code %u (%s)", d[1], resolution_name(d[1]));
        case command::kResolutionDisplay:
            if (n < 1)
                return need(1, "resolution display");
            return code + "resolution display: " + on_off(d[0]);
        case command::kAudioMeter:
            if (n < 1)
                return need(1, "audio meter");
            return code + "audio meter: " + on_off(d[0]);
        case command::kAudioSource:
            if (n < 1)
                return need(1, "audio source");
            return code + format("audio source: channel %u", d[0]);
        case command::kRestoreDefaults:
            return code + "restore defaults";
        case command::kWindowBorder:
            if (n < 1)
                return need(1, "window border");
            return code + "window border: " + on_off(d[0]);
        case command::kLock:
            if (n < 1)
                return need(1, "lock");
            return code + "lock: " + on_off(d[0]);
        case command::kSetIp:
            if (n < 12)
                return need(12, "set IP");
            return code + format(
                              "set IP: address %u.%u.%u.%u, mask %u.%u.%u.%u, "
                              "gateway %u.%u.%u.%u",
                              d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10],
                              d[11]);
        default:
            return code + "unknown command";
    }
}

}  // namespace

std::string describe_request(const Request& request) {
    switch (request.kind) {
        case RequestKind::frame:
            // Keeps describe_frame from reading a command byte that is not there.
            if (request.bytes.size() <= wire::kCommandAt) {
                return format("short frame (%zu bytes)", request.bytes.size());
            }
            return describe_frame(request.bytes);
        case RequestKind::text:
            return describe_text(request.bytes);
        case RequestKind::junk:
            break;
    }
    return format("junk (%zu bytes)", request.bytes.size());
}

std::string describe_header(const Request& request) {
    // This one size test stands for all three reads below, which relies on the type and number
    // lying before the link byte.
    if (request.kind != RequestKind::frame || request.bytes.size() <= wire::kLinkAt) {
        return {};
    }
    const Bytes& f = request.bytes;
    return format("to 0x%02X/0x%02X link %u", f[wire::kTypeAt], f[wire::kNumberAt],
                  f[wire::kLinkAt]);
}

}  // namespace kv::sim
