#include "session/exchange.h"

#include "ports/services.h"

namespace kv {

void Exchange::end() {
    if (!done_) {
        finish(AskOutcome::Ended);
    }
}

void Exchange::finish(AskOutcome outcome) {
    done_ = true;
    outcome_ = outcome;
}

AskOutcome run_to_end(Exchange& exchange, const Services& services) {
    while (!exchange.step()) {
        if (services.while_waiting) {
            services.while_waiting();
        }
        if (exchange.done()) {
            break;
        }
        exchange.wait(exchange.next_step_in_ms());
    }
    return exchange.outcome();
}

}  // namespace kv
