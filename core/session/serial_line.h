#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "session/exchange.h"
#include "session/link_turns.h"
#include "session/serial_link.h"
#include "session/serial_rx.h"

namespace kv {

struct Services;

// The serial line: the port and the buffer replies accumulate in. One ask at a
// time; the frames on the line carry no address, so every device session on it
// shares what it collects.
class SerialLine {
public:
    explicit SerialLine(const Services& services);
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    const Services& services() const { return services_; }
    SerialLink& port() { return link_; }
    const SerialLink& port() const { return link_; }

    // The reply accumulation buffer and how much of it holds bytes.
    SerialRxBuffer& rx() { return rx_; }
    std::uint32_t& rx_count() { return rx_count_; }
    void clear_rx();
    // Moves what the line holds, at most one read's worth, into the buffer.
    void collect();

    // Writes the bytes when the port is open; true when all of them went.
    bool send(const std::uint8_t* bytes, std::size_t count);

    // Drains the line of anything an earlier exchange left, empties the
    // buffer, writes the request; then whatever arrives is collected and judged
    // until the judge decides or the bound passes. None while another ask is out.
    std::unique_ptr<Exchange> ask(const std::uint8_t* request, std::size_t count,
                                  const AskBounds& bounds, Judge judge);
    bool asking() const { return asking_; }
    // The device sessions' turns on the line.
    LinkTurns& turns() { return turns_; }

private:
    friend class SerialExchange;

    const Services& services_;
    SerialLink link_;
    SerialRxBuffer rx_{};
    std::uint32_t rx_count_ = 0;
    bool asking_ = false;
    LinkTurns turns_;
};

}  // namespace kv
