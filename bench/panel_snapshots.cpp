#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <string>

#include "app/demo_devices.h"
#include "app/main_state.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "transports/qt_serial_port.h"
#include "transports/qt_udp_socket.h"
#include "multiview/multiview_page.h"
#include "ports/clock.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"
#include "support/trace.h"

// Pictures of everything the operator sees, for comparing two builds pixel for
// pixel: the main window at start, the matrix page, the multiviewer page with
// each of its tabs and every drop-down list of each tab opened, and the
// Configure dialog. Each one twice: as the screen shows it (what the display
// holds for the window) and as QWidget::grab() renders it.
//
//   kv_panel_snapshots OUTPUT_DIR
//   compare two folders with scripts/compare-snapshots.sh
namespace {

QString g_folder;
int g_taken = 0;

// Lets every posted paint and flush run, as an idle event loop would.
void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
}

void snapshot(QWidget* window, const QString& name) {
    settle();
    const QString stem =
        g_folder + QStringLiteral("/%1-%2").arg(++g_taken, 2, 10, QChar('0')).arg(name);
    window->grab().save(stem + "-grab.png");
    if (QScreen* screen = window->screen())
        screen->grabWindow(window->winId()).save(stem + "-screen.png");
}

// Opens each shown drop-down list of `page` in turn and takes its open list.
void snapshot_lists(QWidget* page, const QString& tab) {
    for (QComboBox* list : page->findChildren<QComboBox*>()) {
        if (!list->isVisible())
            continue;
        list->showPopup();
        snapshot(list->view()->window(), tab + "-" + list->objectName());
        list->hidePopup();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_panel_snapshots OUTPUT_DIR\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    kv::set_trace_sink([](std::string_view) {});
    kv::QtDatagramSocketFactory sockets;
    kv::QtNetworkInfo network;
    kv::SteadyClock clock;
    kv::ui::MessageBoxMessages messages;
    kv::Services services;
    services.sockets = &sockets;
    services.network = &network;
    services.clock = &clock;
    services.messages = &messages;
    kv::ui::DemoDevices demo;
    std::string error;
    if (!demo.start(services, &error)) {
        std::fprintf(stderr, "simulated devices could not start: %s\n", error.c_str());
        return 1;
    }
    kv::MainState state;
    kv::Links links(services);
    links.serial.port().set_port(std::make_unique<kv::QtSerialPort>());
    kv::DeviceSessions sessions(links);
    kv::ui::CVENTALISDlg window(state, services, sessions);
    window.show();
    snapshot(&window, "main");

    window.on_scan();
    snapshot(&window, "matrix");

    state.m_eState = kv::kModeSerial;
    links.serial.port().open_port(demo.serial_line(), 115200);
    window.on_scan();
    auto* unit = qobject_cast<kv::ui::CClass_16view_dlg*>(window.page());
    if (unit == nullptr) {
        std::fprintf(stderr, "the multiviewer page did not open\n");
        return 1;
    }
    const std::pair<int, const char*> tabs[] = {
        {kv::ui::CClass_16view_dlg::kControlTab, "control"},
        {kv::ui::CClass_16view_dlg::kUmdTab, "umd"},
        {kv::ui::CClass_16view_dlg::kColorTab, "color"},
        {kv::ui::CClass_16view_dlg::kSettingTab, "setting"},
    };
    for (const auto& [tab, name] : tabs) {
        unit->switch_tab(tab);
        snapshot(&window, QString("multiview-%1").arg(name));
        snapshot_lists(unit->sub_page(), name);
    }
    // Back on a tab already seen: the page is made anew and must look the same.
    unit->switch_tab(kv::ui::CClass_16view_dlg::kControlTab);
    snapshot(&window, "multiview-control-again");

    window.on_set();
    snapshot(window.configure_dialog(), "configure");
    snapshot_lists(window.configure_dialog(), "configure");
    snapshot_lists(&window, "main");
    std::printf("%d pictures in %s\n", g_taken, argv[1]);
    return 0;
}
