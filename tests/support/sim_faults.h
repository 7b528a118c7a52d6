/*
 * Each helper starts from a default sim::Faults and sets only the fields of one fault, so a test
 * can ask for it in a single call.
 */
#pragma once

#include <cstddef>

#include "sim/faults.h"

namespace kv::test {

// Simulator faults by name.
inline sim::Faults flipped_byte(std::size_t at) {
    sim::Faults f;
    f.flip_byte = at;
    return f;
}
inline sim::Faults delayed(int ms) {
    sim::Faults f;
    f.delay_ms = ms;
    return f;
}
inline sim::Faults in_pieces(std::size_t size, int gap_ms) {
    sim::Faults f;
    f.chunk_size = size;
    f.chunk_gap_ms = gap_ms;
    return f;
}
inline sim::Faults silent() {
    sim::Faults f;
    f.no_reply = true;
    return f;
}

}  // namespace kv::test
