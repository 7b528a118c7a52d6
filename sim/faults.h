#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/bytes.h"

namespace kv::sim {

// Ways a device can misbehave, on demand. Most shape every reply while set; a
// request without a reply (a set command) is not affected by those. The refused
// outputs are the exception: a switcher with them set takes no route to those
// outputs (they keep the input they had), whatever the routing text says.
struct Faults {
    bool no_reply = false;                 // the state changes, nothing is sent
    int delay_ms = 0;                      // the reply goes out this late
    std::size_t chunk_size = 0;            // reply in pieces of this size (0: whole)
    int chunk_gap_ms = 0;                  // between the pieces
    std::optional<std::size_t> flip_byte;  // this byte of the reply is inverted
    bool corrupt_checksum = false;         // the checksum's low byte is inverted
    int junk_count = 0;                    // junk datagrams (serial: junk bytes) first
    std::uint8_t refused_outputs = 0;      // bit j: output j+1 takes no route
    // A reply longer than this is framed again with only its first data bytes,
    // this many bytes in all (its length, sum and end byte say so); 0: whole.
    std::size_t short_reply_length = 0;

    bool any() const {
        return no_reply || delay_ms > 0 || chunk_size > 0 || flip_byte || corrupt_checksum ||
               junk_count > 0 || refused_outputs != 0 || short_reply_length > 0;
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

// The bit of output 1..8 in Faults::refused_outputs.
constexpr std::uint8_t output_bit(int output) {
    return static_cast<std::uint8_t>(1u << (output - 1));
}

// Outputs 1..8 of the mask, ascending: "4, 7".
std::string list_outputs(std::uint8_t mask);

// Puts the refused outputs back on the input they carried `before` a routing
// text changed `after`. Returns the outputs the text tried to change and did
// not (as a mask).
std::uint8_t refuse_routes(const std::array<std::uint8_t, 8>& before,
                           std::array<std::uint8_t, 8>& after, std::uint8_t refused);

}  // namespace kv::sim
