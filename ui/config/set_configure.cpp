/*
 * Builds the dialog that picks the connection mode, opens or closes the serial port and changes
 * the selected device's IP address. The operator's choices go straight into the shared MainState
 * and Links, so there is no separate step that applies them. The connect button's picture, the
 * enabled state of the two serial lists and m_connected together mirror the port; on_connect,
 * on_port_lost and show_port_open must change them together.
 */
#include "config/set_configure.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app/device_ip.h"
#include "app/main_state.h"
#include "controls/bitmap_button.h"
#include "controls/drop_down.h"
#include "controls/key_filter.h"
#include "controls/page_skin.h"
#include "transports/serial_port_names.h"
#include "ports/services.h"
#include "protocol/ipv4_text.h"
#include "support/design_scale.h"
#include "support/trace.h"

namespace kv::ui {
namespace {

constexpr int kBackgroundBitmap = 245;
constexpr int kConnectPicture = 237;
constexpr int kDisconnectPicture = 238;
constexpr int kSetIpPicture = 253;
const char* const kBaudRates[] = {"9600", "19200", "38400", "57600", "115200"};

}  // namespace

CSetConfigure::CSetConfigure(MainState& state, Services& services, Links& links, QWidget* owner)
    : QDialog(owner), state_(state), services_(services), links_(links) {
    setObjectName("configure_dialog");
    setWindowTitle("Configure");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    on_init();
    new EnterEscapeFilter(this);
}

CSetConfigure::~CSetConfigure() {
    // The handler captures this dialog, while the links are only referenced here; clearing it
    // keeps a later port loss from calling into a destroyed dialog.
    links_.serial.port().set_lost_handler(nullptr);
}

void CSetConfigure::on_init() {
    // Positions go through these with the DPI held in the state; the buttons' 200 by 50 size is
    // given unscaled.
    const auto sx = [this](int v) { return scale_design(v, state_.m_dpi_x); };
    const auto sy = [this](int v) { return scale_design(v, state_.m_dpi_y); };

    m_mode_combo = new QComboBox(this);
    m_mode_combo->setObjectName("mode_combo");
    m_dev_ip_ctrl = new QLineEdit(this);
    m_dev_ip_ctrl->setObjectName("dev_ip_ctrl");
    // Each 0 takes an optional digit, so an octet may be left shorter than three digits or empty;
    // check_new_device_address judges the result.
    m_dev_ip_ctrl->setInputMask("000.000.000.000");
    m_change_ip_btn = attach_bitmap_button(this, "change_ip_button", "Change  IP");
    // The operator may also type a device path the system does not list (a
    // pseudo-terminal, a /dev/serial/by-id link), so the port list is editable.
    m_port_combo = new QComboBox(this);
    m_port_combo->setObjectName("port_combo");
    m_port_combo->setEditable(true);
    m_port_combo->setInsertPolicy(QComboBox::NoInsert);
    m_baud_combo = new QComboBox(this);
    m_baud_combo->setObjectName("baud_combo");
    m_connect_btn = attach_bitmap_button(this, "connect_button", "Connect");
    m_icon_ctrl = new QLabel(this);
    m_icon_ctrl->setObjectName("icon_ctrl");
    m_icon_ctrl->setGeometry(sx(20), sy(20), 32, 32);
    m_icon_ctrl->hide();
    m_icon_rect = QRect(QPoint(0, 0), m_icon_ctrl->size());

    fill_port_list();
    for (const char* rate : kBaudRates) {
        m_baud_combo->addItem(rate);
    }
    m_baud_combo->setCurrentIndex(0);

    m_change_ip_btn->setGeometry(sx(175), sy(120), 200, 50);
    set_up_picture_button(m_change_ip_btn, kSetIpPicture);
    m_connect_btn->setGeometry(sx(175), sy(260), 200, 50);
    set_up_picture_button(m_connect_btn, kConnectPicture);
    // The lists' 30 pixels are their open height; closed they are one line, so
    // the baud list stays clear of CONNECT below it. Their look comes first: it
    // decides how high one line is.
    page_control_colors(this);
    place_drop_down(m_mode_combo, QRect(sx(180), sy(35), sx(180), 30));
    m_dev_ip_ctrl->setGeometry(sx(180), sy(90), sx(180), sy(20));
    place_drop_down(m_port_combo, QRect(sx(180), sy(195), sx(180), 30));
    place_drop_down(m_baud_combo, QRect(sx(180), sy(235), sx(180), 30));
    for (BitmapButton* b : {m_change_ip_btn, m_connect_btn}) {
        // Buttons in a QDialog are auto-default otherwise, and Enter in a field could press one of
        // them.
        b->setAutoDefault(false);
    }

    m_mode_combo->addItem("Serial Port");
    m_mode_combo->addItem("LAN Port");
    m_mode_combo->setCurrentIndex(state_.m_eState == kModeSerial ? 0 : 1);
    // Both lists start disabled in either mode; the operator's choice of Serial Port enables them
    // through on_mode_changed.
    m_port_combo->setEnabled(false);
    m_baud_combo->setEnabled(false);

    // Only the operator's choices act; filling or selecting in code does not.
    connect(m_mode_combo, &QComboBox::activated, this, &CSetConfigure::on_mode_changed);
    connect(m_connect_btn, &QAbstractButton::clicked, this, &CSetConfigure::on_connect);
    connect(m_change_ip_btn, &QAbstractButton::clicked, this, &CSetConfigure::on_change_ip);
    links_.serial.port().set_lost_handler([this] { on_port_lost(); });
}

void CSetConfigure::fill_port_list() {
    m_port_combo->clear();
    std::vector<std::string> names = list_serial_port_names();
    // Configured extra ports join the system's before sorting, so both appear as one ordered list.
    names.insert(names.end(), services_.extra_serial_ports.begin(),
                 services_.extra_serial_ports.end());
    for (const std::string& name : sort_serial_port_names(std::move(names))) {
        m_port_combo->addItem(QString::fromStdString(name));
    }
    // With no names, -1 leaves nothing selected; a path can still be typed.
    m_port_combo->setCurrentIndex(m_port_combo->count() > 0 ? 0 : -1);
}

void CSetConfigure::set_device_ip_text(const QString& text) {
    m_dev_ip_ctrl->setText(text);
}

// Switches which fields can be used and records the mode. Choosing LAN also resets the button and
// m_connected but does not close the serial port, a state on_connect allows for.
void CSetConfigure::on_mode_changed(int selection) {
    if (selection == 0) {
        m_port_combo->setEnabled(true);
        m_baud_combo->setEnabled(true);
        m_dev_ip_ctrl->setEnabled(false);
        state_.m_eState = kModeSerial;
    } else if (selection == 1) {
        m_port_combo->setEnabled(false);
        m_baud_combo->setEnabled(false);
        m_dev_ip_ctrl->setEnabled(true);
        state_.m_eState = kModeNetwork;
        set_button_bitmap(m_connect_btn, kConnectPicture);
        m_connected = 0;
    }
}

// Toggles the serial port: closes it when m_connected is set, otherwise opens the chosen one. Does
// nothing in network mode.
void CSetConfigure::on_connect() {
    if (state_.m_eState == kModeNetwork) {
        return;
    }
    int picture = kConnectPicture;
    if (m_connected != 0) {
        links_.serial.port().close_port(500);
        m_port_combo->setEnabled(true);
        m_baud_combo->setEnabled(true);
    } else {
        const std::string port = m_port_combo->currentText().trimmed().toStdString();
        const int baud = m_baud_combo->currentText().toInt();
        // The port can be open while m_connected is 0, for example after a switch to LAN and back,
        // so it is closed before being opened with the present choices.
        if (links_.serial.port().is_open()) {
            trace("close the com \n");
            links_.serial.port().close_port(500);
        }
        const bool opened = links_.serial.port().open_port(port, baud);
        trace(opened ? "com open success \n" : "com open failed \n");
        // A failed open leaves before the toggle below: picture, flag and lists stay as they were,
        // and the operator can try again.
        if (!links_.serial.port().is_open()) {
            return;
        }
        m_port_combo->setEnabled(false);
        m_baud_combo->setEnabled(false);
        picture = kDisconnectPicture;
    }
    set_button_bitmap(m_connect_btn, picture);
    // The flag is either 0 or all bits set: ~0 gives -1 and ~-1 gives 0. Storing 1 would break the
    // toggle, since ~1 is -2, which still counts as connected.
    m_connected = ~m_connected;
    update(m_icon_rect);
    if (m_connected != 0) {
        emit port_opened();
    }
}

// The adapter went away under us: show the port as closed so it can be chosen again.
void CSetConfigure::on_port_lost() {
    m_connected = 0;
    set_button_bitmap(m_connect_btn, kConnectPicture);
    // In LAN mode the lists stay disabled, as on_mode_changed left them.
    if (state_.m_eState == kModeSerial) {
        m_port_combo->setEnabled(true);
        m_baud_combo->setEnabled(true);
    }
}

// Brings the dialog in line with a port that is already open, without emitting port_opened.
void CSetConfigure::show_port_open() {
    if (!links_.serial.port().is_open()) {
        return;
    }
    // All bits set, as on_connect's toggle leaves it, so the next press closes the port and
    // returns the flag to 0.
    m_connected = ~0;
    set_button_bitmap(m_connect_btn, kDisconnectPicture);
    m_port_combo->setEnabled(false);
    m_baud_combo->setEnabled(false);
}

void CSetConfigure::on_change_ip() {
    // The selection first: without a device the field does not matter.
    if (selected_device(state_) == nullptr) {
        services_.messages->error("Please choose a device", MessageButtons::Ok);
        return;
    }
    // The display text keeps unfilled mask positions as spaces, so 10 typed in the first octet
    // arrives as "10 ." with its blank.
    const NewDeviceAddress typed =
        check_new_device_address(m_dev_ip_ctrl->displayText().toStdString());
    if (!typed.address) {
        services_.messages->error(typed.problem, MessageButtons::Ok);
        return;
    }
    // Reset first, so nothing of an earlier entry remains beyond the copied bytes. This must come
    // before change_device_ip, which is handed the state and not the typed address.
    state_.ip_settings = {};
    std::copy(typed.address->begin(), typed.address->end(), state_.ip_settings.begin());
    change_device_ip(state_, links_);
}

void CSetConfigure::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), kBackgroundBitmap);
}

// Escape or the title bar's close only hides the dialog: the base reject is not called, so
// finished and rejected are not emitted, and the object keeps its fields and its port-lost
// handler.
void CSetConfigure::reject() {
    trace(" close \n");
    hide();
}

}  // namespace kv::ui
