/*
 * The choice is held as the selected device's key in a set in the options; without a key, reading
 * gives false and setting changes nothing.
 */
#include "app/take_verification.h"

#include "app/device_key.h"
#include "verify/verified_take.h"

namespace kv {

bool takes_verified(const MainState& state, const SerialLink& port) {
    const auto key = selected_device_key(state, port);
    return key && state.m_extras.options.verified_devices.count(*key) > 0;
}

void set_takes_verified(MainState& state, const SerialLink& port, MatrixView& view, bool on) {
    const auto key = selected_device_key(state, port);
    if (!key) {
        return;
    }
    auto& verified = state.m_extras.options.verified_devices;
    if (on) {
        verified.insert(*key);
        return;
    }
    verified.erase(*key);
    // The take is emptied before the marks are drawn from it.
    state.m_extras.take = {};
    show_route_marks(state.m_extras.take, view);
}

}  // namespace kv
