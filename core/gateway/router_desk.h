#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "protocol/matrix_texts.h"
#include "router_protocol/router_blocks.h"
#include "router_protocol/router_dump.h"

namespace kv::gateway {

// One switcher as the router protocol's clients see it: its labels, the
// outputs' locks and the routes last known, and what each block a client
// sends asks of the switcher and of the other clients. Nothing here touches a
// socket or a link: the server carries the answers out.
//
// Protocol numbers are 0-based; the switcher's are 1-based (output o is the
// switcher's output o+1, input i its input i+1).
class RouterDesk {
public:
    RouterDesk(std::string model_name, std::vector<std::string> input_labels,
               std::vector<std::string> output_labels);

    // What changed, for every client; rendered per client, since a lock reads
    // 'O' for its owner and 'L' for the others.
    struct Change {
        std::set<std::size_t> routed_outputs;
        std::set<std::size_t> input_labels;
        std::set<std::size_t> output_labels;
        std::set<std::size_t> locked_outputs;
        bool presence = false;  // the device block: the switcher came or went
        bool empty() const {
            return routed_outputs.empty() && input_labels.empty() && output_labels.empty() &&
                   locked_outputs.empty() && !presence;
        }
    };

    // Answered at once: what the sender reads, and what everyone hears.
    struct Reply {
        std::string to_sender;
        Change change;
    };
    // A take to carry out: the switcher's texts, fewest first. The server hands
    // them to the link and then calls after_take.
    struct Take {
        MatrixRow pending{};  // per switcher output, the input to take (0: unchanged)
        std::vector<std::string> texts;
    };
    using Answer = std::variant<Reply, Take>;

    Answer on_block(const std::string& client, const router::Block& block);

    // Once the texts of `take` were handed to the link (`sent`) or not. A take
    // that went out is ACKed; the routes it set are taken as the new ones unless
    // the switcher's are read back (`read_back_follows`), when set_routes brings
    // the real ones. Nothing went out: NAK, and nothing changes.
    Reply after_take(const Take& take, bool sent, bool read_back_follows);

    // The routes the switcher reported; none while they are unknown or it is
    // silent.
    Change set_routes(const std::optional<MatrixRow>& routes);
    const std::optional<MatrixRow>& routes() const { return routes_; }

    std::string prelude_for(const std::string& client) const;
    std::string render(const Change& change, const std::string& client) const;

    const std::vector<std::string>& input_labels() const { return input_labels_; }
    const std::vector<std::string>& output_labels() const { return output_labels_; }
    // Who owns each locked output: a client's address.
    const std::map<std::size_t, std::string>& lock_owners() const { return lock_owners_; }

private:
    router::RouterView view_for(const std::string& client) const;
    Answer routing_block(const std::string& client, const router::Block& block);
    Answer labels_block(std::vector<std::string>& labels, std::set<std::size_t> Change::*field,
                        const router::Block& block);
    Answer locks_block(const std::string& client, const router::Block& block);
    Answer dump(const std::string& client, const router::Block& block) const;

    std::string model_name_;
    std::vector<std::string> input_labels_;
    std::vector<std::string> output_labels_;
    std::map<std::size_t, std::string> lock_owners_;
    std::optional<MatrixRow> routes_;
};

}  // namespace kv::gateway
