#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include "app/selected_session.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv {
struct MainState;
struct Services;
class DeviceSession;
class DeviceSessions;
class PreviewScreen;
}  // namespace kv

namespace kv::ui {

class CMyGroupBox;
class UmdTextLimit;

// The multiviewer's sub-page for the UMD texts of the sixteen windows and the UMD display.
// A text goes to the unit when the operator confirms its box with Enter; the
// page's key filter hands Enter to it, and the frame around it leaves the keys
// to that filter.
class CClass_16view_umd : public QWidget {
    Q_OBJECT

public:
    // Boxes take at most this many characters from the operator; a longer text
    // the program puts in (the unit holds up to 16) is shown and sent whole.
    static constexpr int kTypedLimit = 10;

    CClass_16view_umd(MainState& state, DeviceSessions& sessions, PreviewScreen& preview,
                      QWidget* frame);

    QLineEdit* umd_edit(int window) const;
    QComboBox* umd_display_list() const { return m_umd_display_list; }
    // The box (0..15) whose text the last Enter sent, or -1 when that Enter was
    // pressed outside every box (and before the first Enter).
    int umd_string_index() const { return m_umd_string_index; }

    // Enter addressed to `target`: the text of the box it is sent to, if any.
    void on_enter(QWidget* target);
    void on_umd_display_chosen(int entry);

    // The box of window 1..16, and the UMD list, show the unit's state again.
    void show_umd_text(int window);
    void show_umd_display();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void create_controls();

    MainState& state_;
    DeviceSessions& sessions_;
    // The unit this page works on: the selected device's session.
    DeviceSession& unit() { return page_session(state_, sessions_); }
    PreviewScreen& preview_;
    std::int8_t m_umd_string_index = -1;
    CMyGroupBox* m_group = nullptr;
    QLabel* m_umd_display_label = nullptr;
    QComboBox* m_umd_display_list = nullptr;
    std::array<QLabel*, 16> m_umd_labels{};
    std::array<QLineEdit*, 16> m_umd_edits{};
    std::array<UmdTextLimit*, 16> m_umd_limits{};
};

}  // namespace kv::ui
