#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/demo_devices.h"
#include "app/main_state.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/services.h"
#include "link/qt_serial_port.h"
#include "link/qt_udp_socket.h"
#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "ports/clock.h"
#include "support/trace.h"

// Whole-process figures for scripts/bench-panel.sh: the time from launch to the
// first painted window, for the panel and for a bare Qt window started the same
// way, and a walk through every page and tab so /usr/bin/time -v can report the
// panel's peak memory. The launch time comes in KV_BENCH_LAUNCH_NS (realtime ns).
//
//   kv_bench_panel bare|panel [--pages]
namespace {

std::int64_t realtime_ns();

// Milliseconds since launch, or -1 without KV_BENCH_LAUNCH_NS.
double since_launch_ms() {
    const char* launch = std::getenv("KV_BENCH_LAUNCH_NS");
    return launch ? static_cast<double>(realtime_ns() - std::atoll(launch)) / 1e6 : -1;
}

std::int64_t realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Reports the first paint of a window once it has been drawn, then runs `next`.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> next) : next_(std::move(next)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [this] {
                const char* launch = std::getenv("KV_BENCH_LAUNCH_NS");
                if (launch) {
                    const double ms = static_cast<double>(realtime_ns() - std::atoll(launch)) / 1e6;
                    std::printf("first paint %.1f ms\n", ms);
                    std::fflush(stdout);
                }
                next_();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> next_;
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const double application_ms = since_launch_ms();
    const bool panel = argc >= 2 && std::strcmp(argv[1], "panel") == 0;
    const bool pages = argc >= 3 && std::strcmp(argv[2], "--pages") == 0;
    if (argc < 2 || (!panel && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: kv_bench_panel bare|panel [--pages]\n");
        return 2;
    }
    if (!panel) {
        // The panel's own window size, nothing in it.
        QWidget bare;
        bare.resize(1000, 700);
        FirstPaint watch(&bare, [] { QApplication::quit(); });
        bare.show();
        return app.exec();
    }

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
    if (pages) {
        std::string error;
        if (!demo.start(services, &error)) {
            std::fprintf(stderr, "simulated devices could not start: %s\n", error.c_str());
            return 1;
        }
    }
    kv::MainState state;
    state.m_comm.set_port(std::make_unique<kv::QtSerialPort>());
    kv::ui::CVENTALISDlg window(state, services);
    // Where the launch time goes, for whoever wants to make it shorter.
    std::printf("application %.1f ms, window built %.1f ms\n", application_ms, since_launch_ms());
    FirstPaint watch(&window, [&] {
        if (!pages) {
            window.done(0);
            return;
        }
        // Every page and tab once: a switcher found on the LAN, then the
        // multiviewer on the serial line with each of its tabs, then Configure.
        window.on_scan();
        if (qobject_cast<kv::ui::CClass_matrix_control*>(window.page()))
            std::printf("matrix page opened\n");
        state.m_eState = kv::kModeSerial;
        state.m_comm.open_port(demo.serial_line(), 115200);
        window.on_scan();
        if (auto* unit = qobject_cast<kv::ui::CClass_16view_dlg*>(window.page())) {
            for (int tab :
                 {kv::ui::CClass_16view_dlg::kUmdTab, kv::ui::CClass_16view_dlg::kColorTab,
                  kv::ui::CClass_16view_dlg::kSettingTab, kv::ui::CClass_16view_dlg::kControlTab}) {
                unit->switch_tab(tab);
                QApplication::processEvents();
            }
            std::printf("multiviewer page and its tabs opened\n");
        }
        window.on_set();
        QApplication::processEvents();
        window.done(0);
    });
    window.show();
    window.exec();
    return 0;
}
