#pragma once

#include <QTest>
#include <QWidget>
#include <chrono>

#include "app/page_wait.h"

namespace kv::ui::test {

// Whether a page read-back under `root` (a window, or a page made alone) is
// still under way.
inline bool read_back_pending(const QWidget* root) {
    if (root == nullptr) {
        return false;
    }
    for (const PageWait* wait : root->findChildren<PageWait*>()) {
        if (wait->pending()) {
            return true;
        }
    }
    return false;
}

// Runs the window's events until every page read-back under `root` has ended,
// as an operator waits for a page to fill; false when one is still under way
// after `timeout`.
inline bool read_backs_done(const QWidget* root,
                            std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    return QTest::qWaitFor([root] { return !read_back_pending(root); },
                           static_cast<int>(timeout.count()));
}

}  // namespace kv::ui::test
