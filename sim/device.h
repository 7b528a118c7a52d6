#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/command_log.h"
#include "sim/faults.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "sim/request.h"

namespace kv::sim {

using DeviceState = std::variant<MatrixDevice, MultiviewerDevice>;

// "MATRIX 0x82/1": the name, type and number of a device, for log lines.
std::string device_label(const DeviceState& state);

// The pure step of either kind of device.
Handled handle_request(DeviceState& state, const Request& request, Link link);

// A device shared between front-end threads and tests: its state, its faults and
// the log it writes to. Every member may be called from any thread.
class Device {
public:
    explicit Device(DeviceState state, std::shared_ptr<CommandLog> log = nullptr);

    // Applies the request, logs it, and returns the sends that carry the reply
    // as the faults shape it (none for set commands and ignored requests).
    std::vector<Delivery> respond(const Request& request, Link link);

    DeviceState state() const;
    void set_state(DeviceState state);
    bool is_matrix() const;
    std::optional<MatrixDevice> matrix() const;
    std::optional<MultiviewerDevice> multiviewer() const;

    Faults faults() const;
    void set_faults(const Faults& faults);

    std::string label() const;
    const std::shared_ptr<CommandLog>& log() const { return log_; }

private:
    mutable std::mutex mutex_;
    DeviceState state_;
    Faults faults_;
    std::shared_ptr<CommandLog> log_;
};

}  // namespace kv::sim
