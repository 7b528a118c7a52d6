#pragma once

#include <functional>

#include "app/main_state.h"
#include "session/serial_link.h"
#include "verify/take_events.h"

namespace kv::ui {

class TrafficWindow;

// Hands the outputs a verified take did not see taken to the traffic log, with
// the link and the switcher they concern, when the log is open.
class RefusedTakesLog final : public TakeEvents {
public:
    RefusedTakesLog(const MainState& state, const SerialLink& port,
                    std::function<TrafficWindow*()> log)
        : state_(state), port_(port), log_(std::move(log)) {}

    void take_refused(const RefusedTake& refused) override;

private:
    const MainState& state_;
    const SerialLink& port_;
    std::function<TrafficWindow*()> log_;
};

}  // namespace kv::ui
