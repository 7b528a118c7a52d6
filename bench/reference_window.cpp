#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

// The reference windows of scripts/bench-panel.sh, in a program of their own
// that links Qt Widgets and nothing else: a bare QWidget of the panel's size,
// and the same widget with one line of text, which pays for the font system
// and nothing more. Prints the time from launch (KV_BENCH_LAUNCH_NS, realtime
// ns) to the end of the first paint; --hold stays open after it.
//
//   kv_bench_reference bare|text [--hold]
namespace {

std::int64_t realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class TextWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(20, 40, QStringLiteral("KORVELIN Matrix Control"));
    }
};

// Reports the first paint once it has been handed to the display.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, bool hold) : hold_(hold) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [this] {
                if (const char* launch = std::getenv("KV_BENCH_LAUNCH_NS")) {
                    std::printf("first paint %.1f ms\n",
                                static_cast<double>(realtime_ns() - std::atoll(launch)) / 1e6);
                    std::fflush(stdout);
                }
                if (!hold_)
                    QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool hold_;
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const std::string kind = argc >= 2 ? argv[1] : "";
    const std::string option = argc >= 3 ? argv[2] : "";
    if ((kind != "bare" && kind != "text") || (!option.empty() && option != "--hold")) {
        std::fprintf(stderr, "usage: kv_bench_reference bare|text [--hold]\n");
        return 2;
    }
    std::unique_ptr<QWidget> window;
    if (kind == "text")
        window = std::make_unique<TextWindow>();
    else
        window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    FirstPaint watch(window.get(), option == "--hold");
    window->show();
    return QApplication::exec();
}
