#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::cli {

// Command arguments as an operator types them.

// "on"/"off" (also 1/0, true/false, yes/no), any letter case.
std::optional<std::uint8_t> read_switch(const QString& text);

// Whole numbers low..high, decimal.
std::optional<std::uint8_t> read_port_number(const QString& text, int low, int high);

// A list of numbers low..high, given as separate arguments, comma-separated, or
// both ("1,4" "8"); each at most once. None (and `problem` says why) otherwise.
std::optional<std::vector<std::uint8_t>> read_number_list(const QStringList& args, int low,
                                                          int high, std::string& problem);

}  // namespace kv::cli
