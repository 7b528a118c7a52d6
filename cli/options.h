#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "session.h"

namespace kv::cli {

// The options every command of a kind takes: the link (network ports and
// broadcast address, or a serial port and baud rate), the device (by address,
// by its list name, or the one on the serial port) and the output.
std::vector<QCommandLineOption> common_options(DeviceUse use);

// How the device was named.
struct DeviceRequest {
    std::string ip;    // --ip
    std::string name;  // --name
    std::optional<std::uint8_t> type;
    std::optional<std::uint8_t> number;
};

// Reads the link and device options into the session and `request`. Returns
// what is wrong with them, if anything.
std::optional<std::string> read_common_options(const QCommandLineParser& parser, DeviceUse use,
                                               Session& session, DeviceRequest& request);

// The bounds of --timeout and --retries.
inline constexpr int kMinSearchMs = 100;
inline constexpr int kMaxSearchMs = 60000;
inline constexpr int kMaxRetries = 10;

// Whether the command line gave the option (false for one the command does
// not take).
bool is_set(const QCommandLineParser& parser, const QString& name);

// Search options that do not go together (--lan or --strict with --serial).
std::optional<std::string> search_option_problem(const QCommandLineParser& parser);

// The baud rates a serial port is opened at.
bool is_known_baud(int baud);

// Whole numbers in a range, written in decimal (or 0x hex where `hex` is set).
std::optional<long> read_number(const QString& text, long low, long high, bool hex = false);

}  // namespace kv::cli
