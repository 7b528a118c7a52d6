#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "controls/bitmap_button.h"
#include "multiview/control_page.h"
#include "multiview/multiview_page.h"
#include "search_support.h"
#include "sim/multiviewer_device.h"
#include "state/multiview_unit.h"
#include "support/hex.h"

namespace kv::ui::test {

// The fill inside a preview window.
inline const QColor kInnerFill(55, 55, 55);

// One field of the 16 windows, window 1 first.
template <typename Field>
std::array<Field, mv::kWindows> window_fields(const MultiviewUnit& unit,
                                              Field WindowState::*field) {
    std::array<Field, mv::kWindows> all{};
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = unit.windows[k].*field;
    return all;
}

// The main window with the simulator as the multiviewer, and the multiviewer
// page as an operator reaches it: the device chosen in the list opens it.
class MultiviewPageFixture : public PanelFixture {
public:
    // A multiviewer at 127.0.0.1 with type A1 and number 01 in its record. The
    // network search lists switchers only, so the record is set up by hand.
    std::shared_ptr<sim::Device> unit_on_network(sim::MultiviewerDevice device = {}) {
        auto d = device_on_loopback(device);
        list_on_loopback(0xA1, 0x01, /*selected=*/false);
        device_list()->addItem("MULTIVIEW_127.0.0.1");
        return d;
    }

    // A multiviewer on a pseudo-terminal, listed as a serial search lists it:
    // no address, type and number 00.
    std::shared_ptr<sim::Device> unit_on_line(sim::MultiviewerDevice device = {},
                                              bool open_port = true) {
        auto d = device_on_line(device, open_port);
        state.m_serial_device_type = 0xA1;
        state.m_device_list_source = DeviceListSource::Serial;
        state.m_serial_device = {};
        state.m_found_count = 1;
        device_list()->addItem("MULTIVIEW");
        return d;
    }

    // The session of the unit the list's first entry names, whether the operator
    // has chosen it yet or not: what the panel knows of that unit.
    MultiviewUnit& listed_unit() {
        const std::int8_t chosen = state.m_device_index;
        state.m_device_index = 0;
        DeviceSession& unit = session();
        state.m_device_index = chosen;
        return unit.multiviewer;
    }

    // The operator picks the first (only) entry of the device list.
    CClass_16view_dlg* choose_device() {
        window().on_device_selected(0);
        return frame();
    }

    // The page as the operator finds it once its read-back has ended.
    CClass_16view_dlg* frame() {
        EXPECT_TRUE(read_backs_done());
        return qobject_cast<CClass_16view_dlg*>(window().page());
    }
    CClass_16view_control* control_page() {
        return frame() ? qobject_cast<CClass_16view_control*>(frame()->sub_page()) : nullptr;
    }

    template <typename T>
    T* child(const QString& name) {
        T* found = frame() ? frame()->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A click, and the read-back it starts (the layout tab's), waited for.
    void click(const QString& name) {
        if (auto* b = child<BitmapButton>(name))
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(read_backs_done());
    }
    void click_layout(int layout_number) { click(QString("layout_button_%1").arg(layout_number)); }
    int picture(const QString& name) {
        auto* b = child<BitmapButton>(name);
        return b ? b->picture_id() : -1;
    }
    // Pictures of layout buttons 1..7.
    std::vector<int> layout_pictures() {
        std::vector<int> ids;
        for (int j = 1; j <= 7; ++j)
            ids.push_back(picture(QString("layout_button_%1").arg(j)));
        return ids;
    }
    // How many WIN lists, from WIN 1 on, are enabled; -1 if the enabled ones are
    // not the first n or a label disagrees with its list.
    int enabled_windows() {
        int n = 0;
        bool gap = false;
        for (int k = 1; k <= 16; ++k) {
            auto* list = child<QComboBox>(QString("source_list_%1").arg(k));
            auto* label = child<QLabel>(QString("win_label_%1").arg(k));
            if (!list || !label || list->isEnabled() != label->isEnabled())
                return -1;
            if (list->isEnabled()) {
                if (gap)
                    return -1;
                ++n;
            } else {
                gap = true;
            }
        }
        return n;
    }

    // Chooses entry `entry` of a list with the keyboard, as an operator would.
    void choose(QComboBox* list, int entry) {
        ASSERT_NE(list, nullptr);
        list->setFocus();
        const int from = list->currentIndex();
        if (from < 0) {
            QTest::keyClick(list, Qt::Key_Down);  // the first entry
            for (int i = 0; i < entry; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            return;
        }
        for (int i = from; i < entry; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = from; i > entry; --i)
            QTest::keyClick(list, Qt::Key_Up);
    }

    // Requests the unit received, as hex, from `first` on.
    std::vector<std::string> requests(std::size_t first = 0) {
        std::vector<std::string> all;
        const auto entries = simulator.log()->entries();
        for (std::size_t i = first; i < entries.size(); ++i)
            all.push_back(kv::test::to_hex(entries[i].bytes));
        return all;
    }
    std::string last_request() {
        const auto all = requests();
        return all.empty() ? std::string() : all.back();
    }
};

inline const std::string kSerialReadBack =
    "A5 6C 14 00 00 00 00 00 00 00 00 00 00 00 00 00 32 57 01 AE";
inline const std::string kNetworkReadBack =
    "A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE";

}  // namespace kv::ui::test
