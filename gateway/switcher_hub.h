#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "device_access.h"
#include "gateway/gateway_config.h"
#include "gateway/router_desk.h"
#include "label_store.h"

namespace kv::gateway {

// One switcher as every front end shares it: the desk (labels, locks, the
// routes last known) is held here once, so a take from a browser reaches the
// router clients and theirs reaches the browsers, and a lock taken on one side
// binds the other. Locks are keyed by who holds them: a router client's
// address, or "web:" and a browser session.
class SwitcherHub {
public:
    using Listener = std::function<void(const RouterDesk::Change&)>;

    SwitcherHub(const SwitcherConfig& switcher, SwitcherAccess& access, LabelStore& store);
    ~SwitcherHub();
    SwitcherHub(const SwitcherHub&) = delete;
    SwitcherHub& operator=(const SwitcherHub&) = delete;

    const SwitcherConfig& config() const { return switcher_; }
    RouterDesk& desk() { return desk_; }
    const RouterDesk& desk() const { return desk_; }

    // Hands the take's texts to the link; the sender hears its ACK or NAK
    // (`answer`) before every front end hears what changed, as a router
    // client reads its ACK before the routing block. `source` and `who` name
    // it in the log ("router studio", "take from 127.0.0.1:50123").
    using Answer = std::function<void(const RouterDesk::Reply&)>;
    void carry_out(const RouterDesk::Take& take, const std::string& source, const std::string& who,
                   const Answer& answer);
    // Tells every front end (and the label store) of a change.
    void publish(const RouterDesk::Change& change);

    // A front end that hears every change; the number to stop with.
    std::size_t listen(Listener listener);
    void unlisten(std::size_t id);

private:
    SwitcherConfig switcher_;
    SwitcherAccess& access_;
    LabelStore& store_;
    RouterDesk desk_;
    std::map<std::size_t, Listener> listeners_;
    std::size_t next_id_ = 1;
};

}  // namespace kv::gateway
