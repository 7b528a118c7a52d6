#include "app/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/design_scale.h"
#include "controls/bitmap_button.h"
#include "controls/color_button.h"
#include "controls/page_skin.h"
#include "link/udp_link.h"
#include "support/trace.h"

namespace kv::ui {

CVENTALISDlg* m_p_glo_main_set_or_get_dlg = nullptr;

namespace {

constexpr int kBackgroundBitmap = 236;
constexpr int kScanPicture = 196;
constexpr int kSetPicture = 252;
constexpr int kRestorePicture = 197;
constexpr int kTitleBarHeight = 38;  // design pixels of the skin's title bar

const QColor kTitleButtonFill(46, 49, 54);
const QColor kTitleButtonCaption(107, 187, 105);

void set_geometry(QWidget* w, const ControlPlace& p) { w->setGeometry(p.x, p.y, p.width, p.height); }

}  // namespace

CVENTALISDlg::CVENTALISDlg(MainState& state, Services& services, QWidget* parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName("main_window");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowIcon(app_icon());
    create_controls();
    build_window_menu();

    const QScreen* screen = this->screen();
    state_.m_dpi_x = static_cast<std::uint16_t>(screen ? screen->logicalDotsPerInchX() : 96);
    state_.m_dpi_y = static_cast<std::uint16_t>(screen ? screen->logicalDotsPerInchY() : 96);
    m_p_glo_main_set_or_get_dlg = this;

    const MainWindowLayout layout = main_window_layout(state_.m_dpi_x, state_.m_dpi_y);
    setGeometry(layout.window.x, layout.window.y, layout.window.width, layout.window.height);
    setWindowTitle("KORVELIN Matrix Control");
    place_controls();
    reset_umd_strings(state_);
    apply_control_colors();
    start_network(services_);
}

CVENTALISDlg::~CVENTALISDlg() {
    if (m_p_glo_main_set_or_get_dlg == this) {
        m_p_glo_main_set_or_get_dlg = nullptr;
    }
    delete m_page;
    delete m_pSetConfigure;
    state_.m_comm.close_port(500);
}

void CVENTALISDlg::create_controls() {
    m_min_btn = new CColorButton(this);
    m_min_btn->setObjectName("min_button");
    m_min_btn->setText("-");
    m_max_btn = attach_bitmap_button(this, "max_button", "max");
    m_max_btn->hide();
    m_close_btn = new CColorButton(this);
    m_close_btn->setObjectName("close_button");
    m_close_btn->setText("x");
    for (CColorButton* b : {m_min_btn, m_close_btn}) {
        b->set_normal_color(kTitleButtonFill);
        b->set_pointed_color(kTitleButtonFill);
        b->set_pressed_color(kTitleButtonFill);
        b->set_disabled_color(kTitleButtonFill);
        b->setAutoDefault(false);
    }

    m_page_area = new QFrame(this);
    m_page_area->setObjectName("page_area");
    m_page_area->hide();
    m_scan_btn = attach_bitmap_button(this, "scan_button", "scan");
    m_set_btn = attach_bitmap_button(this, "set_button", "set");
    m_device_combo = new QComboBox(this);
    m_device_combo->setObjectName("device_combo");
    m_version_text = new QLabel("Ver 1.0.2.0", this);
    m_version_text->setObjectName("version_text");
    m_status_text = new QLabel("No Device Connected ", this);
    m_status_text->setObjectName("status_text");
    for (QLabel* label : {m_version_text, m_status_text}) {
        label->setTextFormat(Qt::PlainText);
    }
    for (BitmapButton* b : {m_max_btn, m_scan_btn, m_set_btn}) {
        b->setAutoDefault(false);
    }

    connect(m_min_btn, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_close_btn, &QPushButton::clicked, this, &QDialog::accept);
}

void CVENTALISDlg::build_window_menu() {
    window_menu_ = new QMenu(this);
    window_menu_->setObjectName("window_menu");
    QAction* minimise = window_menu_->addAction("Minimize");
    connect(minimise, &QAction::triggered, this, &QWidget::showMinimized);
    QAction* close = window_menu_->addAction("Close");
    connect(close, &QAction::triggered, this, &QDialog::accept);
    const QString about_text = QString::fromUtf8("关于 VENTALIS(&A)...");
    if (!about_text.isEmpty()) {
        window_menu_->addSeparator();
        QAction* about = window_menu_->addAction(about_text);
        about->setObjectName("about_action");
        connect(about, &QAction::triggered, this, &CVENTALISDlg::show_about);
    }
    // Alt+Space opens the window menu, as on a window with a caption.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(shortcut, &QShortcut::activated, this,
            [this] { show_window_menu(mapToGlobal(QPoint(0, 0))); });
}

void CVENTALISDlg::place_controls() {
    const MainWindowLayout l = main_window_layout(state_.m_dpi_x, state_.m_dpi_y);
    set_geometry(m_max_btn, l.max_button);
    set_up_picture_button(m_max_btn, kRestorePicture);
    set_geometry(m_min_btn, l.min_button);
    set_geometry(m_close_btn, l.close_button);
    for (CColorButton* b : {m_min_btn, m_close_btn}) {
        b->set_caption_color(kTitleButtonCaption);
    }
    set_geometry(m_status_text, l.status_text);
    set_geometry(m_device_combo, l.device_list);
    set_geometry(m_scan_btn, l.scan_button);
    set_up_picture_button(m_scan_btn, kScanPicture);
    set_geometry(m_set_btn, l.set_button);
    set_up_picture_button(m_set_btn, kSetPicture);
    set_geometry(m_page_area, l.page_area);
    const QRect area = m_page_area->geometry();
    state_.m_page_rect = {area.left(), area.top(), area.left() + area.width(),
                          area.top() + area.height()};
    set_geometry(m_version_text, l.version_text);
}

void CVENTALISDlg::apply_control_colors() {
    // Lists: light-blue text on dark grey; static texts: black on the skin's green band.
    m_device_combo->setStyleSheet(
        "QComboBox { color: rgb(60,180,255); background-color: rgb(58,58,58); }"
        "QComboBox QAbstractItemView { color: rgb(60,180,255); background-color: rgb(58,58,58);"
        " selection-background-color: rgb(60,180,255); selection-color: rgb(58,58,58); }");
    for (QLabel* label : {m_status_text, m_version_text}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Window, QColor(105, 195, 100));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
}

void CVENTALISDlg::show_window_menu(const QPoint& global_position) {
    window_menu_->popup(global_position);
}

void CVENTALISDlg::show_about() {
    CAboutDlg about(this);
    about.exec();
}

void CVENTALISDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), kBackgroundBitmap);
}

void CVENTALISDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    trace("cx = %d ,cy = %d \n", width(), height());
}

void CVENTALISDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc must never close the window.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CVENTALISDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Drag the window from anywhere on its background; the window manager does
    // it where it can, otherwise we follow the pointer ourselves.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        return;
    }
    dragging_ = true;
    drag_offset_ = event->globalPosition().toPoint() - pos();
}

void CVENTALISDlg::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - drag_offset_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CVENTALISDlg::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

void CVENTALISDlg::contextMenuEvent(QContextMenuEvent* event) {
    const int title_bar = scale_design(kTitleBarHeight, state_.m_dpi_y);
    if (event->pos().y() <= title_bar) {
        show_window_menu(event->globalPos());
        return;
    }
    QDialog::contextMenuEvent(event);
}

}  // namespace kv::ui
