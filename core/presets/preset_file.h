#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "presets/route_labels.h"
#include "presets/undo_history.h"

namespace kv::presets {

// A preset is a backup file (the same kind, version and fields, so the command
// line restores it too) with the input names and the label ties beside them.

struct Preset {
    DeviceSnapshot snapshot;
    // None where the file holds none (a plain backup, or a preset saved before
    // names or ties were kept).
    std::optional<InputNames> names;
    std::optional<LabelTies> ties;
};

std::string preset_json(const Preset& preset);

// Label ties alone, in the form a preset holds them, for whatever keeps them
// beside a switcher: a JSON object, and back (none, with the reason in
// `problem`, for anything else).
std::string label_ties_json(const LabelTies& ties);
std::optional<LabelTies> parse_label_ties(std::string_view text, std::string* problem = nullptr);

struct LoadedPreset {
    std::optional<Preset> preset;
    std::string message;  // what is wrong, for the operator; empty when read
};

// A backup without names or ties reads as a preset without them.
LoadedPreset parse_preset(std::string_view text);

// The file a preset of this name lives in: "<name>.json". None for a name that is
// empty, longer than 64 bytes, holds a character a file name may not (path
// separators, control characters, a leading dot), or names a device on Windows
// (CON, NUL, COM1 and the like, whatever follows a dot). The rules are Windows'
// on every system, so a presets folder copied from one to the other still reads.
std::optional<std::string> preset_file_name(std::string_view name);

}  // namespace kv::presets
