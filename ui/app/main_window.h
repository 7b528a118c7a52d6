#pragma once

#include <memory>

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include "app/device_search.h"
#include "app/main_state.h"
#include "config/set_configure.h"
#include "ports/services.h"
#include "presets/preset_session.h"
#include "session/device_session.h"
#include "session/links.h"

class QComboBox;
class QLabel;
class QFrame;
class QMenu;
class QProgressBar;

namespace kv::ui {

class BitmapButton;
class CColorButton;
class TrafficWindow;
class HealthFeatures;
class PresetFeatures;
class KeyboardRouting;

// The one main window: a caption-less window over its skin that hosts the
// device search, the device list and one device page. The window's state, the
// services and the device sessions outlive it; pages reach them through the
// global access below.
class CVENTALISDlg : public QDialog, private SearchView {
    Q_OBJECT

public:
    CVENTALISDlg(MainState& state, Services& services, DeviceSessions& sessions,
                 QWidget* parent = nullptr);
    ~CVENTALISDlg() override;

    MainState& state() { return state_; }
    Services& services() { return services_; }
    Links& links() { return links_; }
    // One session per device the window has reached, with what it knows of it.
    DeviceSessions& sessions() { return sessions_; }
    // The selected device's session; none for a connection mode without a link.
    DeviceSession* selected_session();
    // The panel as presets, undo and labels reach it, for the selected device.
    presets::PresetDesk preset_desk();

    QComboBox* device_combo() const { return m_device_combo; }
    QLabel* status_text() const { return m_status_text; }
    QWidget* page() const { return m_page; }
    void set_page(QWidget* page) { m_page = page; }
    CSetConfigure* configure_dialog() const { return m_pSetConfigure; }
    QProgressBar* busy_bar() const { return busy_bar_; }
    BitmapButton* scan_button() const { return m_scan_btn; }
    BitmapButton* set_button() const { return m_set_btn; }
    QMenu* window_menu() const { return window_menu_; }

    // An operation waits (BusyScope) or a page's read-back is under way: nothing
    // that would send to a device runs now.
    bool is_busy() const { return busy_ || page_waits_ > 0; }
    // A page's read-back is under way (PageWait): the window stays responsive,
    // shows the wait, and a scan, another device or closing the window ends it.
    bool page_waits() const { return page_waits_ > 0; }
    void page_wait_begins(int bound_ms);
    void page_wait_steps();
    void page_wait_ends();
    // True while an operation waits and the window repaints meanwhile: a timer
    // firing then must not start an exchange of its own.
    bool is_waiting() const { return waiting_depth_ > 0; }
    HealthFeatures* health() const { return health_; }

    // Undo history and label ties: the operator's, not a page's.
    presets::PresetSession& preset_session() { return preset_session_; }
    PresetFeatures* preset_features() const { return presets_; }
    KeyboardRouting* keyboard() const { return keyboard_; }
    // The window menu's "Presets..." and "Labels follow routes..." dialogs, one
    // of each at a time.
    QDialog* open_presets();
    QDialog* open_label_ties();
    // The device list's text of the selected device; empty for none.
    QString selected_entry_text() const;

    void on_scan();
    void on_set();
    void on_device_selected(int position);
    void open_device_page() override;

    // Shows that the window is busy for up to `bound_ms` while an operation
    // waits; the window keeps painting and holds the operator's input.
    class BusyScope {
    public:
        // `shown` false: input is held all the same, without the bar and the
        // wait cursor (a look of the device watch, every few seconds).
        BusyScope(CVENTALISDlg& window, int bound_ms, bool shown = true);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CVENTALISDlg& window_;
        bool shown_ = true;
    };

    // The window menu with its About item, shown where a system menu would be.
    void show_window_menu(const QPoint& global_position);
    void show_about();
    // The traffic log, made on first use; only when the transports are tapped.
    void show_traffic_log();
    TrafficWindow* traffic_window() const;

signals:
    // A device was chosen and its page is about to be made (the page reads its
    // device back as it is made): what belongs to the device is loaded now.
    void page_about_to_open();
    // A device page was just made and shown in the page area.
    void page_opened(QWidget* page);
    // The operator's names of the shown switcher's inputs changed.
    void input_names_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What a search changes in the window.
    void close_page() override;
    bool list_has_entries() override;
    void clear_list() override;
    void insert_entry(int position, const std::string& text) override;
    void show_status(const std::string& text) override;
    void select_first_entry() override;
    void while_waiting();
    void show_page_wait();

    void create_controls();
    void build_window_menu();
    void place_controls();
    void apply_control_colors();

    MainState& state_;
    Services& services_;
    Links& links_;
    DeviceSessions& sessions_;
    // The traffic log hears of refused takes while it records.
    std::unique_ptr<TakeEvents> refused_takes_log_;

    QFrame* m_page_area = nullptr;
    CColorButton* m_min_btn = nullptr;
    BitmapButton* m_max_btn = nullptr;
    CColorButton* m_close_btn = nullptr;
    BitmapButton* m_set_btn = nullptr;
    BitmapButton* m_scan_btn = nullptr;
    QComboBox* m_device_combo = nullptr;
    QLabel* m_version_text = nullptr;
    QLabel* m_status_text = nullptr;
    QPointer<QWidget> m_page;
    QPointer<CSetConfigure> m_pSetConfigure;
    QPointer<QWidget> traffic_window_;  // a TrafficWindow
    QMenu* window_menu_ = nullptr;
    QProgressBar* busy_bar_ = nullptr;
    std::int64_t busy_since_ms_ = 0;
    bool busy_ = false;
    int busy_depth_ = 0;
    int page_waits_ = 0;
    std::int64_t page_wait_since_ms_ = 0;
    int page_wait_bound_ms_ = 0;
    int waiting_depth_ = 0;
    HealthFeatures* health_ = nullptr;
    PresetFeatures* presets_ = nullptr;
    KeyboardRouting* keyboard_ = nullptr;

    presets::PresetSession preset_session_;

    bool dragging_ = false;
    QPoint drag_offset_;
    bool icon_set_ = false;
};

// The global access every page, dialog and sender uses to reach the main
// window; set during start-up, cleared as the window goes away.
extern CVENTALISDlg* m_p_glo_main_set_or_get_dlg;

}  // namespace kv::ui
