/*
 * Turns transport records into decoded lines, and a line into one row of tab-separated text.
 * take() decodes a datagram at once, while serial bytes pass through add_serial(), which cuts them
 * into units and parks an unfinished frame in held_. The next serial record either extends the
 * parked bytes or makes flush() release them first. Because of held_, records must be fed in the
 * order they occurred.
 */
#include "traffic/traffic_lines.h"

#include <cstdio>
#include <ctime>

#include "support/local_time.h"

namespace kv::traffic {

std::string time_text(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<milliseconds>(time.time_since_epoch());
    auto ms = since_epoch.count() % 1000;
    auto seconds = static_cast<std::time_t>(since_epoch.count() / 1000);
    // Division truncates toward zero, so a time before the epoch leaves a negative remainder: -1
    // ms gives second 0 and -1, corrected here to second -1 and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    const std::tm local = local_time(seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(ms));
    return text;
}

const char* link_text(Link link) {
    return link == Link::Udp ? "UDP" : "SERIAL";
}

const char* direction_text(Direction direction) {
    return direction == Direction::Sent ? "TX" : "RX";
}

std::string hex_text(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) {
            text += ' ';
        }
        // High half first: 0xA5 gives index 10, 'A', then index 5, '5'.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string format_line(const Line& line) {
    // A peer is a name the system gave; keep tabs and line ends out of the columns.
    std::string peer = line.peer;
    for (char& c : peer) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return time_text(line.time) + '\t' + link_text(line.link) + '\t' + peer + '\t' +
           direction_text(line.direction) + '\t' + hex_text(line.bytes) + '\t' +
           meaning_text(line.decoded);
}

std::vector<Line> LineMaker::take(const Record& record) {
    std::vector<Line> lines;
    // Datagrams leave held_ alone, so one that arrives between two serial reads does not break up
    // a frame.
    if (record.link == Link::Udp) {
        Line line{record.time,      record.link,
                  record.direction, record.peer,
                  record.bytes,     decode_datagram(record.bytes.data(), record.bytes.size())};
        lines.push_back(std::move(line));
        return lines;
    }
    // No test of the held direction is needed: sent bytes are split with more_may_come false, so
    // they leave no rest to hold.
    const bool continues =
        held_ && record.direction == Direction::Received && held_->peer == record.peer;
    // Flushing first puts the older bytes ahead in the result and empties held_ before
    // add_serial() may fill it again.
    if (held_ && !continues) {
        lines = flush();
    }
    if (record.direction == Direction::Sent) {
        // The panel writes whole frames and texts.
        add_serial(lines, record, record.bytes, false);
        return lines;
    }
    if (continues) {
        // Moving out of an optional leaves it engaged, hence the reset(). The joined bytes keep
        // the first read's time, and the units cut from them carry it.
        Record head = std::move(*held_);
        held_.reset();
        head.bytes.insert(head.bytes.end(), record.bytes.begin(), record.bytes.end());
        add_serial(lines, head, head.bytes, true);
    } else {
        add_serial(lines, record, record.bytes, true);
    }
    return lines;
}

std::vector<Line> LineMaker::flush() {
    std::vector<Line> lines;
    if (held_) {
        const Record head = std::move(*held_);
        held_.reset();
        // With no more to come the rest equals the count, so held_ stays empty.
        add_serial(lines, head, head.bytes, false);
    }
    return lines;
}

void LineMaker::add_serial(std::vector<Line>& lines, const Record& head, const Bytes& bytes,
                           bool more_may_come) {
    const Split split = split_serial(bytes.data(), bytes.size(), more_may_come);
    for (const Unit& unit : split.units) {
        Line line{head.time,
                  head.link,
                  head.direction,
                  head.peer,
                  Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(unit.offset),
                        bytes.begin() + static_cast<std::ptrdiff_t>(unit.offset + unit.length)),
                  {}};
        line.decoded = unit.framed ? decode_frame(line.bytes.data(), line.bytes.size())
                                   : decode_text(line.bytes.data(), line.bytes.size());
        lines.push_back(std::move(line));
    }
    // With 50 bytes and a rest of 40, the last 10 wait in held_ for the next read.
    if (split.rest < bytes.size()) {
        Record rest{head.time, head.link, head.direction, head.peer,
                    Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(split.rest), bytes.end())};
        held_ = std::move(rest);
    }
}

}  // namespace kv::traffic
