#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "controls/bitmap_button.h"
#include "controls/skin_catalogue.h"
#include "matrix/matrix_page.h"
#include "search_support.h"
#include "sim/pty_front_end.h"

namespace kv::ui::test {

// Picture IDs of a row of digit keys showing `digits` (1..8), all green or all grey.
inline std::vector<int> digit_pictures(std::vector<int> digits, bool green) {
    std::vector<int> ids;
    for (int d : digits)
        ids.push_back(digit_key_picture(d, green));
    return ids;
}

// The keys' own digits, grey: how every row starts.
inline std::vector<int> grey_row() {
    return digit_pictures({1, 2, 3, 4, 5, 6, 7, 8}, false);
}

// A row of keys showing their own digits, green where listed.
inline std::vector<int> lit_row(std::initializer_list<int> green) {
    std::vector<int> ids = grey_row();
    for (int k : green)
        ids[static_cast<std::size_t>(k - 1)] = digit_key_picture(k, true);
    return ids;
}

// The main window with the matrix page as an operator reaches it: a device
// chosen in the list opens it. On the loopback rig the simulator is the
// switcher; on the memory rig a simulated switcher answers on memory links.
template <typename Rig>
class MatrixPageOn : public PanelOn<Rig> {
public:
    using PanelOn<Rig>::window;
    using PanelOn<Rig>::device_list;
    using PanelOn<Rig>::read_backs_done;

    // A switcher at 127.0.0.1, listed as a network search lists it.
    std::shared_ptr<sim::Device> switcher_on_network(sim::MatrixDevice device = {}) {
        auto d = this->device_on_loopback(device);
        this->list_on_loopback(device.type, device.number, /*selected=*/false);
        device_list()->addItem("MATRIX_127.0.0.1");
        return d;
    }

    // A switcher on a pseudo-terminal; the port is opened only when asked.
    std::shared_ptr<sim::Device> switcher_on_line(sim::MatrixDevice device, bool open_port) {
        return this->device_on_line(device, open_port);
    }

    // The operator picks the first (only) entry of the device list.
    CClass_matrix_control* choose_device() {
        window().on_device_selected(0);
        return page();
    }

    // The page as the operator finds it once its read-back has ended.
    CClass_matrix_control* page() {
        EXPECT_TRUE(read_backs_done());
        return qobject_cast<CClass_matrix_control*>(window().page());
    }

    BitmapButton* button(const QString& name) {
        CClass_matrix_control* open = page();
        BitmapButton* found = open ? open->findChild<BitmapButton*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void click_key(const char* row, int key) { click(QString("%1_key_%2").arg(row).arg(key)); }

    int picture(const QString& name) {
        BitmapButton* b = button(name);
        return b ? b->picture_id() : -1;
    }
    std::vector<int> row(const char* row) {
        std::vector<int> ids;
        for (int k = 1; k <= 8; ++k)
            ids.push_back(picture(QString("%1_key_%2").arg(row).arg(k)));
        return ids;
    }
    // Every picture button of the page and its panel, by name.
    std::map<QString, int> all_pictures() {
        std::map<QString, int> all;
        CClass_matrix_control* open = page();
        for (BitmapButton* b : open->findChildren<BitmapButton*>()) {
            all[b->objectName()] = b->picture_id();
        }
        return all;
    }
};

using MatrixPageFixture = MatrixPageOn<kv::test::LoopbackRig>;
using MemoryMatrixPageFixture = MatrixPageOn<kv::test::MemoryRig>;

}  // namespace kv::ui::test
