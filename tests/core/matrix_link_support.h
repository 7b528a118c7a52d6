#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "matrix_support.h"
#include "support/loopback_rig.h"
#include "support/sim_faults.h"

namespace kv::test {

inline sim::MatrixDevice switcher_with(std::array<std::uint8_t, 8> routes) {
    sim::MatrixDevice device;
    device.routes = routes;
    return device;
}

// The matrix operations on the loopback rig, drawing into a recording view.
class MatrixLinkFixture : public LoopbackRig {
public:
    // A switcher at 127.0.0.1, selected as after a network search (record 0x82 / 1
    // whatever the switcher's own number).
    std::shared_ptr<sim::Device> switcher_on_network(sim::MatrixDevice device = {}) {
        auto d = device_on_loopback(device);
        list_on_loopback(0x82, 1, /*selected=*/true);
        return d;
    }

    // A switcher on a serial line whose port the panel has open.
    std::shared_ptr<sim::Device> switcher_on_line(sim::MatrixDevice device = {}) {
        return device_on_line(device);
    }

    RecordingMatrixView view;
};

}  // namespace kv::test
