/*
 * Lets several threads share one simulated device. respond() takes a request through the device's
 * pure step, undoes refused routes and plans the sends under one lock, so no other thread sees a
 * half-applied request. It then logs the outcome and hands the timed sends to the caller, who does
 * the sending. The getters return copies taken under the same lock.
 */
#include "sim/device.h"

#include <cstdio>

#include "sim/describe.h"

namespace kv::sim {

std::string device_label(const DeviceState& state) {
    return std::visit(
        [](const auto& d) {
            char id[32];
            std::snprintf(id, sizeof id, " 0x%02X/%u", d.type, d.number);
            return std::string(d.name.begin(), d.name.end()) + id;
        },
        state);
}

Handled handle_request(DeviceState& state, const Request& request, Link link) {
    // This picks the overload for the concrete device type. It cannot call itself, since a
    // DeviceState& does not bind to a single alternative.
    return std::visit([&](auto& d) { return handle_request(d, request, link); }, state);
}

Device::Device(DeviceState state, std::shared_ptr<CommandLog> log)
    : state_(std::move(state)), log_(log ? std::move(log) : std::make_shared<CommandLog>()) {}

std::vector<Delivery> Device::respond(const Request& request, Link link) {
    LogEntry entry;
    std::vector<Delivery> plan;
    {
        std::lock_guard lock(mutex_);
        entry.device = device_label(state_);
        auto* switcher = std::get_if<MatrixDevice>(&state_);
        // Must be copied before handle_request() changes the routes. A multiviewer gets zeros that
        // are not used.
        const auto routes_before = switcher ? switcher->routes : std::array<std::uint8_t, 8>{};
        Handled handled = handle_request(state_, request, link);
        // The size before any faults, read while the reply is still here; plan_delivery() takes it
        // over below.
        entry.reply_size = handled.reply.size();
        entry.note = std::move(handled.note);
        if (!handled.reply.empty()) {
            entry.faults = describe_faults(faults_);
        }
        if (switcher && faults_.refused_outputs != 0) {
            const std::uint8_t kept =
                refuse_routes(routes_before, switcher->routes, faults_.refused_outputs);
            if (kept != 0) {
                entry.faults = "route to outputs " + list_outputs(kept) + " refused";
            }
        }
        plan = plan_delivery(std::move(handled.reply), faults_);
    }
    // The device lock is released before logging, so a log listener may call back into this
    // device.
    entry.link = link;
    entry.kind = request.kind;
    entry.bytes = request.bytes;
    entry.description = describe_request(request);
    log_->add(std::move(entry));
    return plan;
}

DeviceState Device::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void Device::set_state(DeviceState state) {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
}

bool Device::is_matrix() const {
    std::lock_guard lock(mutex_);
    return std::holds_alternative<MatrixDevice>(state_);
}

std::optional<MatrixDevice> Device::matrix() const {
    std::lock_guard lock(mutex_);
    if (const auto* m = std::get_if<MatrixDevice>(&state_))
        return *m;
    return std::nullopt;
}

std::optional<MultiviewerDevice> Device::multiviewer() const {
    std::lock_guard lock(mutex_);
    if (const auto* m = std::get_if<MultiviewerDevice>(&state_))
        return *m;
    return std::nullopt;
}

Faults Device::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void Device::set_faults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

std::string Device::label() const {
    std::lock_guard lock(mutex_);
    return device_label(state_);
}

}  // namespace kv::sim
