#pragma once

#include <string>
#include <vector>

#include "backup/set_commands.h"
#include "backup/snapshot.h"

namespace kv::backup {

// One field that differs between two snapshots, with both values as text.
struct FieldChange {
    std::string field;   // "layout_windows", "window 3 umd_text", "output 4", ...
    std::string before;  // "4", "\"CAM 3\"", "White", "on", ...
    std::string after;

    friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

// What would change on a unit that is in `from` and is to be in `to`. A route
// or window source of 0 in `to` (none known) is left as the unit has it and is
// not listed. The colour page's choices are the panel's memory, not the
// unit's, and are not listed either.
std::vector<FieldChange> matrix_changes(const MatrixSnapshot& from, const MatrixSnapshot& to);
std::vector<FieldChange> multiview_changes(const MultiviewSnapshot& from,
                                           const MultiviewSnapshot& to);

// The commands that turn `from` into `to`, only for what changed. Routes: one
// text per input, or one-to-all / one-to-one where one text does it all.
std::vector<MatrixCommand> matrix_commands(const MatrixSnapshot& from, const MatrixSnapshot& to);

// Multiviewer: a unit whose lock is on is unlocked first and, when `to` has it
// on, locked again last; then layout, resolution, the switches and the audio
// source, window sources, UMD texts and the four colours. A colour goes to every
// window at once when `to` gives every window the same one and more than one
// window changes; otherwise to each window that changes.
std::vector<MultiviewCommand> multiview_commands(const MultiviewSnapshot& from,
                                                 const MultiviewSnapshot& to);

// The same commands in the same order, but the lock is left as `from` has it
// until the end, where it is set when `to` differs: nothing unlocks the unit
// for them.
std::vector<MultiviewCommand> multiview_commands_under_lock(const MultiviewSnapshot& from,
                                                            const MultiviewSnapshot& to);

}  // namespace kv::backup
