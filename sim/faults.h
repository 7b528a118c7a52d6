#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "protocol/frame.h"

namespace kv::sim {

// Ways a device can misbehave, on demand. They shape every reply while set; a
// request without a reply (a set command) is not affected.
struct Faults {
    bool no_reply = false;                 // the state changes, nothing is sent
    int delay_ms = 0;                      // the reply goes out this late
    std::size_t chunk_size = 0;            // reply in pieces of this size (0: whole)
    int chunk_gap_ms = 0;                  // between the pieces
    std::optional<std::size_t> flip_byte;  // this byte of the reply is inverted
    bool corrupt_checksum = false;         // the checksum's low byte is inverted
    int junk_count = 0;                    // junk datagrams (serial: junk bytes) first

    bool any() const {
        return no_reply || delay_ms > 0 || chunk_size > 0 || flip_byte || corrupt_checksum ||
               junk_count > 0;
    }
    friend bool operator==(const Faults&, const Faults&) = default;
};

// One send: `bytes` go out `at_ms` after the request came in.
struct Delivery {
    int at_ms = 0;
    Bytes bytes;
};

// The sends that carry `reply` under `faults`, in order. Empty for no reply.
std::vector<Delivery> plan_delivery(Bytes reply, const Faults& faults);

// Junk datagram `index` of a flood: 20 bytes of ASCII that no frame test accepts
// and that hold no '.' to end a routing text.
Bytes junk_datagram(int index);

// "delay 300 ms, pieces of 5 every 20 ms" for the log; empty when no fault is set.
std::string describe_faults(const Faults& faults);

}  // namespace kv::sim
