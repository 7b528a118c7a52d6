#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/matrix_texts.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "state/multiview_unit.h"
#include "state/switcher_state.h"

namespace kv::backup {

// A matrix switcher's routes: element j is the input (1..8) output j + 1
// carries; 0 where the switcher reported none.
struct MatrixSnapshot {
    MatrixRow routes{};

    friend bool operator==(const MatrixSnapshot&, const MatrixSnapshot&) = default;
};

// One window of a multiviewer.
struct WindowSettings {
    std::uint8_t source = 0;          // input 1..16; 0 where none is known
    std::u16string umd_text;          // at most 16 UTF-16 code units
    std::uint8_t umd_text_color = 0;  // colour indexes 0..15
    std::uint8_t umd_back_color = 0;
    std::uint8_t resolution_text_color = 0;
    std::uint8_t resolution_back_color = 0;
    // The UMD slot's length byte where it was over 32: the unit sent no text
    // (umd_text is then empty), and no file that can be read back says so.
    std::optional<std::uint8_t> umd_text_length;

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// A multiviewer's whole state: every field the unit reports, the 16 UMD texts and
// the 16 window sources. Switches are 0 off, 1 on.
struct MultiviewSnapshot {
    std::uint8_t layout = 0;      // layout index 0..6 (kLayoutTable)
    std::uint8_t resolution = 0;  // resolution index 0..8 (kResolutionTable)
    std::uint8_t resolution_display = 0;
    std::uint8_t umd_display = 0;
    std::uint8_t audio_meter = 0;
    std::uint8_t audio_source = 1;  // channel 1..16
    // The colour page's choices of window (0 every window, k window k). The
    // panel's own memory: the unit neither reports nor receives them as such.
    std::uint8_t umd_color_channel = 1;
    std::uint8_t resolution_color_window = 1;
    std::uint8_t border = 0;
    std::uint8_t lock = 0;
    std::array<WindowSettings, mv::kWindows> windows{};
    // What the unit reported where no table holds it: its window count (then
    // `layout` means nothing) and its resolution code (then `resolution` means
    // nothing). Only a snapshot of a reply has them; such a snapshot is never
    // equal to one that can be read from a file.
    std::optional<std::uint8_t> unknown_window_count;
    std::optional<std::uint8_t> unknown_resolution_code;

    friend bool operator==(const MultiviewSnapshot&, const MultiviewSnapshot&) = default;
};

// The window count and resolution code a snapshot says the unit has, in the
// unit's own terms, whether or not a table holds them: two snapshots hold the
// same layout (resolution) exactly when these are equal.
int reported_window_count(const MultiviewSnapshot& snapshot);
int reported_resolution_code(const MultiviewSnapshot& snapshot);

// What the panel knows of a switcher: the routes last read back or sent.
MatrixSnapshot matrix_snapshot_of(const SwitcherState& switcher);

// What the panel knows of a multiviewer: every field, the texts and the
// sources. Switches that hold any other non-zero value read as on.
MultiviewSnapshot multiview_snapshot_of(const MultiviewUnit& unit);

// What a complete reply says of the unit, once it was applied to `unit`: its
// snapshot, with the values no table holds kept as the unit sent them.
MultiviewSnapshot multiview_snapshot_of(const MultiviewUnit& unit,
                                        const CompleteAllDataReply& reply);

// Whether two snapshots describe the same unit: every field the unit reports,
// leaving out the colour page's choices.
bool same_unit_state(const MultiviewSnapshot& a, const MultiviewSnapshot& b);

}  // namespace kv::backup
