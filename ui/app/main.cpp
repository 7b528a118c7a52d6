#include <QApplication>

#include "app/main_state.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/services.h"
#include "link/qt_serial_port.h"
#include "link/qt_udp_socket.h"
#include "ports/clock.h"

int main(int argc, char** argv) {
    // Controls are placed in physical pixels from the screen's dpi, so Qt must
    // not scale them a second time.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORVELIN Matrix Control");
    QApplication::setApplicationVersion("1.0.2.0");

    kv::QtDatagramSocketFactory sockets;
    kv::QtNetworkInfo network;
    kv::SteadyClock clock;
    kv::ui::MessageBoxMessages messages;
    kv::Services services;
    services.sockets = &sockets;
    services.network = &network;
    services.clock = &clock;
    services.messages = &messages;

    kv::MainState state;
    state.m_comm.set_port(std::make_unique<kv::QtSerialPort>());

    {
        kv::ui::CVENTALISDlg window(state, services);
        window.show();
        window.exec();
    }
    return 0;
}
