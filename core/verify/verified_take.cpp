#include "verify/verified_take.h"

#include "app/device_key.h"
#include "matrix/route_read_back.h"
#include "support/trace.h"
#include "verify/take_events.h"

namespace kv {
namespace {

void keep_and_show(MainState& state, MatrixView& view, const RouteExpectation& expected,
                   const TakeMarks& marks) {
    state.m_extras.take.open = still_open(expected, marks);
    state.m_extras.take.marks = marks;
    show_route_marks(state, view);
}

}  // namespace

bool takes_verified(const MainState& state) {
    const auto key = selected_device_key(state);
    return key && state.m_extras.options.verified_devices.count(*key) > 0;
}

void set_takes_verified(MainState& state, MatrixView& view, bool on) {
    const auto key = selected_device_key(state);
    if (!key) {
        return;
    }
    auto& verified = state.m_extras.options.verified_devices;
    if (on) {
        verified.insert(*key);
        return;
    }
    verified.erase(*key);
    forget_takes(state);
    show_route_marks(state, view);
}

std::optional<TakeMarks> verify_take(MainState& state, const Services& services, MatrixView& view,
                                     const RouteExpectation& take) {
    if (!takes_verified(state)) {
        return std::nullopt;
    }
    const RouteExpectation expected = merge_expectations(state.m_extras.take.open, take);
    std::optional<MatrixRow> reported;
    if (read_routes(state, services, view)) {
        reported = state.m_matrix_status;
    }
    const TakeMarks marks = check_routes(expected, reported);
    keep_and_show(state, view, expected, marks);
    for (int output = 1; output <= kMatrixPorts; ++output) {
        const OutputCheck& check = marks[static_cast<std::size_t>(output - 1)];
        if (check.mark == RouteMark::None) {
            continue;
        }
        trace("take refused: output %d wanted %d reported %d \n", output, check.wanted,
              check.reported);
        if (services.take_events) {
            services.take_events->take_refused(
                {output, check.wanted, check.reported, check.mark == RouteMark::Refused});
        }
    }
    return marks;
}

void recheck_take(MainState& state, MatrixView& view) {
    const RouteExpectation open = state.m_extras.take.open;
    if (open == RouteExpectation{}) {
        return;
    }
    keep_and_show(state, view, open, check_routes(open, state.m_matrix_status));
}

void show_route_marks(const MainState& state, MatrixView& view) {
    for (int output = 1; output <= kMatrixPorts; ++output) {
        const OutputCheck& check = state.m_extras.take.marks[static_cast<std::size_t>(output - 1)];
        view.show_route_mark(output, check.mark, check.wanted, check.reported);
    }
}

void forget_takes(MainState& state) {
    state.m_extras.take = {};
}

}  // namespace kv
