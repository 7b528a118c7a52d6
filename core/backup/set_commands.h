#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::backup {

// Set commands as values: what a restore, a preset or the command line wants a
// unit told, before anything is sent. Sending them is send_settings' job.

enum class MultiviewSetting : std::uint8_t {
    Layout,               // value: layout index 0..6
    WindowSource,         // window 1..16, value: source 1..16
    UmdText,              // window 1..16, text
    UmdDisplay,           // value: 0 off, 1 on
    UmdTextColor,         // window: channel (0 every window, k window k), value: colour 0..15
    UmdBackColor,         // likewise
    ResolutionTextColor,  // likewise
    ResolutionBackColor,  // likewise
    Resolution,           // value: resolution index 0..8
    ResolutionDisplay,    // value: 0 off, 1 on
    AudioMeter,           // value: 0 off, 1 on
    AudioSource,          // value: channel 1..16
    Border,               // value: 0 off, 1 on
    Lock,                 // value: 0 off, 1 on
};

struct MultiviewCommand {
    MultiviewSetting setting = MultiviewSetting::Layout;
    std::uint8_t window = 0;
    std::uint8_t value = 0;
    std::u16string text;

    friend bool operator==(const MultiviewCommand&, const MultiviewCommand&) = default;
};

// "layout 16 windows", "window 3 source 5", "window 3 UMD text \"CAM 3\"",
// "UMD text colour White, every window", "lock off", ...
std::string describe(const MultiviewCommand& command);

enum class MatrixAction : std::uint8_t {
    Route,     // input to the listed outputs
    OneToAll,  // input to every output
    OneToOne,  // every input to its own output
};

struct MatrixCommand {
    MatrixAction action = MatrixAction::Route;
    std::uint8_t input = 0;             // 1..8; unused by OneToOne
    std::vector<std::uint8_t> outputs;  // Route: 1..8, ascending

    friend bool operator==(const MatrixCommand&, const MatrixCommand&) = default;
};

// "input 3 to outputs 1, 4, 8", "input 3 to every output", "every input to its
// own output".
std::string describe(const MatrixCommand& command);

}  // namespace kv::backup
