#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "app/selected_session.h"
#include "session/exchange.h"

#include "multiview/layout_page.h"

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

class BitmapButton;
class CMyGroupBox;
class PageWait;

// The layout and window-source page: seven layout buttons and the sixteen
// WIN source lists. Every creation reads the unit's whole state back, right
// after the page is made, and shows it once the read-back has ended.
class CClass_16view_control : public QWidget, private LayoutPageView {
    Q_OBJECT

public:
    CClass_16view_control(MainState& state, DeviceSessions& sessions, PreviewScreen& preview,
                          QWidget* frame);

    BitmapButton* layout_button(int layout_number) const;
    QComboBox* source_list(int window) const;
    QLabel* window_label(int window) const;
    int highlighted_layout() const { return page_.highlighted; }
    // Whether the unit answered the read-back this page began with.
    bool read_back_answered() const { return read_back_answered_; }
    // The read-back the page began with is still under way.
    bool reading_back() const;
    // The read-back, now and waited for here instead of between the window's
    // events (a reload the watch asks for); false when the page's own has left.
    bool read_back_now();

    void on_layout_button(int layout_number);
    void on_source_chosen(int window, int entry);

    // The command bar works the page's own layout buttons through these, and
    // then has the lists show the unit's state again.
    LayoutPageView& layout_view() { return *this; }
    LayoutPageState& layout_state() { return page_; }
    void show_record_lists();

signals:
    // The read-back has ended and the page shows what the unit reported.
    void read_back_shown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show_layout_button(int layout_number, bool selected) override;
    void enable_window(int window, bool enabled) override;

    void create_controls();
    std::unique_ptr<Exchange> start_read_back();
    void show_read_back(std::optional<AskOutcome> read);
    void fill_lists();
    void show_source(int window);

    MainState& state_;
    DeviceSessions& sessions_;
    // The unit this page works on: the selected device's session.
    DeviceSession& unit() { return page_session(state_, sessions_); }
    PreviewScreen& preview_;
    LayoutPageState page_;
    CMyGroupBox* m_group = nullptr;
    std::array<BitmapButton*, 7> m_layout_buttons{};
    std::array<QLabel*, 16> m_window_labels{};
    std::array<QComboBox*, 16> m_source_lists{};
    QComboBox* m_mode_list = nullptr;
    QComboBox* m_resolution_list = nullptr;
    QComboBox* m_resolution_enable_list = nullptr;
    QComboBox* m_window_index_list = nullptr;
    bool read_back_answered_ = false;
    PageWait* read_back_ = nullptr;
};

}  // namespace kv::ui
