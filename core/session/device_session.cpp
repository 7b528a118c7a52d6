#include "session/device_session.h"

#include "protocol/commands.h"

namespace kv {

// An exchange of one session: the link's own, with the session told when it is
// over, so the session sends nothing while its request waits.
class SessionExchange final : public Exchange {
public:
    SessionExchange(DeviceSession& session, std::unique_ptr<Exchange> inner)
        : session_(session), inner_(std::move(inner)) {
        ++session_.asking_;
        settle();
    }
    ~SessionExchange() override { end(); }

    bool step() override {
        if (!done()) {
            inner_->step();
            settle();
        }
        return done();
    }
    int next_step_in_ms() const override { return done() ? 0 : inner_->next_step_in_ms(); }
    void wait(int ms) override {
        if (!done()) {
            inner_->wait(ms);
        }
    }
    void end() override {
        if (!done()) {
            inner_->end();
            settle();
        }
    }

private:
    void settle() {
        if (inner_->done() && !done()) {
            finish(inner_->outcome());
            --session_.asking_;
        }
    }

    DeviceSession& session_;
    std::unique_ptr<Exchange> inner_;
};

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

DeviceSession::DeviceSession(DeviceTarget target, Links& links)
    : target_(std::move(target)), links_(links) {}

bool DeviceSession::send(const std::uint8_t* bytes, std::size_t count, int pause_ms) {
    if (bytes == nullptr || count == 0 || asking()) {
        return false;
    }
    if (target_.link == LinkKind::Network) {
        return links_.udp.send_to_device(device(), bytes, count, pause_ms);
    }
    return links_.serial.send(bytes, count);
}

bool DeviceSession::send(const Bytes& bytes, int pause_ms) {
    return send(bytes.data(), bytes.size(), pause_ms);
}

std::unique_ptr<Exchange> DeviceSession::ask(const Bytes& request, const AskBounds& bounds,
                                             Judge judge) {
    if (asking()) {
        return nullptr;
    }
    std::unique_ptr<Exchange> inner =
        target_.link == LinkKind::Network
            ? links_.udp.ask(device(), request.data(), request.size(), bounds, std::move(judge))
            : links_.serial.ask(request.data(), request.size(), bounds, std::move(judge));
    if (!inner) {
        return nullptr;
    }
    return std::make_unique<SessionExchange>(*this, std::move(inner));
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
    sessions_.push_back(std::make_unique<DeviceSession>(target, links_));
    return *sessions_.back();
}

}  // namespace kv
