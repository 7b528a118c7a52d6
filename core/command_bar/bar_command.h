#pragma once

#include <array>
#include <string>
#include <variant>

#include "protocol/matrix_texts.h"

namespace kv {

// What a command-bar line asks for, numbers checked and 1-based.

// `3>1,4,8`: input 3 goes to exactly the outputs marked.
struct RouteCommand {
    int input = 0;
    std::array<bool, kMatrixPorts> outputs{};
    bool operator==(const RouteCommand&) const = default;
};
// `3>all`
struct RouteToAllCommand {
    int input = 0;
    bool operator==(const RouteToAllCommand&) const = default;
};
// `1:1`
struct OneToOneCommand {
    bool operator==(const OneToOneCommand&) const = default;
};
// `lock` / `unlock`
struct LockCommand {
    bool locked = true;
    bool operator==(const LockCommand&) const = default;
};
// `layout 9`: the layout with that many windows, number 1..7 in button order.
struct LayoutCommand {
    int windows = 0;
    int layout_number = 0;
    bool operator==(const LayoutCommand&) const = default;
};
// `win 2 sdi 3`
struct WindowSourceCommand {
    int window = 0;
    int source = 0;
    bool operator==(const WindowSourceCommand&) const = default;
};
// `umd 16 CAM1`: the label of a window, as UTF-16 code units.
struct UmdTextCommand {
    int window = 0;
    std::u16string text;
    bool operator==(const UmdTextCommand&) const = default;
};
// `umd on` / `umd off`
struct UmdSwitchCommand {
    bool on = true;
    bool operator==(const UmdSwitchCommand&) const = default;
};

using BarCommand =
    std::variant<RouteCommand, RouteToAllCommand, OneToOneCommand, LockCommand, LayoutCommand,
                 WindowSourceCommand, UmdTextCommand, UmdSwitchCommand>;

// Which device page a command belongs to.
enum class BarKind { Matrix, Multiviewer };
BarKind kind_of(const BarCommand& command);

}  // namespace kv
