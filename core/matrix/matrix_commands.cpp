/*
 * Turns clicks on the matrix page's function buttons into routing commands. A click handler checks
 * the lock, lights its button and calls the matching send function, which has the switcher session
 * send the text and then brings page state and pictures into step. The send functions change the
 * page only after the session reports the text sent, so a failed send leaves the applied routes as
 * they were. By then the session's own route table already holds the new routes, which is why the
 * status row can be drawn from it.
 */
#include "matrix/matrix_commands.h"

#include <cstdint>
#include <string>

#include "matrix/matrix_rules.h"
#include "protocol/matrix_texts.h"
#include "support/trace.h"

namespace kv {
namespace {

// Ports count from 1 and row elements from 0, so port 8 is element 7; port 0 would wrap round to a
// huge index.
std::size_t slot(int port) {
    return static_cast<std::size_t>(port - 1);
}

}  // namespace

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
    const auto routed = route_outputs(switcher, input, page.m_matrix_pending);
    if (!routed) {
        return std::nullopt;
    }
    // Only outputs pending for this input change: with input 3 pending on outputs 1, 4 and 8,
    // elements 0, 3 and 7 become 3 and the others keep their older routes. The OUTPUT keys need no
    // redraw, because a pending match already counts as green.
    for (int j = 1; j <= kMatrixPorts; ++j) {
        if (page.m_matrix_pending[slot(j)] == input) {
            page.m_matrix_applied[slot(j)] = input;
        }
    }
    trace("re draw  ok \n");
    refresh_status_images(switcher.switcher.routes, view);
    return routed;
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
    const auto routed = route_to_all(switcher, input);
    if (!routed) {
        return std::nullopt;
    }
    page.m_matrix_applied.fill(input);
    refresh_output_images(page, view, input);
    refresh_status_images(switcher.switcher.routes, view);
    return routed;
}

std::optional<RouteExpectation> send_one_to_one(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view) {
    const auto routed = route_one_to_one(switcher);
    if (!routed) {
        return std::nullopt;
    }
    page.m_matrix_applied = *routed;
    // Besides greying the old key this stores 200 as the selection, so the field must be set back
    // to 0 below, the value the other commands test for.
    select_input(page, view, kNoKey);
    // kNoKey rather than 0: an output with nothing pending holds 0, so 0 would match and light its
    // key.
    refresh_output_images(page, view, kNoKey);
    page.m_matrix_input = 0;
    refresh_status_images(switcher.switcher.routes, view);
    return routed;
}

std::optional<RouteExpectation> on_one_to_all_click(MatrixPageState& page, DeviceSession& switcher,
                                                    MatrixView& view) {
    if (page.m_matrix_lock != 0 || page.m_matrix_input == 0) {
        return std::nullopt;
    }
    trace(" send 1 2 all \n");
    // The button lights before the send, so it stays green even when nothing goes out.
    select_function_button(page, view, function_button::kOneToAll);
    return send_one_to_all(page, switcher, view);
}

std::optional<RouteExpectation> on_one_to_one_click(MatrixPageState& page, DeviceSession& switcher,
                                                    MatrixView& view) {
    // No input has to be selected here, since the command gives each output its own number.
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
