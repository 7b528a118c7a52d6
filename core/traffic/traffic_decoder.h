#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::traffic {

// What is wrong with a unit, as bits.
enum Mark : unsigned {
    kBadChecksum = 1u << 0,
    kBadEnd = 1u << 1,
    kWrongLength = 1u << 2,
    kTruncated = 1u << 3,
    kUnknownCommand = 1u << 4,
};

struct Field {
    std::string name;
    std::string value;  // UTF-8, control characters escaped

    friend bool operator==(const Field&, const Field&) = default;
};

// One frame or one run of bytes that is not a frame (a routing text, noise).
struct Decoded {
    bool framed = false;
    std::optional<std::uint8_t> code;  // the command byte of a frame that reaches it
    std::string command;               // a stable name, e.g. "Set layout", "Route text"
    std::vector<Field> fields;         // the command's fields, then the frame's header
    unsigned marks = 0;
    std::vector<std::string> mark_notes;  // one per mark, in the order found

    bool malformed() const { return marks != 0; }
};

// A frame, or what claims to be one (it starts A5 6C): `count` bytes that the
// caller took as one frame.
Decoded decode_frame(const std::uint8_t* bytes, std::size_t count);

// Bytes that are not a frame: the three routing texts, any other text, noise.
Decoded decode_text(const std::uint8_t* bytes, std::size_t count);

// A datagram is one unit: a frame when it starts A5 6C, a text otherwise.
Decoded decode_datagram(const std::uint8_t* bytes, std::size_t count);

// Where one unit of a serial byte stream lies.
struct Unit {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool framed = false;

    friend bool operator==(const Unit&, const Unit&) = default;
};

struct Split {
    std::vector<Unit> units;
    // Bytes from here on begin a frame that has not fully arrived; equal to the
    // count when nothing is left over. Always the count when `more_may_come` is
    // false: what is there is taken as it is.
    std::size_t rest = 0;
};

// Splits serial bytes into frames and the runs between them. A frame is taken
// at its declared length when its end byte is there; one that runs into the
// next frame head without an end byte stops there (it was cut short).
Split split_serial(const std::uint8_t* bytes, std::size_t count, bool more_may_come);

// The meaning column: command, fields as name=value, then the marks in brackets.
std::string meaning_text(const Decoded& decoded);

}  // namespace kv::traffic
