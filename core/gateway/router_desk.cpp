/*
 * Answers router protocol blocks from state all clients share: labels, lock owners and the last
 * known routes. A block without lines asks for a dump; one with lines asks for a change. Labels
 * and locks change at once, while a routing block only yields a Take, whose reply comes from
 * after_take() once the caller knows whether it was sent. A Change holds just the port indexes
 * that differ, and render() turns it into text for one client, as lock states read differently for
 * owner and others.
 */
#include "gateway/router_desk.h"

#include "router_protocol/router_items.h"

namespace kv::gateway {
namespace {

constexpr std::size_t kPorts = kMatrixPorts;

std::string ack() {
    return std::string(router::kAck) + "\n\n";
}
std::string nak() {
    return std::string(router::kNak) + "\n\n";
}

RouterDesk::Reply refused() {
    return {nak(), {}};
}

// Null when the parser returned its other alternative instead of items; the callers answer that
// with a NAK.
template <typename Item>
const std::vector<Item>* items_of(const router::Items<Item>& read) {
    return std::get_if<std::vector<Item>>(&read);
}

}  // namespace

RouterDesk::RouterDesk(std::string model_name, std::vector<std::string> input_labels,
                       std::vector<std::string> output_labels)
    : model_name_(std::move(model_name)),
      input_labels_(std::move(input_labels)),
      output_labels_(std::move(output_labels)) {
    // Pads with empty labels or cuts the surplus, so that later indexing by port stays inside both
    // lists.
    input_labels_.resize(kPorts);
    output_labels_.resize(kPorts);
}

RouterDesk::Answer RouterDesk::on_block(const std::string& client, const router::Block& block) {
    const std::string& h = block.header;
    // Tested before the empty-block rule, since a ping without lines would otherwise be taken for
    // a dump request and refused.
    if (h == router::kPing) {
        return Reply{ack(), {}};
    }
    if (block.lines.empty()) {
        return dump(client, block);
    }
    if (h == router::kOutputRouting) {
        return routing_block(client, block);
    }
    if (h == router::kInputLabels) {
        return labels_block(input_labels_, &Change::input_labels, block);
    }
    if (h == router::kOutputLabels) {
        return labels_block(output_labels_, &Change::output_labels, block);
    }
    if (h == router::kOutputLocks) {
        return locks_block(client, block);
    }
    return refused();  // unknown, or a block no client may set
}

// Checks a salvo and collects it without touching routes_ or any lock, so a refusal halfway leaves
// nothing to undo. An output nobody has locked is open to every client.
RouterDesk::Answer RouterDesk::routing_block(const std::string& client,
                                             const router::Block& block) {
    const auto read = router::read_routes(block, kPorts, kPorts);
    const auto* items = items_of(read);
    if (!items) {
        return refused();
    }
    Take take;
    for (const router::RouteItem& item : *items) {
        const auto owner = lock_owners_.find(item.output);
        if (owner != lock_owners_.end() && owner->second != client) {
            return refused();  // another client's output: the whole salvo is refused
        }
        // A later line for the same output wins, as two takes in a row would.
        take.pending[item.output] = static_cast<std::uint8_t>(item.input + 1);
    }
    // Made from the finished row, so a route overridden by a later line in the block is not in it.
    take.texts = salvo_texts(take.pending);
    return take;
}

// Gives the reply the Take had to wait for. When a read-back follows, routes_ is left as it was,
// so that set_routes() can still find and report the difference; otherwise the salvo itself is
// taken as the new state. Without known routes there is no row to update, and the client gets a
// bare ACK.
RouterDesk::Reply RouterDesk::after_take(const Take& take, bool sent, bool read_back_follows) {
    if (!sent) {
        return refused();
    }
    Change change;
    if (!read_back_follows && routes_) {
        for (std::size_t o = 0; o < kPorts; ++o) {
            // With routes 1, 1 and pending 0, 3, only output 1 changes and is reported; a take
            // that repeats the present route reports nothing.
            if (take.pending[o] != 0 && (*routes_)[o] != take.pending[o]) {
                (*routes_)[o] = take.pending[o];
                change.routed_outputs.insert(o);
            }
        }
    }
    return {ack(), change};
}

// Serves inputs and outputs alike: labels is the desk's own list, changed in place, and field
// picks the set in Change that records it. The whole block is parsed before the first label is
// written, so an unreadable one changes nothing.
RouterDesk::Answer RouterDesk::labels_block(std::vector<std::string>& labels,
                                            std::set<std::size_t> Change::*field,
                                            const router::Block& block) {
    const auto read = router::read_labels(block, kPorts);
    const auto* items = items_of(read);
    if (!items) {
        return refused();
    }
    Change change;
    for (const router::LabelItem& item : *items) {
        // A label set to the text it already has is acknowledged but not reported as a change.
        if (labels[item.port] != item.text) {
            labels[item.port] = item.text;
            (change.*field).insert(item.port);
        }
    }
    return Reply{ack(), change};
}

RouterDesk::Answer RouterDesk::locks_block(const std::string& client, const router::Block& block) {
    const auto read = router::read_locks(block, kPorts);
    const auto* items = items_of(read);
    if (!items) {
        return refused();
    }
    // Checked whole first, so a refused block changes no lock.
    for (const router::LockItem& item : *items) {
        // Each item is judged against the locks as they stood before the block, so a force earlier
        // in the same block does not clear the way for an own line after it.
        const auto owner = lock_owners_.find(item.output);
        const bool other = owner != lock_owners_.end() && owner->second != client;
        if (other && item.action != router::LockAction::Force) {
            return refused();
        }
    }
    Change change;
    for (const router::LockItem& item : *items) {
        const bool was_locked = lock_owners_.count(item.output) != 0;
        // A copy, since the entry may be overwritten or erased before the comparison below.
        const std::string before = was_locked ? lock_owners_[item.output] : std::string();
        // Any action but Own removes the lock, Force included: forcing another client's output
        // leaves it unlocked, and the client must ask again to own it.
        if (item.action == router::LockAction::Own) {
            lock_owners_[item.output] = client;
        } else {
            lock_owners_.erase(item.output);
        }
        const bool is_locked = lock_owners_.count(item.output) != 0;
        if (was_locked != is_locked || (is_locked && before != lock_owners_[item.output])) {
            change.locked_outputs.insert(item.output);
        }
    }
    return Reply{ack(), change};
}

// Sends the ACK and the requested state in one reply. The view is made for the asking client, so
// its own locks show as its own.
RouterDesk::Answer RouterDesk::dump(const std::string& client, const router::Block& block) const {
    const router::RouterView view = view_for(client);
    const std::string& h = block.header;
    std::string text;
    if (h == router::kPreamble) {
        text = router::preamble_block();
    } else if (h == router::kDevice) {
        text = router::device_block(view);
    } else if (h == router::kInputLabels) {
        text = router::input_labels_block(view);
    } else if (h == router::kOutputLabels) {
        text = router::output_labels_block(view);
    } else if (h == router::kOutputLocks) {
        text = router::locks_block(view);
    } else if (h == router::kOutputRouting && routes_) {
        text = router::routing_block(view);
    } else {
        return refused();  // unknown, or the routes are not known
    }
    return Reply{ack() + text, {}};
}

// Takes a whole row, or none when the routes are not known. Going from none to a row lists every
// output and sets presence; going back to none sets presence alone. The comparison has to come
// before routes_ is overwritten.
RouterDesk::Change RouterDesk::set_routes(const std::optional<MatrixRow>& routes) {
    Change change;
    change.presence = routes_.has_value() != routes.has_value();
    if (routes) {
        for (std::size_t o = 0; o < kPorts; ++o) {
            if (!routes_ || (*routes_)[o] != (*routes)[o]) {
                change.routed_outputs.insert(o);
            }
        }
    }
    routes_ = routes;
    return change;
}

// Builds what one client may be shown. If A holds output 2, A's view has 'O' there and B's has
// 'L'; outputs without an owner keep 'U'. Routes stay unset while unknown, which render() tests.
router::RouterView RouterDesk::view_for(const std::string& client) const {
    router::RouterView view;
    view.model_name = model_name_;
    view.inputs = kPorts;
    view.outputs = kPorts;
    view.input_labels = input_labels_;
    view.output_labels = output_labels_;
    view.locks.assign(kPorts, 'U');
    for (const auto& [output, owner] : lock_owners_) {
        view.locks[output] = owner == client ? 'O' : 'L';
    }
    if (routes_) {
        std::vector<std::size_t> routes;
        for (std::uint8_t input : *routes_) {
            // A switcher output with no input (0) is shown on input 0, the
            // nearest the protocol has; it never reports one after a take.
            routes.push_back(input == 0 ? 0 : std::size_t(input - 1));
        }
        view.routes = std::move(routes);
    }
    return view;
}

std::string RouterDesk::prelude_for(const std::string& client) const {
    return router::prelude(view_for(client));
}

// Reads the state at the time of the call, not when the change was made, so a port changed twice
// shows its latest value. An empty Change gives an empty text.
std::string RouterDesk::render(const Change& change, const std::string& client) const {
    const router::RouterView view = view_for(client);
    std::string out;
    // Picks lines by port index, in ascending order as the set keeps them; this relies on line i
    // belonging to port i.
    auto lines_of = [](const std::vector<std::string>& all, const std::set<std::size_t>& which) {
        std::vector<std::string> lines;
        for (std::size_t i : which) {
            lines.push_back(all[i]);
        }
        return lines;
    };
    if (change.presence) {
        out += router::device_block(view);
    }
    if (!change.input_labels.empty()) {
        out += router::format_block(
            router::kInputLabels,
            lines_of(router::label_lines(view.input_labels), change.input_labels));
    }
    if (!change.output_labels.empty()) {
        out += router::format_block(
            router::kOutputLabels,
            lines_of(router::label_lines(view.output_labels), change.output_labels));
    }
    if (!change.locked_outputs.empty()) {
        out += router::format_block(
            router::kOutputLocks, lines_of(router::lock_lines(view.locks), change.locked_outputs));
    }
    // The routes may have become unknown since the change was recorded; then there are no lines to
    // pick from.
    if (!change.routed_outputs.empty() && view.routes) {
        out += router::format_block(
            router::kOutputRouting,
            lines_of(router::routing_lines(*view.routes), change.routed_outputs));
    }
    return out;
}

}  // namespace kv::gateway
