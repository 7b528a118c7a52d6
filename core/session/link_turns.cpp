/*
 * Keeps a first-come queue of tickets beside the one exchange holding the link; starting moves a
 * ticket from the queue to the holder, and leaving clears it from either.
 */
#include "session/link_turns.h"

#include <algorithm>

namespace kv {

std::uint64_t LinkTurns::take_ticket() {
    // Tickets begin at 1, leaving 0 for no holder.
    const std::uint64_t ticket = ++next_;
    waiting_.push_back(ticket);
    return ticket;
}

bool LinkTurns::may_start(std::uint64_t ticket) const {
    return holder_ == nullptr && !waiting_.empty() && waiting_.front() == ticket;
}

void LinkTurns::start(std::uint64_t ticket, Exchange* holder) {
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), ticket), waiting_.end());
    holding_ = ticket;
    holder_ = holder;
}

void LinkTurns::leave(std::uint64_t ticket) {
    if (holder_ != nullptr && holding_ == ticket) {
        holder_ = nullptr;
        holding_ = 0;
    }
    // Lets a ticket quit mid-queue: 2, 3, 4 becomes 2, 4.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), ticket), waiting_.end());
}

}  // namespace kv
