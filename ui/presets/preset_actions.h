#pragma once

#include <QString>
#include <optional>

#include "presets/preset_store.h"

namespace kv::ui {

class CVENTALISDlg;

// What the window menu's preset items do, on the page open in the window. Each
// says what came of it in `message`; none of them throws or shows a box of its
// own but the changes dialog.

// The kind of presets the open page takes; none without a device page.
std::optional<PresetKind> open_page_kind(CVENTALISDlg& window);

// Saves what the panel knows of the open page's unit (a switcher's routes, a
// multiviewer's whole state) with the input names and label ties, replacing a
// preset of that name and kind.
bool save_preset(CVENTALISDlg& window, const QString& name, QString& message);

// Reads the unit back, shows what would change and, once the operator agrees,
// sends only that. The preset's names and ties are taken only where the
// operator ticks them in the changes dialog. Under LOCK nothing is read or sent.
bool recall_preset(CVENTALISDlg& window, const QString& name, QString& message);

}  // namespace kv::ui
