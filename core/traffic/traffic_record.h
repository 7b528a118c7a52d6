#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/frame.h"

namespace kv::traffic {

enum class Link : std::uint8_t { Udp, Serial };
enum class Direction : std::uint8_t { Sent, Received };

// Bytes as one transport call moved them: one datagram, or one serial write or
// read, with the far end (an IP:port, or the serial port's name).
struct Record {
    std::chrono::system_clock::time_point time;
    Link link = Link::Udp;
    Direction direction = Direction::Sent;
    std::string peer;
    Bytes bytes;
};

// Whoever listens to the taps. Called on the thread that used the transport,
// inside that call: keep it short.
class Recorder {
public:
    virtual ~Recorder() = default;
    virtual void record(const Record& record) = 0;
};

}  // namespace kv::traffic
