#include "matrix/matrix_commands.h"

#include <cstdint>
#include <string>

#include "link/device_road.h"
#include "matrix/matrix_rules.h"
#include "protocol/matrix_texts.h"
#include "support/trace.h"
#include "verify/verified_take.h"

namespace kv {
namespace {

std::size_t slot(int port) {
    return static_cast<std::size_t>(port - 1);
}

int length_of(const std::string& text) {
    return static_cast<int>(text.size());
}

}  // namespace

bool send_matrix_text(MainState& state, const Services& services, std::string_view text) {
    trace("m_eState = %d \n", state.m_eState);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return send_to_selected(state, services, bytes, text.size(), kMatrixTextPauseMs);
}

bool send_route_command(MainState& state, const Services& services, MatrixView& view) {
    const std::uint8_t input = state.m_matrix_input;
    if (input == 0) {
        return false;
    }
    trace("m_eMatrixState = %d \n", state.m_eMatrixState);
    if (state.m_eMatrixState != 1) {
        return false;
    }
    const std::string text = route_command_text(input, state.m_matrix_pending);
    if (text.empty()) {
        return false;
    }
    trace("nomoral  sendLen = %d \n", length_of(text));
    if (!send_matrix_text(state, services, text)) {
        return false;
    }
    // Recorded only now: the status row must never show a route the switcher
    // was not sent.
    for (int j = 1; j <= kMatrixPorts; ++j) {
        if (state.m_matrix_pending[slot(j)] == input) {
            state.m_matrix_applied[slot(j)] = input;
            state.m_matrix_status[slot(j)] = input;
        }
    }
    trace("send data ok \n");
    trace("re draw  ok \n");
    refresh_status_images(state, view);
    verify_take(state, services, view, expect_route_command(input, state.m_matrix_pending));
    return true;
}

bool send_one_to_all(MainState& state, const Services& services, MatrixView& view) {
    const std::uint8_t input = state.m_matrix_input;
    if (input == 0) {
        return false;
    }
    trace("m_eMatrixState = %d \n", state.m_eMatrixState);
    if (state.m_eMatrixState != 1) {
        trace("click the null All\n");
        return false;
    }
    const std::string text = one_to_all_text(input);
    if (text.empty()) {
        return false;
    }
    trace("all nomoral sendLen = %d  \n", length_of(text));
    if (!send_matrix_text(state, services, text)) {
        return false;
    }
    state.m_matrix_applied.fill(input);
    state.m_matrix_status.fill(input);
    refresh_output_images(state, view, input);
    trace("send data ok \n");
    refresh_status_images(state, view);
    verify_take(state, services, view, expect_one_to_all(input));
    return true;
}

bool send_one_to_one(MainState& state, const Services& services, MatrixView& view) {
    if (!send_matrix_text(state, services, one_to_one_text())) {
        return false;
    }
    for (int j = 1; j <= kMatrixPorts; ++j) {
        state.m_matrix_applied[slot(j)] = static_cast<std::uint8_t>(j);
        state.m_matrix_status[slot(j)] = static_cast<std::uint8_t>(j);
    }
    select_input(state, view, kNoKey);
    refresh_output_images(state, view, kNoKey);
    state.m_matrix_input = 0;
    refresh_status_images(state, view);
    verify_take(state, services, view, expect_one_to_one());
    return true;
}

bool on_one_to_all_click(MainState& state, const Services& services, MatrixView& view) {
    if (state.m_matrix_lock != 0 || state.m_matrix_input == 0) {
        return false;
    }
    trace(" send 1 2 all \n");
    select_function_button(state, view, function_button::kOneToAll);
    return send_one_to_all(state, services, view);
}

bool on_one_to_one_click(MainState& state, const Services& services, MatrixView& view) {
    if (state.m_matrix_lock != 0) {
        return false;
    }
    select_function_button(state, view, function_button::kOneToOne);
    return send_one_to_one(state, services, view);
}

bool on_apply_click(MainState& state, const Services& services, MatrixView& view) {
    if (state.m_matrix_lock != 0 || state.m_matrix_input == 0) {
        return false;
    }
    select_function_button(state, view, function_button::kApply);
    return send_route_command(state, services, view);
}

}  // namespace kv
