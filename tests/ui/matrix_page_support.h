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

// The main window with the simulator as the switcher, and the matrix page as an
// operator reaches it: a device chosen in the list opens it.
class MatrixPageFixture : public PanelFixture {
public:
    // A switcher at 127.0.0.1, listed as a network search lists it.
    std::shared_ptr<sim::Device> switcher_on_network(sim::MatrixDevice device = {}) {
        auto d = simulator.add_matrix(device);
        auto& udp = simulator.add_udp(d, kLoopback, 0);
        std::string error;
        EXPECT_TRUE(simulator.start(&error)) << error;
        services.udp.device_port = udp.port();
        state.m_eState = kModeNetwork;
        state.m_device_list_source = DeviceListSource::Network;
        state.m_device_list[0].set_address_text("127.0.0.1");
        state.m_device_list[0].device_type = device.type;
        state.m_device_list[0].device_number = device.number;
        state.m_found_count = 1;
        device_list()->addItem("MATRIX_127.0.0.1");
        return d;
    }

    // A switcher on a pseudo-terminal; the port is opened only when asked.
    std::shared_ptr<sim::Device> switcher_on_line(sim::MatrixDevice device, bool open_port) {
        auto d = simulator.add_matrix(device);
        line = &simulator.add_pty(d);
        std::string error;
        EXPECT_TRUE(simulator.start(&error)) << error;
        state.m_eState = kModeSerial;
        if (open_port) {
            EXPECT_TRUE(state.m_comm.open_port(line->slave_path(), 115200));
        }
        return d;
    }

    // The operator picks the first (only) entry of the device list.
    CClass_matrix_control* choose_device() {
        window().on_device_selected(0);
        return page();
    }

    CClass_matrix_control* page() { return qobject_cast<CClass_matrix_control*>(window().page()); }

    BitmapButton* button(const QString& name) {
        BitmapButton* found = page() ? page()->findChild<BitmapButton*>(name) : nullptr;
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
        for (BitmapButton* b : page()->findChildren<BitmapButton*>()) {
            all[b->objectName()] = b->picture_id();
        }
        return all;
    }

    bool log_reaches(std::size_t count) {
        return simulator.log()->wait_for_size(count, std::chrono::seconds(5));
    }
    std::string received(std::size_t index) {
        const auto bytes = simulator.log()->entries().at(index).bytes;
        return std::string(bytes.begin(), bytes.end());
    }

    sim::PtyFrontEnd* line = nullptr;
};

}  // namespace kv::ui::test
