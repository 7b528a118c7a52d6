#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <functional>

#include "health/devices_window.h"
#include "health/health_features.h"
#include "matrix_page_support.h"
#include "support/sim_faults.h"

namespace kv::ui::test {

// Waits, running the event loop (the watch's timer among it), until `done` or
// the timeout.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The matrix page fixture with the window's additions within reach.
template <typename Rig>
class HealthOn : public MatrixPageOn<Rig> {
public:
    using MatrixPageOn<Rig>::window;

    HealthFeatures& health() { return *window().health(); }
    // As the operator does it: the window menu opens, its item is chosen.
    void trigger(QAction* action) {
        ASSERT_NE(action, nullptr);
        QMenu* menu = window().window_menu();
        menu->popup(window().mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        menu->hide();
    }
    QString mark_text() { return health().watch_mark()->text(); }
    // The requests the simulator's devices received (the loopback rig).
    std::size_t requests() { return this->simulator.log()->size(); }
};

using HealthFixture = HealthOn<kv::test::LoopbackRig>;
using MemoryHealthFixture = HealthOn<kv::test::MemoryRig>;

}  // namespace kv::ui::test
