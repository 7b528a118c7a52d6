/*
 * Reads and writes device state as key = value text. parse_state works in passes: it splits the
 * text into numbered lines, settles whether the state is a matrix or a multiviewer, then hands
 * each line to an Applier, which writes into a copy. The caller's state is replaced only after the
 * last line is accepted, so a failed parse leaves it as it was. format_state writes the keys back
 * out, and a key added on one side needs its counterpart on the other.
 */
#include "sim/state_file.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "protocol/ipv4_text.h"
#include "sim/text.h"

namespace kv::sim {
namespace {

// One key = value line, blanks already trimmed. The number counts blank and comment lines too, so
// errors match what an editor shows.
struct Line {
    int number = 0;
    std::string key;
    std::string value;
};

// Carriage returns go too, because parse_state cuts lines at the line feed alone and a CRLF file
// leaves one at each line's end.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Accepts a number only when from_chars consumes the whole of it, so "12x" fails, and so does
// "-1", as the target is unsigned. A bare "0x" is too short for the hex branch and fails as
// decimal at the x. A value too large for unsigned sets ec; one merely above max fails the last
// test.
std::optional<unsigned> parse_number(std::string_view s, unsigned max) {
    s = trim(s);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

// One bad word refuses the whole list, while an empty string gives an empty list, not a failure.
// Callers must check the count themselves.
std::optional<std::vector<std::uint8_t>> parse_byte_list(std::string_view s) {
    std::vector<std::uint8_t> out;
    std::istringstream in{std::string(s)};
    std::string word;
    while (in >> word) {
        const auto v = parse_number(word, 255);
        if (!v)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(*v));
    }
    return out;
}

// Applies one line at a time to the device it is given. A refused line leaves its message in
// error, but fields set by earlier lines stay changed, which is why parse_state passes a copy. A
// repeated key overwrites the earlier value.
class Applier {
public:
    std::string error;

    // matrix and multiviewer try their own keys first and fall through to here, so a key unknown
    // here is an error for that kind. A multiviewer key in a matrix file ends up in the last line.
    bool common(const Line& l, std::uint8_t& type, std::uint8_t& number, Bytes& name,
                IpSettings& ip) {
        if (l.key == "device")
            return true;  // read before
        if (l.key == "type")
            return byte(l, type);
        if (l.key == "number")
            return byte(l, number);
        if (l.key == "name") {
            name.assign(l.value.begin(), l.value.end());
            return true;
        }
        if (l.key == "name_hex") {
            const auto bytes = parse_hex(l.value);
            if (!bytes)
                return fail(l, "name_hex wants hex byte pairs");
            name = *bytes;
            return true;
        }
        if (l.key == "ip")
            return address(l, ip, 0);
        if (l.key == "mask")
            return address(l, ip, 4);
        if (l.key == "gateway")
            return address(l, ip, 8);
        return fail(l, "unknown key \"" + printable(l.key) + "\"");
    }

    bool matrix(const Line& l, MatrixDevice& m) {
        if (l.key == "route") {
            const auto list = parse_byte_list(l.value);
            // The count must match before std::copy runs, since the copy does not check the room
            // in routes.
            if (!list || list->size() != m.routes.size()) {
                return fail(l, "route wants 8 input numbers");
            }
            std::copy(list->begin(), list->end(), m.routes.begin());
            return true;
        }
        return common(l, m.type, m.number, m.name, m.ip_settings);
    }

    bool multiviewer(const Line& l, MultiviewerDevice& d) {
        if (l.key == "window_count")
            return byte(l, d.window_count);
        if (l.key == "resolution_code")
            return byte(l, d.resolution_code);
        if (l.key == "umd_enable")
            return byte(l, d.umd_enable);
        if (l.key == "audio_meter_enable")
            return byte(l, d.audio_meter_enable);
        if (l.key == "audio_source")
            return byte(l, d.audio_source);
        if (l.key == "resolution_enable")
            return byte(l, d.resolution_enable);
        if (l.key == "border_enable")
            return byte(l, d.border_enable);
        if (l.key == "lock")
            return byte(l, d.lock);
        if (l.key == "window_source")
            return windows(l, d.window_source, false);
        if (l.key == "umd_text_color")
            return windows(l, d.umd_text_color, true);
        if (l.key == "umd_back_color")
            return windows(l, d.umd_back_color, true);
        if (l.key == "resolution_text_color")
            return windows(l, d.resolution_text_color, true);
        if (l.key == "resolution_back_color")
            return windows(l, d.resolution_back_color, true);
        if (l.key.rfind("umd.", 0) == 0) {
            // Windows count from 1 in the file and from 0 in umd_text: umd.3 lands in element 2.
            // Zero is refused because k - 1 would wrap round; a bare "umd." already fails in
            // parse_number.
            const auto k = parse_number(std::string_view(l.key).substr(4), kWindows);
            if (!k || *k == 0)
                return fail(l, "UMD texts are umd.1 .. umd.16");
            const auto text = utf8_to_utf16(l.value);
            if (!text)
                return fail(l, "the UMD text is not UTF-8");
            // The limit counts UTF-16 units, so a character beyond U+FFFF takes two of them.
            if (text->size() > kUmdUnits)
                return fail(l, "a UMD text holds at most 16 characters");
            d.umd_text[*k - 1] = *text;
            return true;
        }
        return common(l, d.type, d.number, d.name, d.ip_settings);
    }

private:
    // Returns false so that callers can report and leave in one statement.
    bool fail(const Line& l, const std::string& text) {
        error = "line " + std::to_string(l.number) + ": " + text;
        return false;
    }
    // Checks the range of a byte and nothing more: resolution_code = 200 is accepted. On failure
    // out keeps its value.
    bool byte(const Line& l, std::uint8_t& out) {
        const auto v = parse_number(l.value, 255);
        if (!v)
            return fail(l, l.key + " wants a number 0..255");
        out = static_cast<std::uint8_t>(*v);
        return true;
    }
    bool address(const Line& l, IpSettings& ip, std::size_t at) {
        const auto octets = parse_ipv4_strict(l.value);
        if (!octets)
            return fail(l, l.key + " wants an IPv4 address");
        std::copy(octets->begin(), octets->end(), ip.begin() + at);
        return true;
    }
    // With one_for_all a single number fills all windows: umd_text_color = 7 stores 7 in each.
    // Without it, as for window_source, a single number is an error.
    bool windows(const Line& l, WindowBytes& out, bool one_for_all) {
        const auto list = parse_byte_list(l.value);
        if (list && list->size() == kWindows) {
            std::copy(list->begin(), list->end(), out.begin());
            return true;
        }
        if (list && one_for_all && list->size() == 1) {
            out.fill(list->front());
            return true;
        }
        return fail(l, l.key + (one_for_all ? " wants 1 or 16 numbers" : " wants 16 numbers"));
    }
};

std::string join(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        // to_string promotes the byte to int, so it comes out as digits and not as a character.
        out += std::to_string(bytes[i]);
    }
    return out;
}

std::string dotted(const IpSettings& ip, std::size_t at) {
    return std::to_string(ip[at]) + "." + std::to_string(ip[at + 1]) + "." +
           std::to_string(ip[at + 2]) + "." + std::to_string(ip[at + 3]);
}

template <typename D>
void format_common(std::ostringstream& out, const char* kind, const D& d) {
    char type[8];
    std::snprintf(type, sizeof type, "0x%02X", d.type);
    out << "device = " << kind << "\n";
    out << "type = " << type << "\n";
    // The cast matters: a stream prints a bare uint8_t as a character.
    out << "number = " << unsigned(d.number) << "\n";
    // A name is written as text only when it reads back the same.
    const bool plain = !d.name.empty() && d.name.front() != ' ' && d.name.back() != ' ' &&
                       printable(d.name) == std::string(d.name.begin(), d.name.end());
    // Reading trims blanks at the ends, and printable alters control bytes, backslashes and bytes
    // from 0x7F up, so such names go out as hex: the three bytes A, backslash, B become 41 5C 42.
    // An empty name gives an empty name_hex, which reads back as no bytes.
    if (plain) {
        out << "name = " << std::string(d.name.begin(), d.name.end()) << "\n";
    } else {
        out << "name_hex = " << hex_text(d.name) << "\n";
    }
    out << "ip = " << dotted(d.ip_settings, 0) << "\n";
    out << "mask = " << dotted(d.ip_settings, 4) << "\n";
    out << "gateway = " << dotted(d.ip_settings, 8) << "\n";
}

}  // namespace

// Errors come pass by pass: a line without '=' is reported before a bad value further up.
bool parse_state(std::string_view text, DeviceState& state, std::string& error) {
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // After a final line feed substr starts at the very end and gives an empty view, so the
        // loop stops without counting an extra line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Only the first '=' splits, so a value may contain more of them. Nothing after it makes
        // an empty value, which for a UMD text clears it.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            error = "line " + std::to_string(number) + ": expected \"key = value\"";
            return false;
        }
        lines.push_back({number, std::string(trim(line.substr(0, eq))),
                         std::string(trim(line.substr(eq + 1)))});
    }
    // The kind first: it decides which keys are allowed and what the defaults are.
    bool multiviewer = std::holds_alternative<MultiviewerDevice>(state);
    bool named = false;
    for (const Line& l : lines) {
        if (l.key == "device") {
            if (l.value != "matrix" && l.value != "multiviewer") {
                error = "line " + std::to_string(l.number) + ": device is matrix or multiviewer";
                return false;
            }
            // With several device lines the last one decides.
            multiviewer = l.value == "multiviewer";
            named = true;
        }
    }
    for (const Line& l : lines) {
        // type decides only when no device line did. Other types leave the kind that state came in
        // with. An unreadable one gives nullopt, which equals none of these codes, and is reported
        // when the Applier reaches it.
        if (!named && l.key == "type") {
            const auto t = parse_number(l.value, 255);
            if (t == 0xA1u)
                multiviewer = true;
            if (t == 0x81u || t == 0x82u)
                multiviewer = false;
        }
    }
    // Values carry over only when the kinds agree. A change of kind starts from the new kind's
    // defaults and drops even the shared fields, such as name and addresses.
    DeviceState result = state;
    if (multiviewer && !std::holds_alternative<MultiviewerDevice>(result)) {
        result = MultiviewerDevice{};
    } else if (!multiviewer && !std::holds_alternative<MatrixDevice>(result)) {
        result = MatrixDevice{};
    }
    Applier applier;
    for (const Line& l : lines) {
        const bool ok = multiviewer ? applier.multiviewer(l, std::get<MultiviewerDevice>(result))
                                    : applier.matrix(l, std::get<MatrixDevice>(result));
        if (!ok) {
            error = applier.error;
            return false;
        }
    }
    state = std::move(result);
    return true;
}

bool load_state_file(const std::string& path, DeviceState& state, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file sets failbit on this string stream only; str() is then empty, so the load
    // succeeds and state keeps its values.
    text << in.rdbuf();
    if (!parse_state(text.str(), state, error)) {
        // The message already names the line, so the caller gets "path: line N: ...".
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string format_state(const DeviceState& state) {
    std::ostringstream out;
    if (const auto* m = std::get_if<MatrixDevice>(&state)) {
        format_common(out, "matrix", *m);
        out << "route = " << join(m->routes.data(), m->routes.size()) << "\n";
        return out.str();
    }
    // std::get throws if the state is neither kind, so a further kind needs a branch of its own
    // above.
    const auto& d = std::get<MultiviewerDevice>(state);
    format_common(out, "multiviewer", d);
    out << "window_count = " << unsigned(d.window_count) << "\n";
    out << "resolution_code = " << unsigned(d.resolution_code) << "\n";
    out << "umd_enable = " << unsigned(d.umd_enable) << "\n";
    out << "audio_meter_enable = " << unsigned(d.audio_meter_enable) << "\n";
    out << "audio_source = " << unsigned(d.audio_source) << "\n";
    out << "resolution_enable = " << unsigned(d.resolution_enable) << "\n";
    out << "border_enable = " << unsigned(d.border_enable) << "\n";
    out << "lock = " << unsigned(d.lock) << "\n";
    out << "window_source = " << join(d.window_source.data(), kWindows) << "\n";
    out << "umd_text_color = " << join(d.umd_text_color.data(), kWindows) << "\n";
    out << "umd_back_color = " << join(d.umd_back_color.data(), kWindows) << "\n";
    out << "resolution_text_color = " << join(d.resolution_text_color.data(), kWindows) << "\n";
    out << "resolution_back_color = " << join(d.resolution_back_color.data(), kWindows) << "\n";
    for (std::size_t k = 0; k < kWindows; ++k) {
        // Numbered from 1 as the parser expects. Empty texts are written too, so reading the file
        // over a state that has texts clears them.
        out << "umd." << k + 1 << " = " << utf16_to_utf8(d.umd_text[k]) << "\n";
    }
    return out.str();
}

}  // namespace kv::sim
