#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace kv::tsl {

// TSL UMD packets as tally and label controllers send them: version 5.0 (UDP,
// or TCP wrapped in DLE/STX) and version 3.1 (UDP, 18 bytes). Parsing takes
// bytes and gives values or the reason a packet is refused; nothing here sends.

// Off, red, green, amber: a tally's two bits.
enum class Tally : std::uint8_t { Off = 0, Red = 1, Green = 2, Amber = 3 };

inline constexpr std::uint16_t kAll = 0xFFFF;  // every screen, every display
inline constexpr std::size_t kV5MaxPacket = 2048;
inline constexpr std::size_t kV31PacketSize = 18;

struct DisplayMessage {
    std::uint16_t index = 0;
    Tally right = Tally::Off;
    Tally text_tally = Tally::Off;
    Tally left = Tally::Off;
    std::uint8_t brightness = 0;  // 0..3
    // The label as UTF-16 code units, whichever way the packet carried it (a
    // text without the UTF-16 flag is read as UTF-8 where it is valid UTF-8).
    std::u16string text;

    friend bool operator==(const DisplayMessage&, const DisplayMessage&) = default;
};

struct V5Packet {
    std::uint16_t screen = 0;
    std::vector<DisplayMessage> messages;

    friend bool operator==(const V5Packet&, const V5Packet&) = default;
};

// Why a packet changes nothing. Controllers send these too (screen control
// data, display control data), so they are counted by kind, not treated as
// errors of ours.
enum class Refusal {
    Short,           // fewer bytes than the header or a message's head
    ByteCountWrong,  // the byte count disagrees with what arrived
    OtherVersion,    // VER is not 0
    Oversize,        // over 2048 bytes
    ScreenControl,   // FLAGS bit 1: screen control data, not display messages
    DisplayControl,  // CONTROL bit 15: control data instead of a label
    TextOverrun,     // a message's LENGTH runs past the packet
    OddUtf16,        // a UTF-16 text of an odd number of bytes
    NotV31,          // a v3.1 packet is 18 bytes and its first byte 0x80..0xFE
};
const char* refusal_name(Refusal refusal);

using V5Result = std::variant<V5Packet, Refusal>;

// A v5.0 packet from its first byte (the PBC) to its last.
V5Result parse_v5(const std::uint8_t* bytes, std::size_t count);

struct V31Packet {
    std::uint8_t address = 0;  // 0..126
    bool tally[4] = {false, false, false, false};
    std::uint8_t brightness = 0;  // 0..3
    // Up to the first NUL, trimmed of spaces; bytes above 0x7E (and controls) are "?".
    std::string text;

    friend bool operator==(const V31Packet& a, const V31Packet& b) {
        return a.address == b.address && a.brightness == b.brightness && a.text == b.text &&
               std::equal(std::begin(a.tally), std::end(a.tally), std::begin(b.tally));
    }
};

using V31Result = std::variant<V31Packet, Refusal>;
V31Result parse_v31(const std::uint8_t* bytes, std::size_t count);

// The v5.0 packet a controller would send: for tests, the simulator side and
// benchmarks. `utf16` picks the text encoding (ASCII otherwise: code units above
// 0x7F are sent as '?').
std::vector<std::uint8_t> build_v5(const V5Packet& packet, bool utf16);

// TCP carries v5.0 packets as DLE/STX: FE 02, then the packet with every FE
// doubled. The stream's state between reads.
struct TcpStream {
    std::vector<std::uint8_t> packet;  // unescaped bytes of the packet being read
    bool in_packet = false;
    bool after_escape = false;  // the last byte was an FE
    std::size_t dropped = 0;    // bytes outside any packet, or of packets over 2048
};

// Feeds `count` bytes read from the connection; returns the packets they
// completed (a packet is complete once its PBC's count of bytes has arrived).
std::vector<std::vector<std::uint8_t>> take_tcp_packets(TcpStream& stream,
                                                        const std::uint8_t* bytes,
                                                        std::size_t count);

// A packet wrapped for TCP.
std::vector<std::uint8_t> wrap_for_tcp(const std::vector<std::uint8_t>& packet);

}  // namespace kv::tsl
