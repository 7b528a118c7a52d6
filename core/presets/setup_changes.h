#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backup/snapshot_diff.h"
#include "state/input_names.h"
#include "presets/route_labels.h"

namespace kv::presets {

// What taking a preset's names or ties would change, for the operator to
// choose before anything changes. Labels are compared as they show: an unnamed
// input is "IN k".

// "input 6 name": "\"Kamera 演播室\"" -> "\"IN 6\"", one per input that differs.
std::vector<backup::FieldChange> name_changes(const kv::InputNames& current,
                                              const InputNames& preset);

// "window 4 follows": "OUTPUT 2" -> "none"; "labels go to": "the serial line"
// -> "multiviewer 10.0.0.9"; "switcher": "any" -> "10.0.0.5".
std::vector<backup::FieldChange> tie_changes(const LabelTies& current, const LabelTies& preset);

// A preset's names as the operator's: a name a preset kept as the default
// label ("IN k") leaves the input unnamed. None, with the reason, when a name
// would be refused in the names dialog.
std::optional<kv::InputNames> operator_names(const InputNames& preset, std::string* problem);

}  // namespace kv::presets
