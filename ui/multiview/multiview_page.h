#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include "app/selected_session.h"

#include "multiview/preview.h"

namespace kv {
struct MainState;
struct Services;
class DeviceSession;
class DeviceSessions;
}  // namespace kv

namespace kv::ui {

class BitmapButton;
class MultiviewSetTracker;

// The multiviewer's page in the main window's page area: four tabs, one live
// sub-page in the page rectangle, and the layout preview at (5, 40). Drawn in
// design pixels at every dpi. It holds no device state; the preview is drawn
// from the page state and the unit's session.
class CClass_16view_dlg : public QWidget, public PreviewScreen {
    Q_OBJECT

public:
    // Tab numbers; 1 and 4 belong to buttons nothing shows.
    static constexpr int kControlTab = 2;
    static constexpr int kUmdTab = 3;
    static constexpr int kColorTab = 5;
    static constexpr int kSettingTab = 6;

    static constexpr QRect kPreviewArea{5, 40, 720, 480};
    static constexpr QRect kPageRect{750, 105, 490, 420};

    CClass_16view_dlg(MainState& state, DeviceSessions& sessions, QWidget* parent);

    void switch_tab(int tab);
    // Builds the open sub-page again, so its controls show the unit as the
    // panel knows it now (after a recall or an undo changed it from outside the page).
    void show_record_again();
    MultiviewSetTracker* set_tracker() const { return set_tracker_; }
    // Reads the unit back as the page does when it opens: a new layout page,
    // whichever tab was showing. True when the unit answered.
    bool reload();
    // The layout page's read-back as it opened is still under way.
    bool reading_back() const;
    int current_tab() const { return m_cur_tab; }
    QWidget* sub_page() const { return m_sub_page.data(); }
    QRect page_rect() const { return m_page_rect; }
    BitmapButton* tab_button(int tab) const;

    void repaint_preview() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void show_tab(int tab);
    void record_preview_rect();
    QWidget* create_sub_page(int tab);

    MainState& state_;
    DeviceSessions& sessions_;
    // The unit this page works on: the selected device's session.
    DeviceSession& unit() { return page_session(state_, sessions_); }
    BitmapButton* m_tab_control = nullptr;
    BitmapButton* m_tab_umd = nullptr;
    BitmapButton* m_tab_color = nullptr;
    BitmapButton* m_tab_setting = nullptr;
    QRect m_page_rect;
    int m_cur_tab = -1;
    QPointer<QWidget> m_sub_page;
    MultiviewSetTracker* set_tracker_ = nullptr;
};

}  // namespace kv::ui
