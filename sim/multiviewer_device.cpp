/*
 * Plays a multiviewer: handle_request sorts out junk, texts and faulty frames, answers discovery
 * and the full read-back, and hands other commands to apply_set_command. Set commands change the
 * device and send no reply; a refusal leaves the device unchanged and returns a note. The
 * read-back packs the same fields into a frame at fixed offsets, so a new setting has to be added
 * to both. The functions take no lock themselves.
 */
#include "sim/multiviewer_device.h"

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/commands.h"
#include "sim/frame_rules.h"

namespace kv::sim {
namespace {

Handled ignored(std::string note) {
    return Handled{{}, std::move(note)};
}

void put_window_bytes(Bytes& reply, std::size_t at, const WindowBytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), reply.begin() + at);
}

// Channel 0 means every window, k window k.
bool set_window_colour(WindowBytes& colours, std::uint8_t channel, std::uint8_t colour) {
    // Channel 0 has to be handled before the indexing below, where channel - 1 would otherwise be
    // -1.
    if (channel == 0) {
        colours.fill(colour);
        return true;
    }
    if (channel > kWindows) {
        return false;
    }
    colours[channel - 1] = colour;
    return true;
}

// Returns a pointer into d, valid as long as d is. The four cases must match the colour cases in
// apply_set_command, which dereferences the result without a null test.
WindowBytes* colour_array(MultiviewerDevice& d, std::uint8_t command) {
    switch (command) {
        case command::kUmdTextColor:
            return &d.umd_text_color;
        case command::kUmdBackColor:
            return &d.umd_back_color;
        case command::kResolutionTextColor:
            return &d.resolution_text_color;
        case command::kResolutionBackColor:
            return &d.resolution_back_color;
        default:
            return nullptr;
    }
}

// Data bytes each set command needs at least.
std::size_t needed_data(std::uint8_t command) {
    switch (command) {
        case command::kSetWindowSource:
        case command::kUmdTextColor:
        case command::kUmdBackColor:
        case command::kResolutionTextColor:
        case command::kResolutionBackColor:
        case command::kOutputResolution:
            return 2;
        case command::kUmdText:
            return 8;  // window number and seven fixed bytes
        case command::kSetIp:
            return 12;
        // Also the answer for commands the device does not know, so such a frame with no data is
        // noted as too short, not as an unknown command.
        default:
            return 1;
    }
}

Handled apply_set_command(MultiviewerDevice& d, const WireFrame& f) {
    const std::uint8_t command = f.command;
    const std::size_t n = f.data.size();
    // This one test covers the fixed reads in all the cases below. A new command that reads past
    // its first data byte needs its own entry in needed_data.
    if (n < needed_data(command)) {
        return ignored("too few data bytes");
    }
    const std::uint8_t* data = f.data.data();
    switch (command) {
        case command::kSetLayout:
            d.window_count = data[0];
            return {};
        case command::kSetWindowSource:
            // The source comes first and the window second here, the reverse of the UMD text and
            // colour commands. Windows count from 1, so 0 must be refused before the subtraction.
            if (data[1] < 1 || data[1] > kWindows) {
                return ignored("window number out of range");
            }
            d.window_source[data[1] - 1] = data[0];
            return {};
        case command::kUmdText: {
            if (data[0] < 1 || data[0] > kWindows) {
                return ignored("window number out of range");
            }
            // At least 8 bytes are present by now, so n - 8 cannot wrap. With n = 13 this gives 2
            // units and the odd byte is dropped; n = 8 gives an empty text, which clears the
            // label. Units beyond kUmdUnits are ignored.
            const std::size_t units = std::min((n - 8) / 2, kUmdUnits);
            std::u16string text;
            for (std::size_t u = 0; u < units; ++u) {
                text.push_back(static_cast<char16_t>(data[8 + 2 * u] | (data[9 + 2 * u] << 8)));
            }
            d.umd_text[data[0] - 1] = std::move(text);
            return {};
        }
        case command::kUmdDisplay:
            d.umd_enable = data[0];
            return {};
        case command::kUmdTextColor:
        case command::kUmdBackColor:
        case command::kResolutionTextColor:
        case command::kResolutionBackColor:
            if (!set_window_colour(*colour_array(d, command), data[0], data[1])) {
                return ignored("channel out of range");
            }
            return {};
        case command::kOutputResolution:
            d.resolution_code = data[1];
            return {};
        case command::kResolutionDisplay:
            d.resolution_enable = data[0];
            return {};
        case command::kAudioMeter:
            d.audio_meter_enable = data[0];
            return {};
        case command::kAudioSource:
            d.audio_source = data[0];
            return {};
        case command::kRestoreDefaults:
            restore_defaults(d);
            return {};
        case command::kWindowBorder:
            d.border_enable = data[0];
            return {};
        case command::kLock:
            d.lock = data[0];
            return {};
        case command::kSetIp:
            std::copy_n(data, d.ip_settings.size(), d.ip_settings.begin());
            return {};
        default:
            return ignored("not a multiviewer command");
    }
}

}  // namespace

std::array<std::u16string, kWindows> MultiviewerDevice::default_umd_texts() {
    std::array<std::u16string, kWindows> texts;
    for (std::size_t k = 0; k < kWindows; ++k) {
        const std::string text = "SDI " + std::to_string(k + 1);
        // Copying char by char into UTF-16 is right only because the text is plain ASCII.
        texts[k] = std::u16string(text.begin(), text.end());
    }
    return texts;
}

// Fills a buffer the size of the whole frame so that the all_data offsets can be used as they
// stand. Only the part between header and trailer is then passed on, and encode_frame writes the
// rest.
Bytes build_all_data_reply(const MultiviewerDevice& d, Link link) {
    using namespace all_data;
    // Build the data field in place: offsets below count from the frame's start.
    Bytes reply(kLength, 0);
    reply[kWindowCountAt] = d.window_count;
    reply[kResolutionCodeAt] = d.resolution_code;
    reply[kUmdEnableAt] = d.umd_enable;
    reply[kAudioMeterAt] = d.audio_meter_enable;
    reply[kAudioSourceAt] = d.audio_source;
    reply[kResolutionEnableAt] = d.resolution_enable;
    for (std::size_t k = 0; k < kWindows; ++k) {
        const std::size_t slot = kUmdSlotsAt + k * kUmdSlotSize;
        const std::size_t units = std::min(d.umd_text[k].size(), kUmdUnits);
        // The slot starts with the length in bytes, not units, followed by the units with the low
        // byte first. "CAM 1" has 5 units, so the slot holds 10, then 0x43 0x00 for the "C"; what
        // follows the text stays zero.
        reply[slot] = static_cast<std::uint8_t>(units * 2);
        for (std::size_t u = 0; u < units; ++u) {
            reply[slot + 1 + 2 * u] = static_cast<std::uint8_t>(d.umd_text[k][u] & 0xFF);
            reply[slot + 2 + 2 * u] = static_cast<std::uint8_t>(d.umd_text[k][u] >> 8);
        }
    }
    put_window_bytes(reply, kSourcesAt, d.window_source);
    reply[kBorderAt] = d.border_enable;
    reply[kLockAt] = d.lock;
    put_window_bytes(reply, kUmdTextColorAt, d.umd_text_color);
    put_window_bytes(reply, kUmdBackColorAt, d.umd_back_color);
    put_window_bytes(reply, kResolutionTextColorAt, d.resolution_text_color);
    put_window_bytes(reply, kResolutionBackColorAt, d.resolution_back_color);
    return encode_frame(
        WireFrame{d.type, d.number, link_flag_of(link), command::kGetAllData,
                  Bytes(reply.begin() + wire::kDataAt, reply.end() - wire::kTrailerLength)});
}

// Resets only the fields assigned here. Lock, window sources, labels, colours, IP settings, name
// and number keep their values, so assigning a whole new device would change the result.
void restore_defaults(MultiviewerDevice& d) {
    const MultiviewerDevice factory;
    d.window_count = factory.window_count;
    d.resolution_code = factory.resolution_code;
    d.resolution_enable = factory.resolution_enable;
    d.umd_enable = factory.umd_enable;
    d.audio_meter_enable = factory.audio_meter_enable;
    d.audio_source = factory.audio_source;
    d.border_enable = factory.border_enable;
}

Handled handle_request(MultiviewerDevice& device, const Request& request, Link link) {
    if (request.kind == RequestKind::junk) {
        return ignored("not a request");
    }
    if (request.kind == RequestKind::text) {
        return ignored("routing texts are for matrix switchers");
    }
    if (auto fault = frame_fault(request.bytes)) {
        return ignored(*fault);
    }
    const WireFrame f = *decode_frame(request.bytes);
    const std::uint8_t command = f.command;
    // Discovery is answered before the address test, so a searching panel needs no type or number.
    // The full read-back comes after it and must be addressed to this device or to 00 00.
    if (command == command::kDiscovery) {
        return Handled{build_discovery_reply(device.type, device.number, device.name, link), {}};
    }
    if (!addressed_to(f, device.type, device.number)) {
        return ignored("addressed to another device");
    }
    if (command == command::kGetAllData) {
        return Handled{build_all_data_reply(device, link), {}};
    }
    return apply_set_command(device, f);
}

MultiviewerDevice studio_multiviewer() {
    MultiviewerDevice m;
    const char* labels[] = {"CAM 1", "CAM 2", "CAM 3", "CAM 4",   "PGM",   "PVW",
                            "VT 1",  "VT 2",  "GFX",   "REMOTE",  "SAT 1", "SAT 2",
                            "CLOCK", "AUX 1", "AUX 2", "MULTI 16"};
    // The loop runs over the windows, not the labels, so the table must hold at least one label
    // for each window.
    for (std::size_t k = 0; k < m.umd_text.size(); ++k) {
        const std::string text = labels[k];
        m.umd_text[k] = std::u16string(text.begin(), text.end());
    }
    return m;
}

}  // namespace kv::sim
