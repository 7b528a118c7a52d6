#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "app/page_read_back.h"
#include "multiview/layout_page.h"
#include "multiview/multiview_read_back.h"
#include "multiview/preview.h"
#include "sim/multiviewer_device.h"

namespace kv::test {

// The multiviewer's address on the memory network: 10.0.0.7.
inline constexpr std::uint32_t kUnitAddress = 0x0A000007;

// The read-back as the multiviewer page runs it when it opens: the unit read
// over its session, then what the end means for the window's record (the done
// flag, the preview's flags, the serial device's type). True when the unit
// answered.
inline bool page_read_back(MainState& state, DeviceSession& unit) {
    const auto read = read_back_multiview(unit);
    if (read) {
        note_multiview_read_back(state, unit, *read, /*by_the_page=*/true);
    }
    return read == AskOutcome::Taken;
}

// Counts the preview's repaint requests.
class CountingScreen final : public PreviewScreen {
public:
    void repaint_preview() override { ++repaints; }
    int repaints = 0;
};

// Records what the layout operations change on the page, in order.
class RecordingLayoutView final : public LayoutPageView {
public:
    void show_layout_button(int layout_number, bool selected) override {
        calls.push_back("button " + std::to_string(layout_number) + (selected ? " on" : " off"));
    }
    void enable_window(int window, bool enabled) override { enabled_[window - 1] = enabled; }

    std::vector<std::string> take() {
        auto taken = std::move(calls);
        calls.clear();
        return taken;
    }
    // How many windows, from window 1 on, are enabled (the rest must be disabled).
    int enabled_windows() const {
        int n = 0;
        while (n < 16 && enabled_[n])
            ++n;
        for (int k = n; k < 16; ++k) {
            if (enabled_[k])
                return -1;
        }
        return n;
    }

    std::vector<std::string> calls;

private:
    bool enabled_[16] = {};
};

// A multiviewer as the simulator plays it, with a few fields set apart from
// their defaults so a reply shows where it landed.
inline sim::MultiviewerDevice sample_multiviewer() {
    sim::MultiviewerDevice d;
    d.window_count = 9;
    d.resolution_code = 14;  // 720p60, index 7
    d.umd_enable = 1;
    d.audio_meter_enable = 0;
    d.audio_source = 5;
    d.resolution_enable = 1;
    d.umd_text[0] = u"CAM1";
    d.umd_text[15] = u"演播室";
    d.window_source = {3, 3, 16, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1};
    d.border_enable = 0;
    d.lock = 0;
    d.umd_text_color = sim::MultiviewerDevice::filled(2);
    d.umd_back_color = sim::MultiviewerDevice::filled(6);
    d.resolution_text_color = sim::MultiviewerDevice::filled(9);
    d.resolution_back_color = sim::MultiviewerDevice::filled(15);
    return d;
}

}  // namespace kv::test
