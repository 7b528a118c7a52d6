#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include "app/main_state.h"
#include "app/services.h"

class QComboBox;
class QLabel;
class QFrame;
class QMenu;

namespace kv::ui {

class BitmapButton;
class CColorButton;

// The one main window: a caption-less window over its skin that hosts the
// device search, the device list and one device page. The shared record and
// the services outlive it; pages reach them through the global access below.
class CVENTALISDlg : public QDialog {
    Q_OBJECT

public:
    CVENTALISDlg(MainState& state, Services& services, QWidget* parent = nullptr);
    ~CVENTALISDlg() override;

    MainState& state() { return state_; }
    Services& services() { return services_; }

    QComboBox* device_combo() const { return m_device_combo; }
    QLabel* status_text() const { return m_status_text; }
    QWidget* page() const { return m_page; }
    void set_page(QWidget* page) { m_page = page; }
    QDialog* configure_dialog() const { return m_pSetConfigure; }
    void set_configure_dialog(QDialog* dialog) { m_pSetConfigure = dialog; }
    BitmapButton* scan_button() const { return m_scan_btn; }
    BitmapButton* set_button() const { return m_set_btn; }
    QMenu* window_menu() const { return window_menu_; }

    // The window menu with its About item, shown where a system menu would be.
    void show_window_menu(const QPoint& global_position);
    void show_about();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void create_controls();
    void build_window_menu();
    void place_controls();
    void apply_control_colors();

    MainState& state_;
    Services& services_;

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
    QPointer<QDialog> m_pSetConfigure;
    QMenu* window_menu_ = nullptr;

    bool dragging_ = false;
    QPoint drag_offset_;
};

// The global access every page, dialog and sender uses to reach the main
// window; set during start-up, cleared as the window goes away.
extern CVENTALISDlg* m_p_glo_main_set_or_get_dlg;

}  // namespace kv::ui
