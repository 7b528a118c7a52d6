#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "backup/snapshot.h"

namespace kv::backup {

// Snapshots as files: readable JSON with named fields, a "kind" saying which
// device it describes and a format "version". Reading never throws; what is
// wrong comes back as a value.

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kMatrixKind = "korvelin-matrix-routes";
inline constexpr const char* kMultiviewKind = "korvelin-multiviewer-state";

enum class FileProblem {
    None,
    Unreadable,  // the file cannot be opened or read
    NotJson,     // its text is not JSON
    WrongKind,   // JSON, but no snapshot of the device asked for
    BadVersion,  // a snapshot in a format version this program does not know
    BadValue,    // a field is missing, of the wrong type or out of range
    NotWritten,  // the file could not be written
};

// The problem's name for scripts: "unreadable", "not-json", "wrong-kind",
// "bad-version", "bad-value", "not-written"; "" for none.
const char* problem_name(FileProblem problem);

template <typename Snapshot>
struct Loaded {
    std::optional<Snapshot> snapshot;
    FileProblem problem = FileProblem::None;
    std::string message;  // what is wrong, for the operator; empty when read
};

// Pretty-printed, UTF-8, ending in a newline. Values outside their tables are
// written as plain numbers, which reading then refuses.
std::string matrix_snapshot_json(const MatrixSnapshot& snapshot);
std::string multiview_snapshot_json(const MultiviewSnapshot& snapshot);

Loaded<MatrixSnapshot> parse_matrix_snapshot(std::string_view text);
Loaded<MultiviewSnapshot> parse_multiview_snapshot(std::string_view text);

Loaded<MatrixSnapshot> load_matrix_snapshot(const std::string& path);
Loaded<MultiviewSnapshot> load_multiview_snapshot(const std::string& path);

// Writes the text to a file beside `path`, then puts it in its place, so an
// earlier file there is never left half overwritten. None when written,
// otherwise what went wrong.
std::optional<std::string> save_text_file(const std::string& path, const std::string& text);

}  // namespace kv::backup
