#pragma once

#include <QString>

namespace kv::ui {

class CVENTALISDlg;

// What the window menu's preset items and the undo keys do, on the page open in
// the window. Each says what came of it in `message` (empty when nothing needs
// saying); none of them throws or shows a box of its own.

// Saves what the panel knows of the open page's unit (a switcher's routes, a
// multiviewer's whole state) with the input names and label ties.
bool save_preset(CVENTALISDlg& window, const QString& name, QString& message);

// Reads the unit back, shows what would change and, once the operator agrees,
// sends only that; the preset's names and ties come back with it.
bool recall_preset(CVENTALISDlg& window, const QString& name, QString& message);

// Whether the open page is a switcher's (true) or a multiviewer's (false); none open: false
// with `open` false.
bool open_page_is_matrix(CVENTALISDlg& window, bool& open);

void undo_last_change(CVENTALISDlg& window);
void redo_last_change(CVENTALISDlg& window);

}  // namespace kv::ui
