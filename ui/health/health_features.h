#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "app/watch_tick.h"

class QAction;
class QLabel;

namespace kv {
struct MainState;
struct Services;
class MatrixView;
class SerialLink;
}  // namespace kv

namespace kv::ui {

class CVENTALISDlg;
class CDevicesDlg;

// The panel's additions for the desk: verified takes, multiviewers in the LAN
// search, the Devices window and the device watch. Reached from the window menu
// (and the Devices window); every one is off until the operator turns it on, and
// none changes a screen or sends a byte before.
class HealthFeatures : public QObject, private WatchProbe {
    Q_OBJECT

public:
    // How often the timer asks the watch whether a look is due.
    static constexpr int kTickMs = 100;

    explicit HealthFeatures(CVENTALISDlg& window);
    ~HealthFeatures() override;

    QAction* verify_action() const { return verify_action_; }
    QAction* lan_action() const { return lan_action_; }
    QAction* devices_action() const { return devices_action_; }
    QAction* watch_action() const { return watch_action_; }
    // The watch's own mark in the main window; shown while the watch is on.
    QLabel* watch_mark() const { return watch_mark_; }
    // None until first shown.
    CDevicesDlg* devices_window() const;

    void show_devices();
    // Verified takes for the selected switcher.
    void set_verified(bool on);
    void set_lan_multiviewers(bool on);
    void set_watching(bool on);
    bool is_watching() const;
    void set_watch_interval_ms(int ms);
    int watch_interval_ms() const;

    // One turn of the watch's timer: a look when one is due and the window is
    // not in the middle of something else.
    void tick();
    // The text of the watch's mark.
    QString watch_text() const;

    // Milliseconds of the services' clock as the time of day.
    QString time_of_day(std::int64_t clock_ms) const;

signals:
    // The watch looked (or the settings changed): views of the device health
    // show the new state.
    void health_changed();
    // The watch opened a lost serial port again.
    void serial_port_back();
    // The selected device answers again after a silence.
    void device_answers_again();

private:
    bool look() override;
    bool read_page_back() override;

    void update_menu();
    void update_mark();
    void remember();
    MatrixView* open_matrix_view();
    const SerialLink& port() const;

    CVENTALISDlg& window_;
    MainState& state_;
    Services& services_;
    QAction* verify_action_ = nullptr;
    QAction* lan_action_ = nullptr;
    QAction* devices_action_ = nullptr;
    QAction* watch_action_ = nullptr;
    QLabel* watch_mark_ = nullptr;
    QPointer<CDevicesDlg> devices_window_;
    QTimer timer_;
    bool in_look_ = false;
};

}  // namespace kv::ui
