#pragma once

#include <cstdint>
#include <deque>

namespace kv {

class Exchange;

// Whose turn it is on one link (the shared UDP port, or one serial line):
// asks are served one at a time, in the order they were made.
class LinkTurns {
public:
    std::uint64_t take_ticket();
    // The ticket is first in line and nobody holds the link.
    bool may_start(std::uint64_t ticket) const;
    // The ticket's ask now holds the link.
    void start(std::uint64_t ticket, Exchange* holder);
    // The ticket's ask is over (or given up before its turn).
    void leave(std::uint64_t ticket);
    // The exchange holding the link, if any: one waiting behind it moves it on,
    // so a wait for a turn never outlasts the holder's own bound.
    Exchange* holder() const { return holder_; }

private:
    std::deque<std::uint64_t> waiting_;
    std::uint64_t next_ = 0;
    std::uint64_t holding_ = 0;
    Exchange* holder_ = nullptr;
};

}  // namespace kv
