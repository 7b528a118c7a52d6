#pragma once

#include <QWidget>

#include <array>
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

class BitmapButton;
class CMyGroupBox;

// The multiviewer's sub-page for the unit-wide settings: resolution, audio, border, lock, defaults,
// IP. Every list and button only calls the core's settings operations; the lists always show the
// record.
class CClass_16view_set : public QWidget {
    Q_OBJECT

public:
    CClass_16view_set(MainState& state, DeviceSessions& sessions, PreviewScreen& preview,
                      QWidget* frame);

    // The six setting lists, in the order of their table (audio meter, audio
    // source, resolution enable, resolution type, border, lock).
    static constexpr int kLists = 6;

    void on_list_chosen(int list, int entry);
    void on_set_default();
    void on_set_ip();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void create_controls();
    void fill_address_fields();
    void show_record();
    void show_list(int list);

    MainState& state_;
    DeviceSessions& sessions_;
    // The unit this page works on: the selected device's session.
    DeviceSession& unit() { return page_session(state_, sessions_); }
    PreviewScreen& preview_;
    CMyGroupBox* m_group = nullptr;
    std::array<QLabel*, kLists> m_labels{};
    std::array<QComboBox*, kLists> m_lists{};
    BitmapButton* m_set_default_btn = nullptr;
    BitmapButton* m_set_ip_btn = nullptr;
    QLineEdit* m_ip_address = nullptr;
    QLineEdit* m_subnet_mask = nullptr;
    QLineEdit* m_gateway = nullptr;
};

}  // namespace kv::ui
