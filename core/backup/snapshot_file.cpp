/*
 * Turns snapshots into JSON text and back, and moves such text to and from disk. Loading reads the
 * file with a size limit, checks that it is JSON of the wanted kind and version, and then takes
 * the fields one by one into a snapshot. The first problem found ends the work and comes back as a
 * kind plus a message, with no snapshot. Numbered lists, such as routes and windows, may stand in
 * any order in the file but must be complete. Saving goes through a temporary file that replaces
 * the target only after it was written in full.
 */
#include "backup/snapshot_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "backup/field_text.h"
#include "protocol/umd_label.h"
#include "support/bounded_read.h"
#include "support/file_path.h"
#include "support/utf8.h"

namespace kv::backup {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// ---- Writing ---------------------------------------------------------------------

OrderedJson colour_value(std::uint8_t code) {
    // A code outside the colour table has no name to look up, so its bare number is written
    // instead.
    if (code < mv::kColours) {
        return colour_text(code);
    }
    return code;
}

OrderedJson resolution_value(std::uint8_t index) {
    if (index < mv::kResolutions) {
        return resolution_text(index);
    }
    return index;
}

OrderedJson header(const char* kind) {
    // The ordered JSON type keeps the order of insertion, so the kind and version stand at the top
    // of the file.
    OrderedJson j;
    j["kind"] = kind;
    j["version"] = kFormatVersion;
    return j;
}

std::string dump(const OrderedJson& j) {
    // Indents by two spaces and leaves non-ASCII characters as they are. The replace handler puts
    // a substitute character in place of invalid UTF-8, where the default handler would throw.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// ---- Reading ---------------------------------------------------------------------

// What went wrong while reading one field; the first problem ends the reading.
struct Problem {
    FileProblem kind = FileProblem::None;
    std::string message;
};

// Reads named fields of one JSON object and keeps the first problem. After a failure every later
// read gives an empty result without touching the message, so a caller can read a whole run of
// fields and test failed() once before using them. It holds a reference to the object, which must
// outlive it.
class Reader {
public:
    explicit Reader(const Json& object, std::string where = "")
        : object_(object), where_(std::move(where)) {}

    // Gives a pointer into the document, or null when the field is missing or an earlier read
    // failed. A field that is present with the JSON value null still gives a valid pointer, so
    // each caller has to check the type.
    const Json* field(const char* name) {
        if (failed()) {
            return nullptr;
        }
        const auto it = object_.find(name);
        if (it == object_.end()) {
            fail(std::string("the field \"") + name + "\" is missing");
            return nullptr;
        }
        return &*it;
    }

    std::optional<long long> integer(const char* name, long long low, long long high) {
        const Json* j = field(name);
        if (j == nullptr) {
            return std::nullopt;
        }
        // Accepts signed and unsigned integers but not floating-point numbers: 3 passes, 3.0 is
        // refused.
        if (!j->is_number_integer()) {
            fail(std::string("\"") + name + "\" must be a whole number, not " + j->dump());
            return std::nullopt;
        }
        // A huge unsigned number must not wrap into range.
        const long long value = j->is_number_unsigned() && j->get<unsigned long long>() >
                                                               static_cast<unsigned long long>(high)
                                    ? high + 1
                                    : j->get<long long>();
        // With `high` at 8, the number 18446744073709551615 has become 9 by now and is refused; a
        // plain conversion would have made it -1. The message prints the JSON value, so the user
        // sees the number as it stands in the file. `high` must be below the largest long long for
        // the + 1 to work.
        if (value < low || value > high) {
            fail(std::string("\"") + name + "\" " + j->dump() + " is out of range (" +
                 std::to_string(low) + ".." + std::to_string(high) + ")");
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::uint8_t> byte(const char* name, int low, int high) {
        const auto value = integer(name, low, high);
        // The narrowing loses nothing as long as the caller's bounds lie within 0..255.
        return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value))
                     : std::nullopt;
    }

    std::optional<std::uint8_t> on_off(const char* name) {
        const Json* j = field(name);
        if (j == nullptr) {
            return std::nullopt;
        }
        // Only JSON true and false are taken; the numbers 0 and 1 are refused, although the
        // snapshot stores the switch as one of them.
        if (!j->is_boolean()) {
            fail(std::string("\"") + name + "\" must be true or false, not " + j->dump());
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(j->get<bool>() ? 1 : 0);
    }

    std::optional<std::uint8_t> colour(const char* name) {
        const Json* j = field(name);
        if (j == nullptr) {
            return std::nullopt;
        }
        // Stays empty unless the name or the number is recognised, so one failure branch covers
        // unknown names, numbers out of range and wrong types.
        std::optional<std::uint8_t> code;
        if (j->is_string()) {
            code = colour_of_text(j->get<std::string>());
        } else if (j->is_number_integer() && j->get<long long>() >= 0 &&
                   j->get<long long>() < mv::kColours) {
            code = static_cast<std::uint8_t>(j->get<long long>());
        }
        if (!code) {
            fail(std::string("\"") + name + "\" " + j->dump() + " is not a colour (" +
                 colour_names() + ", or 0..15)");
        }
        return code;
    }

    // A value the file itself marks as one no table holds (`<name>_known`
    // false) is the unit's own, never one to send.
    bool marked_unknown(const char* name, const Json& value) {
        const auto it = object_.find(std::string(name) + "_known");
        // A missing mark or an explicit true lets the value through. Anything else under that
        // name, even a text or null, counts as unknown and makes the reading fail.
        if (failed() || it == object_.end() || *it == Json(true)) {
            return false;
        }
        fail(std::string("\"") + name + "\" " + value.dump() +
             " is what the unit reported, not a value this program can send (\"" + name +
             "_known\" is " + it->dump() + ")");
        return true;
    }

    std::optional<std::uint8_t> resolution(const char* name) {
        const Json* j = field(name);
        // The mark is tested before the value, so a resolution the unit reported but no table
        // holds gets the message that explains this and not the one about a wrong name.
        if (j == nullptr || marked_unknown(name, *j)) {
            return std::nullopt;
        }
        const auto index =
            j->is_string() ? resolution_of_text(j->get<std::string>()) : std::nullopt;
        if (!index) {
            fail(std::string("\"") + name + "\" " + j->dump() + " is not a resolution (" +
                 resolution_names() + ")");
        }
        return index;
    }

    std::optional<std::uint8_t> layout(const char* name) {
        const Json* j = field(name);
        if (j == nullptr || marked_unknown(name, *j)) {
            return std::nullopt;
        }
        // The file holds the number of windows, while the snapshot keeps the layout's index; the
        // conversion happens here. A count that belongs to no layout gives an empty result.
        const auto index =
            j->is_number_integer() ? layout_of_windows(j->get<long long>()) : std::nullopt;
        if (!index) {
            fail(std::string("\"") + name + "\" " + j->dump() +
                 " is not a layout's window count (" + layout_window_counts() + ")");
        }
        return index;
    }

    std::optional<std::u16string> umd_text(const char* name) {
        const Json* j = field(name);
        if (j == nullptr) {
            return std::nullopt;
        }
        // This is the form multiview_snapshot_json writes for a slot without text. Null without a
        // length beside it falls through to the type check below. The contains test also matters
        // for the lookup in the message, because [] on a const object needs the key to exist.
        if (j->is_null() && object_.contains(std::string(name) + "_length")) {
            fail(std::string("\"") + name + "\" is null: the unit reported no text (its slot " +
                 "length was " + object_[std::string(name) + "_length"].dump() + ")");
            return std::nullopt;
        }
        if (!j->is_string()) {
            fail(std::string("\"") + name + "\" must be a text, not " + j->dump());
            return std::nullopt;
        }
        const auto text = utf8_to_utf16(j->get<std::string>());
        if (!text) {
            fail(std::string("\"") + name + "\" is not valid UTF-8");
            return std::nullopt;
        }
        // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // uses two of the 16.
        if (text->size() > 16) {
            fail(std::string("\"") + name + "\" " + j->dump() +
                 " is too long (a unit shows at most 16 characters)");
            return std::nullopt;
        }
        // The text itself stays out of the message: it would carry the character.
        if (const auto problem = umd_label_problem(*text)) {
            fail(std::string("\"") + name + "\" " + *problem);
            return std::nullopt;
        }
        return text;
    }

    bool failed() const { return problem_.kind != FileProblem::None; }
    const Problem& problem() const { return problem_; }
    void fail(const std::string& message) {
        // Later problems are dropped, since they may only follow from the first one. The prefix,
        // such as "window 3: ", is added here, so messages passed in must not carry it already.
        if (!failed()) {
            problem_ = {FileProblem::BadValue, where_ + message};
        }
    }

private:
    const Json& object_;
    std::string where_;
    Problem problem_;
};

// The JSON document and its kind, checked; the body is the caller's.
std::optional<Json> document_of(std::string_view text, const char* kind, Problem& problem) {
    // The checks run from the outside in: JSON at all, then the kind, then the version. Each has
    // its own FileProblem, so a caller can tell a foreign file from a backup in another format
    // version.
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        const std::size_t close = what.find("] ");
        // Drops the library's bracketed tag up to and including "] ", so the message begins with
        // "parse error at line ...". Without such a tag the text stays whole.
        if (close != std::string::npos) {
            what.erase(0, close + 2);
        }
        problem = {FileProblem::NotJson, "not JSON: " + what};
        return std::nullopt;
    }
    const char* wanted = std::string_view(kind) == kMatrixKind ? "a matrix switcher's routes"
                                                               : "a multiviewer's state";
    // The order of the tests matters: [] on a non-const object would insert a null under a missing
    // key, so contains has to come first.
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
        problem = {FileProblem::WrongKind,
                   std::string("not a backup: a JSON object with \"kind\" \"") + kind + "\" (" +
                       wanted + ") was expected"};
        return std::nullopt;
    }
    const std::string found = j["kind"].get<std::string>();
    if (found != kind) {
        std::string what = "\"" + found + "\"";
        // The two kinds this program writes are named in words, so opening the wrong sort of
        // backup gives a clear message; any other kind is quoted as found.
        if (found == kMatrixKind) {
            what = "a matrix switcher's routes";
        } else if (found == kMultiviewKind) {
            what = "a multiviewer's state";
        }
        problem = {FileProblem::WrongKind, "the file holds " + what + ", not " + wanted};
        return std::nullopt;
    }
    // Only the exact version is accepted, so a change of the format needs a new number or older
    // readers will take the file for one they know.
    if (!j.contains("version") || !j["version"].is_number_integer() ||
        j["version"].get<long long>() != kFormatVersion) {
        const std::string version = j.contains("version") ? j["version"].dump() : "none";
        problem = {FileProblem::BadVersion, "format version " + version +
                                                " is not known (this program reads version " +
                                                std::to_string(kFormatVersion) + ")"};
        return std::nullopt;
    }
    return j;
}

// The 1-based numbers of an array's entries, each once, in any order: entry k
// of the result is the object numbered k + 1.
template <std::size_t N>
std::optional<std::array<const Json*, N>> numbered_entries(Reader& top, const char* array_name,
                                                           const char* number_name) {
    const Json* list = top.field(array_name);
    if (list == nullptr) {
        return std::nullopt;
    }
    // The exact count is half of what makes the result complete. N entries with numbers in 1..N
    // and none twice must fill every slot, which is why callers use the pointers without a null
    // test.
    if (!list->is_array() || list->size() != N) {
        top.fail(std::string("\"") + array_name + "\" must list " + std::to_string(N) + " entries");
        return std::nullopt;
    }
    std::array<const Json*, N> entries{};
    for (const Json& entry : *list) {
        if (!entry.is_object()) {
            top.fail(std::string("every entry of \"") + array_name + "\" must be an object");
            return std::nullopt;
        }
        // Each entry gets its own Reader, whose prefix names the list. Its message is then handed
        // to `top`, where callers look for the problem.
        Reader r(entry, std::string(array_name) + ": ");
        const auto number = r.integer(number_name, 1, static_cast<long long>(N));
        if (!number) {
            top.fail(r.problem().message);
            return std::nullopt;
        }
        // A reference to the slot, so that the assignment below fills the array itself. With eight
        // routes, a second entry for output 3 finds slot 2 taken and is refused.
        const Json*& slot = entries[static_cast<std::size_t>(*number - 1)];
        if (slot != nullptr) {
            top.fail(std::string("\"") + array_name + "\" lists " + number_name + " " +
                     std::to_string(*number) + " twice");
            return std::nullopt;
        }
        // Points into the document, so the parsed JSON must stay alive as long as the returned
        // array is in use.
        slot = &entry;
    }
    return entries;
}

template <typename Snapshot>
Loaded<Snapshot> refused(const Problem& problem) {
    // The snapshot is left unset; with_path tests exactly this to tell a refusal from a loaded
    // snapshot.
    Loaded<Snapshot> out;
    out.problem = problem.kind;
    out.message = problem.message;
    return out;
}

std::optional<std::string> read_text_file(const std::string& path, Problem& problem) {
    // A directory opens like a file on some systems and then reads as nothing,
    // which would pass for a text that is not JSON.
    std::error_code is_dir_error;
    // The error-code form does not throw. For a path that does not exist it gives false, and the
    // failed open below then reports the reason.
    if (std::filesystem::is_directory(file_path(path), is_dir_error)) {
        problem = {FileProblem::Unreadable, "cannot read " + path + ": it is a directory"};
        return std::nullopt;
    }
    // Binary mode keeps the bytes as they are; text mode on Windows would translate line ends.
    std::ifstream in(file_path(path), std::ios::binary);
    if (!in) {
        // errno is taken right after the failed open, before another call can change it.
        std::error_code ec(errno, std::generic_category());
        problem = {FileProblem::Unreadable, "cannot read " + path + ": " + ec.message()};
        return std::nullopt;
    }
    BoundedRead read = read_at_most(in, kMaxBackupFileBytes);
    // Tested before the general read failure, so that an oversized file gets its own message.
    if (read.too_large) {
        problem = {FileProblem::Unreadable, "cannot read " + path + ": " + kBackupFileTooLarge};
        return std::nullopt;
    }
    if (read.failed) {
        problem = {FileProblem::Unreadable, "cannot read " + path};
        return std::nullopt;
    }
    // A member of a local is not moved by itself on return, so without std::move the whole text
    // would be copied.
    return std::move(read.text);
}

template <typename Snapshot>
Loaded<Snapshot> with_path(Loaded<Snapshot> loaded, const std::string& path) {
    // The messages for unreadable files already name the path. The others come from the parser,
    // which knows only the text, and become for example "a.json: not JSON: ...".
    if (!loaded.snapshot && loaded.problem != FileProblem::Unreadable) {
        loaded.message = path + ": " + loaded.message;
    }
    return loaded;
}

}  // namespace

const char* problem_name(FileProblem problem) {
    switch (problem) {
        case FileProblem::None:
            return "";
        case FileProblem::Unreadable:
            return "unreadable";
        case FileProblem::NotJson:
            return "not-json";
        case FileProblem::WrongKind:
            return "wrong-kind";
        case FileProblem::BadVersion:
            return "bad-version";
        case FileProblem::BadValue:
            return "bad-value";
        case FileProblem::NotWritten:
            return "not-written";
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new problem lacks a name.
    return "";
}

std::string matrix_snapshot_json(const MatrixSnapshot& snapshot) {
    OrderedJson j = header(kMatrixKind);
    OrderedJson routes = OrderedJson::array();
    for (std::size_t k = 0; k < snapshot.routes.size(); ++k) {
        // The inner braces are name and value pairs, which the library turns into an object. An
        // input of 0 is written as it is, and parse_matrix_snapshot accepts it again.
        routes.push_back({{"output", k + 1}, {"input", snapshot.routes[k]}});
    }
    j["routes"] = routes;
    return dump(j);
}

std::string multiview_snapshot_json(const MultiviewSnapshot& s) {
    OrderedJson j = header(kMultiviewKind);
    // A value no table holds is written as the unit sent it, marked so that
    // neither a person nor a reader takes it for one this program knows.
    if (s.unknown_window_count) {
        j["layout_windows"] = *s.unknown_window_count;
        j["layout_windows_known"] = false;
    } else {
        j["layout_windows"] = layout_windows(s.layout);
    }
    if (s.unknown_resolution_code) {
        j["resolution"] = *s.unknown_resolution_code;
        j["resolution_known"] = false;
    } else {
        j["resolution"] = resolution_value(s.resolution);
    }
    // The switches are stored as bytes but written as true or false, so any nonzero value reads
    // back as 1.
    j["resolution_display"] = s.resolution_display != 0;
    j["umd_display"] = s.umd_display != 0;
    j["audio_meter"] = s.audio_meter != 0;
    j["audio_source"] = s.audio_source;
    j["border"] = s.border != 0;
    j["lock"] = s.lock != 0;
    j["umd_color_channel"] = s.umd_color_channel;
    j["resolution_color_window"] = s.resolution_color_window;
    OrderedJson windows = OrderedJson::array();
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        const WindowSettings& w = s.windows[k];
        OrderedJson entry;
        entry["window"] = k + 1;
        entry["source"] = w.source;
        // The null and its length belong together: Reader::umd_text needs both to explain why such
        // a slot cannot be sent.
        if (w.umd_text_length) {
            entry["umd_text"] = nullptr;
            entry["umd_text_length"] = *w.umd_text_length;
        } else {
            entry["umd_text"] = utf16_to_utf8(w.umd_text);
        }
        entry["umd_text_color"] = colour_value(w.umd_text_color);
        entry["umd_back_color"] = colour_value(w.umd_back_color);
        entry["resolution_text_color"] = colour_value(w.resolution_text_color);
        entry["resolution_back_color"] = colour_value(w.resolution_back_color);
        windows.push_back(entry);
    }
    j["windows"] = windows;
    return dump(j);
}

Loaded<MatrixSnapshot> parse_matrix_snapshot(std::string_view text) {
    try {
        Problem problem;
        // Holds the document for the rest of the function; the readers and the entry pointers
        // below all refer into it.
        const auto j = document_of(text, kMatrixKind, problem);
        if (!j) {
            return refused<MatrixSnapshot>(problem);
        }
        Reader top(*j);
        const auto entries = numbered_entries<8>(top, "routes", "output");
        if (!entries) {
            return refused<MatrixSnapshot>(top.problem());
        }
        MatrixSnapshot snapshot;
        for (std::size_t k = 0; k < entries->size(); ++k) {
            // A fresh Reader for each output, so that the message says which one is wrong, as in
            // "output 3: ...".
            Reader r(*(*entries)[k], "output " + std::to_string(k + 1) + ": ");
            const auto input = r.byte("input", 0, 8);
            if (!input) {
                return refused<MatrixSnapshot>(r.problem());
            }
            snapshot.routes[k] = *input;
        }
        return {snapshot, FileProblem::None, {}};
    } catch (const std::exception& e) {
        return refused<MatrixSnapshot>({FileProblem::BadValue, e.what()});
    }
}

Loaded<MultiviewSnapshot> parse_multiview_snapshot(std::string_view text) {
    try {
        Problem problem;
        const auto j = document_of(text, kMultiviewKind, problem);
        if (!j) {
            return refused<MultiviewSnapshot>(problem);
        }
        Reader top(*j);
        MultiviewSnapshot s;
        // The fields are read without a test after each one, because the Reader ignores everything
        // after its first failure. The order of these lines therefore decides which of several
        // problems is reported.
        const auto layout = top.layout("layout_windows");
        const auto resolution = top.resolution("resolution");
        const auto resolution_display = top.on_off("resolution_display");
        const auto umd_display = top.on_off("umd_display");
        const auto audio_meter = top.on_off("audio_meter");
        // Must name a real window, so it starts at 1, unlike the two colour page choices below,
        // which may be 0.
        const auto audio_source = top.byte("audio_source", 1, mv::kWindows);
        const auto border = top.on_off("border");
        const auto lock = top.on_off("lock");
        const auto umd_channel = top.byte("umd_color_channel", 0, mv::kWindows);
        const auto resolution_window = top.byte("resolution_color_window", 0, mv::kWindows);
        const auto entries = numbered_entries<mv::kWindows>(top, "windows", "window");
        // This test must stay ahead of the lines below: they use every optional without checking,
        // and a failed read leaves its own and all later ones empty.
        if (top.failed() || !entries) {
            return refused<MultiviewSnapshot>(top.problem());
        }
        // The unknown window count and resolution code are not filled in here, because a file that
        // marks either value as unknown has already been refused.
        s.layout = *layout;
        s.resolution = *resolution;
        s.resolution_display = *resolution_display;
        s.umd_display = *umd_display;
        s.audio_meter = *audio_meter;
        s.audio_source = *audio_source;
        s.border = *border;
        s.lock = *lock;
        s.umd_color_channel = *umd_channel;
        s.resolution_color_window = *resolution_window;
        for (std::size_t k = 0; k < s.windows.size(); ++k) {
            Reader r(*(*entries)[k], "window " + std::to_string(k + 1) + ": ");
            WindowSettings& w = s.windows[k];
            const auto source = r.byte("source", 0, mv::kWindows);
            const auto umd_text = r.umd_text("umd_text");
            const auto umd_text_color = r.colour("umd_text_color");
            const auto umd_back_color = r.colour("umd_back_color");
            const auto resolution_text_color = r.colour("resolution_text_color");
            const auto resolution_back_color = r.colour("resolution_back_color");
            // The same pattern as above, for each window: one test after all its reads, before the
            // values are used. A single bad window refuses the whole file.
            if (r.failed()) {
                return refused<MultiviewSnapshot>(r.problem());
            }
            w.source = *source;
            w.umd_text = *umd_text;
            w.umd_text_color = *umd_text_color;
            w.umd_back_color = *umd_back_color;
            w.resolution_text_color = *resolution_text_color;
            w.resolution_back_color = *resolution_back_color;
        }
        return {s, FileProblem::None, {}};
    } catch (const std::exception& e) {
        return refused<MultiviewSnapshot>({FileProblem::BadValue, e.what()});
    }
}

Loaded<MatrixSnapshot> load_matrix_snapshot(const std::string& path) {
    Problem problem;
    const auto text = read_text_file(path, problem);
    // Without a text the problem already names the path, so it is passed on directly.
    if (!text) {
        return refused<MatrixSnapshot>(problem);
    }
    return with_path(parse_matrix_snapshot(*text), path);
}

Loaded<MultiviewSnapshot> load_multiview_snapshot(const std::string& path) {
    Problem problem;
    const auto text = read_text_file(path, problem);
    if (!text) {
        return refused<MultiviewSnapshot>(problem);
    }
    return with_path(parse_multiview_snapshot(*text), path);
}

// Gives an empty result on success and the message on failure, so a caller must not take a value
// for success.
std::optional<std::string> save_text_file(const std::string& path, const std::string& text) {
    const std::filesystem::path target = file_path(path);
    // Lies beside the target, so the rename stays within one directory and does not have to cross
    // file systems.
    const std::filesystem::path temporary = file_path(path + ".part");
    std::error_code ignored;
    {
        // The stream lives in its own block so that it is closed before the rename; Windows does
        // not normally let an open file be renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::error_code ec(errno, std::generic_category());
            return "cannot write " + path + ": " + ec.message();
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes out buffered bytes while the state can still be tested. Without it, an error such
        // as a full disk might show up only on closing, where nobody looks.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ignored);
            return "cannot write " + path;
        }
    }
    // Not std::rename: on Windows that refuses to replace an existing file, and
    // replacing the earlier file is the point.
    std::error_code ec;
    // Until this step an earlier file at the target is untouched, so a failed write does not cost
    // the user the previous backup.
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ignored);
        return "cannot write " + path + ": " + ec.message();
    }
    return std::nullopt;
}

}  // namespace kv::backup
