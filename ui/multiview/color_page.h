#pragma once

#include <QWidget>

#include <array>
#include "app/selected_session.h"

#include "multiview/color_ops.h"

class QComboBox;
class QLabel;

namespace kv {
struct MainState;
struct Services;
class DeviceSession;
class DeviceSessions;
class PreviewScreen;
}  // namespace kv

namespace kv::ui {

class CMyGroupBox;

// The multiviewer's sub-page for the UMD and resolution colours, per window or for all.
// It holds nothing of its own: the channels and colours live in the unit's session.
class CClass_16view_color : public QWidget {
    Q_OBJECT

public:
    CClass_16view_color(MainState& state, DeviceSessions& sessions, PreviewScreen& preview,
                        QWidget* frame);

    QComboBox* channel_list(ColourGroup group) const;
    QComboBox* colour_list(ColourList list) const;

    void on_channel_chosen(ColourGroup group, int index);
    void on_colour_chosen(ColourList list, int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void create_controls();
    void fill_lists();
    void show_channel(ColourGroup group);
    void show_colours(ColourGroup group);

    MainState& state_;
    DeviceSessions& sessions_;
    // The unit this page works on: the selected device's session.
    DeviceSession& unit() { return page_session(state_, sessions_); }
    PreviewScreen& preview_;
    CMyGroupBox* m_group = nullptr;
    std::array<QComboBox*, 2> m_channel_lists{};  // by ColourGroup
    std::array<QComboBox*, 4> m_colour_lists{};   // by ColourList
};

}  // namespace kv::ui
