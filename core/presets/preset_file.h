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
    InputNames names = default_input_names();
    LabelTies ties;
};

std::string preset_json(const Preset& preset);

struct LoadedPreset {
    std::optional<Preset> preset;
    std::string message;  // what is wrong, for the operator; empty when read
};

// A backup without names or ties reads with the default names and no ties.
LoadedPreset parse_preset(std::string_view text);

// The file a preset of this name lives in: "<name>.json". None for a name that is
// empty, longer than 64 bytes, holds a character a file name may not (path
// separators, control characters, a leading dot), or names a device on Windows
// (CON, NUL, COM1 and the like, whatever follows a dot). The rules are Windows'
// on every system, so a presets folder copied from one to the other still reads.
std::optional<std::string> preset_file_name(std::string_view name);

}  // namespace kv::presets
