#pragma once

#include <QComboBox>
#include <QTest>
#include <memory>
#include <type_traits>

#include "app/main_window.h"
#include "controls/bitmap_button.h"
#include "support/loopback_rig.h"
#include "support/memory_links.h"
#include "page_wait_support.h"

namespace kv::ui::test {

using kv::test::free_udp_port;
using kv::test::kLoopback;

// The panel's window on a rig: the loopback rig (real sockets and a pty, the
// simulator's front ends as the devices, the real clock) or the memory rig
// (memory links on a test clock, for the logic of the long waits).
template <typename Rig>
class PanelOn : public Rig {
public:
    // How far the test clock moves for each look at a page's read-back.
    static constexpr int kTestClockStepMs = 20;

    using Rig::services;
    using Rig::sessions;
    using Rig::state;

    CVENTALISDlg& window() {
        if (!window_) {
            window_ = std::make_unique<CVENTALISDlg>(state, services, sessions);
            window_->show();
        }
        return *window_;
    }

    // Every page read-back under way has ended (the window's events run meanwhile).
    bool read_backs_done(std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
        if constexpr (std::is_same_v<Rig, kv::test::MemoryRig>) {
            // The memory links move on the test clock: it goes on while the page waits.
            return QTest::qWaitFor(
                [this] {
                    if (!test::read_back_pending(window_.get())) {
                        return true;
                    }
                    this->clock.sleep_ms(kTestClockStepMs);
                    return false;
                },
                static_cast<int>(timeout.count()));
        }
        return test::read_backs_done(window_.get(), timeout);
    }

    // The window goes as at the end of a run; the next window() is a new one.
    void close_window() { window_.reset(); }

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
        read_backs_done();
    }

private:
    std::unique_ptr<CVENTALISDlg> window_;
};

using PanelFixture = PanelOn<kv::test::LoopbackRig>;
using MemoryPanelFixture = PanelOn<kv::test::MemoryRig>;

}  // namespace kv::ui::test
