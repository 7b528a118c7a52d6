#include <unistd.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "app/demo_devices.h"
#include "app/main_state.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "transports/qt_serial_port.h"
#include "transports/qt_udp_socket.h"
#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "ports/clock.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"
#include "support/trace.h"

// Whole-process figures of the panel for scripts/bench-panel.sh, beside the
// reference windows of kv_bench_reference started the same way.
//   - the time from launch to the first painted window (launch time in
//     KV_BENCH_LAUNCH_NS, realtime ns);
//   - --hold: stay open after the first paint, for a reading of the resident
//     size from outside;
//   - --pages: every page and tab once, for /usr/bin/time -v's peak;
//   - --rescans N / --tabs N: N searches of the multiviewer (each makes its page
//     anew) or N tab changes, with the resident size after the first 50 and
//     after all N.
//
//   kv_bench_panel panel [--hold | --pages | --rescans N | --tabs N]
namespace {

constexpr int kSettleActions = 50;

std::int64_t realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds since launch, or -1 without KV_BENCH_LAUNCH_NS.
double since_launch_ms() {
    const char* launch = std::getenv("KV_BENCH_LAUNCH_NS");
    return launch ? static_cast<double>(realtime_ns() - std::atoll(launch)) / 1e6 : -1;
}

long resident_kib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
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
            // Runs once the painted window has been handed to the display.
            QTimer::singleShot(0, [this] {
                if (std::getenv("KV_BENCH_LAUNCH_NS")) {
                    std::printf("first paint %.1f ms\n", since_launch_ms());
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

void print_growth(const char* what, int count, long settled_kib, long last_kib) {
    std::printf("%s: resident after %d %ld KiB, after %d %ld KiB, growth %ld KiB\n", what,
                kSettleActions, settled_kib, count, last_kib, last_kib - settled_kib);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const double application_ms = since_launch_ms();
    const std::string kind = argc >= 2 ? argv[1] : "";
    const std::string option = argc >= 3 ? argv[2] : "";
    const int count = argc >= 4 ? std::atoi(argv[3]) : 0;
    const bool counted = option == "--rescans" || option == "--tabs";
    const bool known_option = option.empty() || option == "--hold" || option == "--pages" ||
                              (counted && count > kSettleActions);
    if (kind != "panel" || !known_option) {
        std::fprintf(stderr,
                     "usage: kv_bench_panel panel [--hold | --pages | --rescans N | --tabs N]"
                     "  (N > %d)\n",
                     kSettleActions);
        return 2;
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
    const bool devices = option == "--pages" || counted;
    if (devices) {
        std::string error;
        if (!demo.start(services, &error)) {
            std::fprintf(stderr, "simulated devices could not start: %s\n", error.c_str());
            return 1;
        }
    }
    kv::MainState state;
    kv::Links links(services);
    links.serial.port().set_port(std::make_unique<kv::QtSerialPort>());
    kv::DeviceSessions sessions(links);
    kv::ui::CVENTALISDlg window(state, services, sessions);
    // Where the launch time goes, for whoever wants to make it shorter.
    std::printf("application %.1f ms, window built %.1f ms\n", application_ms, since_launch_ms());
    auto multiviewer = [&] { return qobject_cast<kv::ui::CClass_16view_dlg*>(window.page()); };
    auto open_multiviewer = [&] {
        state.m_eState = kv::kModeSerial;
        links.serial.port().open_port(demo.serial_line(), 115200);
        window.on_scan();
        return multiviewer() != nullptr;
    };
    FirstPaint watch(&window, [&] {
        if (option == "--hold") {
            return;
        }
        if (option == "--pages") {
            // Every page and tab once: a switcher found on the LAN, then the
            // multiviewer on the serial line with each of its tabs, then Configure.
            window.on_scan();
            if (qobject_cast<kv::ui::CClass_matrix_control*>(window.page()))
                std::printf("matrix page opened\n");
            if (open_multiviewer()) {
                for (int tab :
                     {kv::ui::CClass_16view_dlg::kUmdTab, kv::ui::CClass_16view_dlg::kColorTab,
                      kv::ui::CClass_16view_dlg::kSettingTab,
                      kv::ui::CClass_16view_dlg::kControlTab}) {
                    multiviewer()->switch_tab(tab);
                    QApplication::processEvents();
                }
                std::printf("multiviewer page and its tabs opened\n");
            }
            window.on_set();
            QApplication::processEvents();
        } else if (counted && open_multiviewer()) {
            // Each action painted before the next, as an operator would see it.
            constexpr int kTabs[] = {
                kv::ui::CClass_16view_dlg::kUmdTab, kv::ui::CClass_16view_dlg::kColorTab,
                kv::ui::CClass_16view_dlg::kSettingTab, kv::ui::CClass_16view_dlg::kControlTab};
            long settled_kib = 0;
            for (int i = 0; i < count; ++i) {
                if (option == "--rescans") {
                    window.on_scan();
                } else if (auto* page = multiviewer()) {
                    page->switch_tab(kTabs[i % 4]);
                }
                window.repaint();
                QApplication::processEvents();
                if (i + 1 == kSettleActions)
                    settled_kib = resident_kib();
            }
            print_growth(option == "--rescans" ? "rescans" : "tab changes", count, settled_kib,
                         resident_kib());
        }
        window.done(0);
    });
    window.show();
    window.exec();
    return 0;
}
