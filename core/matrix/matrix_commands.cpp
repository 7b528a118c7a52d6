#include "matrix/matrix_commands.h"

#include <cstdint>
#include <string>

#include "matrix/matrix_rules.h"
#include "protocol/matrix_texts.h"
#include "support/trace.h"

namespace kv {
namespace {

std::size_t slot(int port) {
    return static_cast<std::size_t>(port - 1);
}

int length_of(const std::string& text) {
    return static_cast<int>(text.size());
}

}  // namespace

bool send_matrix_text(DeviceSession& switcher, std::string_view text) {
    // The connection mode the link stands for: 1 the network, 0 the serial line.
    trace("m_eState = %d \n", link_flag_of(switcher.link()));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return switcher.send(bytes, text.size(), kMatrixTextPauseMs);
}

std::optional<RouteExpectation> send_route_command(MatrixPageState& page, DeviceSession& switcher,
                                                   MatrixView& view) {
    const std::uint8_t input = page.m_matrix_input;
    if (input == 0) {
        return std::nullopt;
    }
    trace("m_eMatrixState = %d \n", page.m_eMatrixState);
    if (page.m_eMatrixState != 1) {
        return std::nullopt;
    }
    const std::string text = route_command_text(input, page.m_matrix_pending);
    if (text.empty()) {
        return std::nullopt;
    }
    trace("nomoral  sendLen = %d \n", length_of(text));
    if (!send_matrix_text(switcher, text)) {
        return std::nullopt;
    }
    // Recorded only now: the status row must never show a route the switcher
    // was not sent.
    MatrixRow& status = switcher.switcher.routes;
    for (int j = 1; j <= kMatrixPorts; ++j) {
        if (page.m_matrix_pending[slot(j)] == input) {
            page.m_matrix_applied[slot(j)] = input;
            status[slot(j)] = input;
        }
    }
    trace("send data ok \n");
    trace("re draw  ok \n");
    refresh_status_images(status, view);
    return expect_route_command(input, page.m_matrix_pending);
}

std::optional<RouteExpectation> send_one_to_all(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view) {
    const std::uint8_t input = page.m_matrix_input;
    if (input == 0) {
        return std::nullopt;
    }
    trace("m_eMatrixState = %d \n", page.m_eMatrixState);
    if (page.m_eMatrixState != 1) {
        trace("click the null All\n");
        return std::nullopt;
    }
    const std::string text = one_to_all_text(input);
    if (text.empty()) {
        return std::nullopt;
    }
    trace("all nomoral sendLen = %d  \n", length_of(text));
    if (!send_matrix_text(switcher, text)) {
        return std::nullopt;
    }
    page.m_matrix_applied.fill(input);
    switcher.switcher.routes.fill(input);
    refresh_output_images(page, view, input);
    trace("send data ok \n");
    refresh_status_images(switcher.switcher.routes, view);
    return expect_one_to_all(input);
}

std::optional<RouteExpectation> send_one_to_one(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view) {
    if (!send_matrix_text(switcher, one_to_one_text())) {
        return std::nullopt;
    }
    for (int j = 1; j <= kMatrixPorts; ++j) {
        page.m_matrix_applied[slot(j)] = static_cast<std::uint8_t>(j);
        switcher.switcher.routes[slot(j)] = static_cast<std::uint8_t>(j);
    }
    select_input(page, view, kNoKey);
    refresh_output_images(page, view, kNoKey);
    page.m_matrix_input = 0;
    refresh_status_images(switcher.switcher.routes, view);
    return expect_one_to_one();
}

std::optional<RouteExpectation> on_one_to_all_click(MatrixPageState& page,
                                                    DeviceSession& switcher, MatrixView& view) {
    if (page.m_matrix_lock != 0 || page.m_matrix_input == 0) {
        return std::nullopt;
    }
    trace(" send 1 2 all \n");
    select_function_button(page, view, function_button::kOneToAll);
    return send_one_to_all(page, switcher, view);
}

std::optional<RouteExpectation> on_one_to_one_click(MatrixPageState& page,
                                                    DeviceSession& switcher, MatrixView& view) {
    if (page.m_matrix_lock != 0) {
        return std::nullopt;
    }
    select_function_button(page, view, function_button::kOneToOne);
    return send_one_to_one(page, switcher, view);
}

std::optional<RouteExpectation> on_apply_click(MatrixPageState& page, DeviceSession& switcher,
                                               MatrixView& view) {
    if (page.m_matrix_lock != 0 || page.m_matrix_input == 0) {
        return std::nullopt;
    }
    select_function_button(page, view, function_button::kApply);
    return send_route_command(page, switcher, view);
}

}  // namespace kv
