#pragma once

class QLabel;

namespace kv::ui {

class CVENTALISDlg;

// The text that tells the operator the devices are simulated.
extern const char* const kDemoNoticeText;

// Puts that text in the window's title bar; only the demo does this, so a
// panel for real devices looks exactly as without it.
QLabel* add_demo_notice(CVENTALISDlg& window);

}  // namespace kv::ui
