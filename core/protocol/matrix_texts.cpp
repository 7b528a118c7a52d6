/*
 * Turns a row of pending inputs into the switcher's plain-text routing commands, and builds the
 * framed request that reads the routes back. An empty text means there is nothing to send, and
 * salvo_texts relies on that to skip inputs no output asks for.
 */
#include "protocol/matrix_texts.h"

#include "protocol/commands.h"

namespace kv {
namespace {

// The switcher answers the read-back under this address whatever its own number.
constexpr std::uint8_t kReadBackDeviceType = device_type::kMatrix82;
constexpr std::uint8_t kReadBackDeviceNumber = 0x01;

// A switcher reads any digits as an input; only 1..8 name one of ours.
bool is_input_number(std::uint8_t input) {
    return input >= 1 && input <= kMatrixPorts;
}

}  // namespace

std::string route_command_text(std::uint8_t input, const MatrixRow& pending) {
    if (!is_input_number(input)) {
        return {};
    }
    std::string text = std::to_string(input) + "V";
    bool any = false;
    for (int j = 1; j <= kMatrixPorts; ++j) {
        if (pending[static_cast<std::size_t>(j - 1)] == input) {
            text += std::to_string(j) + ",";
            any = true;
        }
    }
    if (!any) {
        return {};
    }
    // At least one output was added, so the last character is a comma: "3V1,4," becomes "3V1,4.".
    text.back() = '.';
    return text;
}

std::vector<std::string> salvo_texts(const MatrixRow& pending) {
    std::vector<std::string> texts;
    // Entries of 0 or above 8 match no input, so a row without valid entries gives an empty list.
    for (std::uint8_t input = 1; input <= kMatrixPorts; ++input) {
        if (std::string text = route_command_text(input, pending); !text.empty()) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

std::string one_to_all_text(std::uint8_t input) {
    if (!is_input_number(input)) {
        return {};
    }
    return std::to_string(input) + "All.";
}

std::string one_to_one_text() {
    return "All#.";
}

Bytes route_read_back_frame(std::int32_t connection_mode) {
    // The frame has one byte for the link flag, so a mode of 257 would go out as 1.
    const auto link = static_cast<std::uint8_t>(connection_mode & 0xFF);
    return build_frame(kReadBackDeviceType, kReadBackDeviceNumber, link, command::kRouteReadBack,
                       nullptr, 0);
}

}  // namespace kv
