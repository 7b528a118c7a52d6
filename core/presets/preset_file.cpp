/*
 * Writes presets and label ties as JSON text, reads them back, and turns a preset's name into a
 * file name. A preset is a backup snapshot's JSON object with two optional members added, so the
 * backup code writes and reads the snapshot part and this code handles only the names and ties.
 * Reading fails as a whole: one bad member gives a message and no preset. The read helpers return
 * a problem text, and an empty optional from them means the member was fine or absent.
 */
#include "presets/preset_file.h"

#include <nlohmann/json.hpp>

#include "backup/snapshot_file.h"
#include "protocol/multiview_record.h"

namespace kv::presets {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNames = "input_names";
constexpr const char* kTies = "label_ties";

// The target must hold a device, since it is dereferenced unchecked; ties_json tests that before
// calling.
Json target_json(const DeviceTarget& target) {
    Json j = Json::object();
    j["link"] = target.link == LinkKind::Serial ? "serial" : "network";
    j["address"] = std::string(target.device->address_text());
    j["type"] = target.device->device_type;
    j["number"] = target.device->device_number;
    return j;
}

bool small_number(const Json& j, const char* name, int high, int& out) {
    if (!j.contains(name) || !j[name].is_number_integer()) {
        return false;
    }
    // Read wide and range-checked before narrowing, so 256 is refused instead of wrapping to 0 in
    // a later cast to a byte.
    const auto v = j[name].get<long long>();
    if (v < 0 || v > high) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

std::optional<DeviceTarget> target_of(const Json& j) {
    if (!j.is_object() || !j.contains("link") || !j["link"].is_string() || !j.contains("address") ||
        !j["address"].is_string()) {
        return std::nullopt;
    }
    const std::string link = j["link"].get<std::string>();
    const std::string address = j["address"].get<std::string>();
    int type = 0;
    int number = 0;
    // Both numbers are limited to 255 here, which is what lets the casts below keep their values.
    if ((link != "serial" && link != "network") || address.size() > 15 ||
        !small_number(j, "type", 255, type) || !small_number(j, "number", 255, number)) {
        return std::nullopt;
    }
    DeviceRecord record;
    record.set_address_text(address);
    record.device_type = static_cast<std::uint8_t>(type);
    record.device_number = static_cast<std::uint8_t>(number);
    return DeviceTarget{record, link == "serial" ? LinkKind::Serial : LinkKind::Network};
}

std::optional<std::string> read_names(const Json& j, std::optional<InputNames>& out) {
    if (!j.contains(kNames)) {
        return std::nullopt;
    }
    const Json& list = j[kNames];
    InputNames names;
    // The list must match the array's length exactly; a shorter or longer one is refused, not
    // padded or cut.
    if (!list.is_array() || list.size() != names.size()) {
        return std::string("\"input_names\" must list 8 texts");
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!list[k].is_string()) {
            return std::string("\"input_names\" must list 8 texts");
        }
        names[k] = list[k].get<std::string>();
    }
    // Assigned only after every entry proved to be a text, so a failure halfway leaves out
    // untouched.
    out = std::move(names);
    return std::nullopt;
}

constexpr const char* kBadTies =
    "\"label_ties\" must hold a switcher address, a multiviewer and a "
    "list of windows 1..16 and outputs 1..8";

std::optional<LabelTies> ties_of(const Json& t) {
    if (!t.is_object() || !t.contains("switcher") || !t["switcher"].is_string() ||
        !t.contains("ties") || !t["ties"].is_array()) {
        return std::nullopt;
    }
    LabelTies ties;
    ties.switcher_address = t["switcher"].get<std::string>();
    // A missing member and a null both mean no multiviewer was chosen. Anything else must be a
    // complete target, or the whole object is refused.
    if (t.contains("multiviewer") && !t["multiviewer"].is_null()) {
        const auto target = target_of(t["multiviewer"]);
        if (!target) {
            return std::nullopt;
        }
        ties.multiviewer = *target;
    }
    for (const Json& entry : t["ties"]) {
        int window = 0;
        int output = 0;
        // The limit of 255 only protects the byte casts below; valid_tie decides which windows and
        // outputs are acceptable. Window 300 fails here, while window 200 gets as far as
        // valid_tie.
        if (!entry.is_object() || !small_number(entry, "window", 255, window) ||
            !small_number(entry, "output", 255, output)) {
            return std::nullopt;
        }
        const LabelTie tie{static_cast<std::uint8_t>(window), static_cast<std::uint8_t>(output)};
        if (!valid_tie(tie)) {
            return std::nullopt;
        }
        ties.ties.push_back(tie);
    }
    return ties;
}

Json ties_json(const LabelTies& ties) {
    Json j = Json::object();
    j["switcher"] = ties.switcher_address;
    // Without a device a null is written, which ties_of accepts again, so such ties survive a save
    // and load.
    j["multiviewer"] = ties.multiviewer.device ? target_json(ties.multiviewer) : Json();
    Json list = Json::array();
    for (const LabelTie& tie : ties.ties) {
        list.push_back(Json{{"window", tie.window}, {"output", tie.output}});
    }
    j["ties"] = list;
    return j;
}

std::optional<std::string> read_ties(const Json& j, std::optional<LabelTies>& out) {
    if (!j.contains(kTies)) {
        return std::nullopt;
    }
    out = ties_of(j[kTies]);
    if (!out) {
        return std::string(kBadTies);
    }
    return std::nullopt;
}

// The replace handler swaps invalid UTF-8 for the replacement character. The library's default
// would throw, and a name with stray bytes could then not be saved.
std::string dumped(const Json& j) {
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string preset_json(const Preset& preset) {
    const auto* routes = std::get_if<backup::MatrixSnapshot>(&preset.snapshot);
    const std::string backup_text =
        routes != nullptr
            ? backup::matrix_snapshot_json(*routes)
            : backup::multiview_snapshot_json(std::get<backup::MultiviewSnapshot>(preset.snapshot));
    // The backup text is parsed again so the extra members can join the same object. The ordered
    // JSON type keeps the snapshot's members first and in their order.
    Json j = Json::parse(backup_text);
    if (preset.names) {
        Json names = Json::array();
        for (const std::string& name : *preset.names) {
            names.push_back(name);
        }
        j[kNames] = names;
    }
    if (preset.ties) {
        j[kTies] = ties_json(*preset.ties);
    }
    return dumped(j);
}

std::string label_ties_json(const LabelTies& ties) {
    return dumped(ties_json(ties));
}

std::optional<LabelTies> parse_label_ties(std::string_view text, std::string* problem) {
    // With exceptions turned off, malformed text yields a discarded value, which is tested before
    // ties_of looks at it.
    const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    auto ties = j.is_discarded() ? std::nullopt : ties_of(j);
    if (!ties && problem != nullptr) {
        *problem = kBadTies;
    }
    return ties;
}

LoadedPreset parse_preset(std::string_view text) {
    Preset preset;
    const auto as_matrix = backup::parse_matrix_snapshot(text);
    if (as_matrix.snapshot) {
        preset.snapshot = *as_matrix.snapshot;
    } else if (as_matrix.problem != backup::FileProblem::WrongKind) {
        // Only WrongKind lets the multiviewer reader try. A matrix file with another problem
        // reports its own message, not a misleading one about the other kind.
        return {std::nullopt, as_matrix.message};
    } else {
        const auto as_multiview = backup::parse_multiview_snapshot(text);
        if (!as_multiview.snapshot) {
            return {std::nullopt, as_multiview.message};
        }
        preset.snapshot = *as_multiview.snapshot;
    }
    // The backup reader took the text, so it is a JSON object.
    const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    // An absent member leaves its optional empty and is no error, so a plain backup file also
    // loads as a preset.
    if (auto problem = read_names(j, preset.names)) {
        return {std::nullopt, *problem};
    }
    if (auto problem = read_ties(j, preset.ties)) {
        return {std::nullopt, *problem};
    }
    return {std::move(preset), {}};
}

namespace {

// Windows opens the device, not a file, for these names, with any extension and
// with spaces before it: CON, PRN, AUX, NUL, COM and LPT with a digit 0..9 or a
// superscript 1..3.
bool is_device_name(std::string_view name) {
    // Cuts at the first dot, not the last: "nul.tar.json" is judged by "nul".
    std::string_view base = name.substr(0, name.find('.'));
    // Spaces before the extension do not count either, so "nul .txt" also comes down to "nul".
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    std::string upper;
    // Only ASCII letters are raised, independent of the locale, so the bytes of other UTF-8
    // characters pass unchanged.
    for (const char c : base) {
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
        return true;
    }
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const std::string_view number = std::string_view(upper).substr(3);
    // Exactly one digit may follow: "COM1" is a device, "COM10" is an ordinary name.
    const bool digit = number.size() == 1 && number[0] >= '0' && number[0] <= '9';
    const bool superscript = number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
    return digit || superscript;
}

}  // namespace

// Gives the file name for a preset, or none when the name cannot be used. The limit of 64 counts
// bytes, so accented letters in UTF-8 use it up faster. Refusing a leading dot also rules out "."
// and "..".
std::optional<std::string> preset_file_name(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == ' ' ||
        name.back() == ' ' || is_device_name(name)) {
        return std::nullopt;
    }
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
            c == '"' || c == '<' || c == '>' || c == '|') {
            return std::nullopt;
        }
    }
    // The extension is added whatever the name ends in: "show.json" becomes "show.json.json".
    return std::string(name) + ".json";
}

}  // namespace kv::presets
