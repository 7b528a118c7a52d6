#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backup/set_commands.h"
#include "backup/snapshot.h"
#include "presets/undo_history.h"

namespace kv::presets {

// What a recall, an undo or a redo is to send, worked out before anything goes
// out: only what it is meant to change, and never something the operator did
// not ask for.

// An output the step changed that someone else has changed since: left as it is.
struct OutputLeftAlone {
    std::uint8_t output = 0;  // 1..8
    std::uint8_t now = 0;     // the input the panel last learned it carries

    friend bool operator==(const OutputLeftAlone&, const OutputLeftAlone&) = default;
};

// Per output (element j is output j + 1), the input it is to take; 0 leaves it
// alone.
struct MatrixPlan {
    MatrixRow wanted{};
    std::vector<OutputLeftAlone> left_alone;

    friend bool operator==(const MatrixPlan&, const MatrixPlan&) = default;
};

// A recall: every output the preset names (1..8) that differs from what the
// panel knows the switcher carries now.
MatrixPlan plan_matrix_recall(const MatrixRow& known, const MatrixRow& preset);

// Undo (from = the step's after, to = its before) or redo (the other way): for
// each output the step changed, its route on the `to` side, unless the output
// carries something else than the `from` side now (someone changed it since:
// left alone), or already carries the `to` side.
MatrixPlan plan_matrix_step(const MatrixRow& known, const MatrixRow& from, const MatrixRow& to);

// The routing texts of a plan: one route per input, inputs and outputs in
// ascending order; one-to-all or one-to-one only when the plan sets all eight
// outputs to exactly that.
std::vector<backup::MatrixCommand> plan_commands(const MatrixRow& wanted);

// "output 6 (changed since: it carries input 2 now)".
std::string describe_left_alone(const std::vector<OutputLeftAlone>& outputs);

// A multiviewer's plan: the state to bring it to (equal to what is known
// wherever nothing is to change) and the fields left out, in words.
struct MultiviewPlan {
    backup::MultiviewSnapshot target;
    std::vector<std::string> left_out;  // "window 3 source (changed since)"
    // Left out only because the unit is locked: they can go once it is not.
    bool held_by_lock = false;
};

// A recall: the preset's state; a window source of 0 (none known) stays as the
// unit has it, and the colour page's choices stay the panel's.
MultiviewPlan plan_multiview_recall(const backup::MultiviewSnapshot& known,
                                    const backup::MultiviewSnapshot& preset);

// Undo or redo, as plan_matrix_step: only the fields the step changed, and
// only where the unit still holds the `from` side.
MultiviewPlan plan_multiview_step(const backup::MultiviewSnapshot& known,
                                  const backup::MultiviewSnapshot& from,
                                  const backup::MultiviewSnapshot& to);

// The commands of a multiviewer plan: the lock is never opened, so while the
// unit is locked (known.lock on) the plan leaves a layout change out, and a
// plan that would turn the lock off leaves that out too. A lock turned on goes
// last. Applied by the plan functions above.
std::vector<backup::MultiviewCommand> plan_commands(const backup::MultiviewSnapshot& known,
                                                    const MultiviewPlan& plan);

// A change in words, as the undo keys name it: the routes a switcher's change
// made ("input 3 to outputs 1, 2; input 5 to output 4"), or the fields a
// multiviewer's change touched ("window 2 source, window 2 umd_text").
std::string describe_change(const DeviceSnapshot& before, const DeviceSnapshot& after);

}  // namespace kv::presets
