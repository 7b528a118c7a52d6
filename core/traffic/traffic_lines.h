#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "traffic/traffic_decoder.h"
#include "traffic/traffic_record.h"

namespace kv::traffic {

// One frame or text of the log, decoded.
struct Line {
    std::chrono::system_clock::time_point time;
    Link link = Link::Udp;
    Direction direction = Direction::Sent;
    std::string peer;
    Bytes bytes;
    Decoded decoded;
};

// The columns of a line, as the log window and the saved file show them.
std::string time_text(std::chrono::system_clock::time_point time);  // local "14:03:07.125"
const char* link_text(Link link);                                   // "UDP", "SERIAL"
const char* direction_text(Direction direction);                    // "TX", "RX"
std::string hex_text(const Bytes& bytes);                           // "A5 6C 14 00"

// The one text form of a line: time, link, peer, direction, hex and meaning,
// separated by tabs, without a line end. Meaning is meaning_text().
std::string format_line(const Line& line);

// Turns transport records into lines. A datagram is one line; serial bytes are
// split into their frames and texts, and a frame that arrives over several reads
// is held until it is whole, so it shows as one line. Held bytes come out, marked
// as cut short, when the panel next writes to the line, when another port
// speaks, or on flush().
class LineMaker {
public:
    std::vector<Line> take(const Record& record);
    std::vector<Line> flush();
    bool holding() const { return held_.has_value(); }

private:
    void add_serial(std::vector<Line>& lines, const Record& head, const Bytes& bytes,
                    bool more_may_come);

    std::optional<Record> held_;  // the received serial bytes of an unfinished frame
};

}  // namespace kv::traffic
