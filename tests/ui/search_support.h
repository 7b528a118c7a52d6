#pragma once

#include <QComboBox>
#include <QTest>
#include <QUdpSocket>
#include <memory>

#include "app/main_window.h"
#include "controls/bitmap_button.h"
#include "link/qt_serial_port.h"
#include "link/qt_udp_socket.h"
#include "sim/simulator.h"
#include "support/recorders.h"
#include "support/udp_ports.h"

namespace kv::ui::test {

inline constexpr std::uint32_t kLoopback = 0x7F000001u;

using kv::test::free_udp_port;

// The panel's window wired to real loopback sockets and a recorder for the
// operator's message boxes; the simulator stands in for the devices.
class PanelFixture {
public:
    PanelFixture() {
        services.sockets = &sockets;
        services.network = &network;
        services.clock = &clock;
        services.messages = &messages;
        services.udp.local_port = free_udp_port();
        services.udp.broadcast_address = kLoopback;
        state.m_comm.set_port(std::make_unique<QtSerialPort>());
    }

    CVENTALISDlg& window() {
        if (!window_) {
            window_ = std::make_unique<CVENTALISDlg>(state, services);
            window_->show();
        }
        return *window_;
    }

    QComboBox* device_list() { return window().device_combo(); }
    QStringList entries() {
        QStringList all;
        for (int i = 0; i < device_list()->count(); ++i)
            all << device_list()->itemText(i);
        return all;
    }

    // Chooses list entry `index` with the keyboard, as an operator would.
    void choose_entry(int index) {
        QComboBox* list = device_list();
        list->setFocus();
        list->setCurrentIndex(index == 0 ? (list->count() > 1 ? 1 : 0) : 0);
        QTest::keyClick(list, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        if (index > 1) {
            for (int i = 1; i < index; ++i)
                QTest::keyClick(list, Qt::Key_Down);
        }
    }

    sim::Simulator simulator;
    QtDatagramSocketFactory sockets;
    class NoBroadcasts final : public NetworkInfo {
    public:
        std::vector<std::uint32_t> local_broadcast_addresses() override { return {}; }
    } network;
    SteadyClock clock;
    kv::test::RecordingMessages messages;
    Services services;
    MainState state;

private:
    std::unique_ptr<CVENTALISDlg> window_;
};

}  // namespace kv::ui::test
