/*
 * Gives each device a session that sends commands and asks questions over a link it may share with
 * others. An ask takes a ticket on the link and starts the link's own exchange once that ticket is
 * first and the link is free. A second wrapper counts the ask as running until it ends, and the
 * session refuses sends and further asks meanwhile. A running exchange refers back to its session
 * and link, so both must outlive it.
 */
#include "session/device_session.h"

#include <functional>

#include "protocol/commands.h"

namespace kv {

// An ask waiting for its turn on a shared link, then the link's own exchange.
class TurnExchange final : public Exchange {
public:
    using Start = std::function<std::unique_ptr<Exchange>()>;

    TurnExchange(LinkTurns& turns, Start start)
        : turns_(turns), start_(std::move(start)), ticket_(turns.take_ticket()) {
        // On a free link the request leaves right here, before the constructor returns.
        try_start();
    }
    // Gives the ticket back when the owner drops the exchange; a ticket left at the front would
    // block everyone behind it.
    ~TurnExchange() override { end(); }

    // Whether it got no further than its turn: the link could not ask.
    bool never_started() const { return done() && !inner_; }

    bool step() override {
        if (done()) {
            return true;
        }
        if (!inner_) {
            if (Exchange* holder = turns_.holder()) {
                // Moves the holder on even if its owner is not stepping it. If this finishes the
                // holder, the link is freed and the next line may start this ask in the same step.
                holder->step();
            }
            if (!try_start()) {
                return false;
            }
        }
        // A start that failed has already finished this exchange and left no inner one to step.
        if (!done()) {
            inner_->step();
            settle();
        }
        return done();
    }

    int next_step_in_ms() const override {
        if (done()) {
            return 0;
        }
        if (inner_) {
            return inner_->next_step_in_ms();
        }
        const Exchange* holder = turns_.holder();
        // With no holder, as when the first in line has not started yet, the answer is 0: step
        // again at once.
        return holder != nullptr ? holder->next_step_in_ms() : 0;
    }

    void wait(int ms) override {
        if (done()) {
            return;
        }
        if (inner_) {
            inner_->wait(ms);
        } else if (Exchange* holder = turns_.holder()) {
            holder->wait(ms);
        }
    }

    void end() override {
        if (done()) {
            return;
        }
        if (inner_) {
            inner_->end();
            settle();
            return;
        }
        // Given up before its turn: nothing was sent, and only the place in line has to be
        // released.
        finish(AskOutcome::Ended);
        turns_.leave(ticket_);
    }

    bool pausing() const override { return !done() && inner_ && inner_->pausing(); }

private:
    bool try_start() {
        if (!turns_.may_start(ticket_)) {
            return false;
        }
        // Runs at most once, because the judge is moved out of the callable. A null result
        // finishes the exchange below, so no later step gets here again.
        inner_ = start_();
        if (!inner_) {
            turns_.leave(ticket_);
            finish(AskOutcome::NotSent);
            return true;
        }
        // Must come before settle(). The inner exchange may be over already, and then settle()
        // releases the link; in the other order a finished exchange would remain the holder.
        turns_.start(ticket_, this);
        settle();
        return true;
    }

    void settle() {
        if (inner_->done() && !done()) {
            finish(inner_->outcome());
            turns_.leave(ticket_);
        }
    }

    LinkTurns& turns_;
    Start start_;
    std::uint64_t ticket_;
    std::unique_ptr<Exchange> inner_;
};

// Two targets without a device are the same when their links match; otherwise address, type and
// number must all agree.
bool same_device(const DeviceTarget& a, const DeviceTarget& b) {
    if (a.link != b.link || a.device.has_value() != b.device.has_value()) {
        return false;
    }
    if (!a.device) {
        return true;
    }
    return a.device->address_text() == b.device->address_text() &&
           a.device->device_type == b.device->device_type &&
           a.device->device_number == b.device->device_number;
}

std::uint8_t link_flag_of(LinkKind link) {
    return link == LinkKind::Network ? link_flag::kNetwork : link_flag::kSerial;
}

FrameHeader frame_header(const DeviceTarget& target) {
    FrameHeader header;
    if (target.device) {
        header.device_type = target.device->device_type;
        header.device_number = target.device->device_number;
    }
    header.link_flag = link_flag_of(target.link);
    return header;
}

std::unique_ptr<DeviceLink> link_to(const DeviceTarget& target, Links& links) {
    if (target.link == LinkKind::Network) {
        return std::make_unique<UdpDeviceLink>(links.udp, target.device);
    }
    return std::make_unique<SerialDeviceLink>(links.serial);
}

DeviceSession::DeviceSession(DeviceTarget target, Links& links)
    : DeviceSession(target, links, link_to(target, links)) {}

DeviceSession::DeviceSession(DeviceTarget target, Links& links, std::unique_ptr<DeviceLink> link)
    : target_(std::move(target)), links_(links), link_(std::move(link)) {}

bool DeviceSession::send(const std::uint8_t* bytes, std::size_t count, int pause_ms) {
    if (bytes == nullptr || count == 0 || asking()) {
        return false;
    }
    return link_->send(bytes, count, pause_ms);
}

bool DeviceSession::send(const Bytes& bytes, int pause_ms) {
    return send(bytes.data(), bytes.size(), pause_ms);
}

std::unique_ptr<Exchange> DeviceSession::ask(const Bytes& request, const AskBounds& bounds,
                                             Judge judge) {
    if (asking()) {
        return nullptr;
    }
    DeviceLink& link = *link_;
    // The request is captured by copy because a queued ask may start long after the caller's bytes
    // are gone.
    auto turn = std::make_unique<TurnExchange>(
        link.turns(), [&link, request, bounds, judge = std::move(judge)]() mutable {
            return link.ask(request.data(), request.size(), bounds, std::move(judge));
        });
    // Only an ask whose turn came at once can fail here. A queued one that the link later turns
    // down ends with NotSent instead.
    if (turn->never_started()) {
        return nullptr;
    }
    // The session sends nothing while its request waits: counted until the
    // exchange is over, however it ends.
    ++asking_;
    // The count is raised first because then() runs the callback immediately when the exchange is
    // already over.
    return then(std::move(turn), [this](AskOutcome) { --asking_; });
}

bool DeviceSession::asking() const {
    return asking_ > 0;
}

DeviceSession& DeviceSessions::of(const DeviceTarget& target) {
    for (const auto& session : sessions_) {
        if (same_device(session->target(), target)) {
            return *session;
        }
    }
    // Each session is held by pointer, so references handed out earlier stay valid as the vector
    // grows.
    sessions_.push_back(std::make_unique<DeviceSession>(target, links_));
    return *sessions_.back();
}

}  // namespace kv
