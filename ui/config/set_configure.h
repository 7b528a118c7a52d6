#pragma once

#include <QDialog>
#include <QRect>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv {
struct MainState;
struct Services;
struct Links;
}  // namespace kv

namespace kv::ui {

class BitmapButton;

// The Configure dialog: connection mode, serial port and baud rate, and a new
// IP address for the selected device. Created once, then shown and hidden.
class CSetConfigure : public QDialog {
    Q_OBJECT

public:
    CSetConfigure(MainState& state, Services& services, Links& links, QWidget* owner);
    ~CSetConfigure() override;

    QComboBox* mode_combo() const { return m_mode_combo; }
    QLineEdit* dev_ip_ctrl() const { return m_dev_ip_ctrl; }
    QComboBox* port_combo() const { return m_port_combo; }
    QComboBox* baud_combo() const { return m_baud_combo; }
    BitmapButton* connect_button() const { return m_connect_btn; }
    BitmapButton* change_ip_button() const { return m_change_ip_btn; }
    std::int32_t connected() const { return m_connected; }

    void set_device_ip_text(const QString& text);
    // The port was opened again without the operator (the device watch brought a
    // pulled adapter back): show it open, as Connect would.
    void show_port_open();

    void on_mode_changed(int selection);
    void on_connect();
    void on_change_ip();

signals:
    // Connect opened the serial port.
    void port_opened();

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    void on_init();
    void fill_port_list();
    void on_port_lost();

    MainState& state_;
    Services& services_;
    Links& links_;
    std::int32_t m_connected = 0;
    QRect m_icon_rect;
    QLabel* m_icon_ctrl = nullptr;

    QComboBox* m_mode_combo = nullptr;
    QLineEdit* m_dev_ip_ctrl = nullptr;
    BitmapButton* m_change_ip_btn = nullptr;
    QComboBox* m_port_combo = nullptr;
    QComboBox* m_baud_combo = nullptr;
    BitmapButton* m_connect_btn = nullptr;
};

}  // namespace kv::ui
