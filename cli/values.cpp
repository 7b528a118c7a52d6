/*
 * Turns typed arguments into bytes, with nullopt for input that doesn't fit. The list reader
 * checks each part through read_port_number, which relies on read_number for blanks and range.
 */
#include "values.h"

#include <algorithm>

#include "options.h"

namespace kv::cli {

std::optional<std::uint8_t> read_switch(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "on" || t == "1" || t == "true" || t == "yes") {
        return 1;
    }
    if (t == "off" || t == "0" || t == "false" || t == "no") {
        return 0;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> read_port_number(const QString& text, int low, int high) {
    const auto value = read_number(text, low, high);
    // low..high must lie within 0..255, or the cast would wrap: 256 would become 0.
    return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value)) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_number_list(const QStringList& args, int low,
                                                          int high, std::string& problem) {
    std::vector<std::uint8_t> out;
    for (const QString& arg : args) {
        // Empty parts are skipped, so "1,,4" reads as 1 and 4.
        for (const QString& part : arg.split(',', Qt::SkipEmptyParts)) {
            const auto value = read_port_number(part, low, high);
            if (!value) {
                problem = "\"" + part.toStdString() + "\" is not a number " + std::to_string(low) +
                          ".." + std::to_string(high);
                return std::nullopt;
            }
            // Compares values, not text, so "4" and "04" count as the same number.
            if (std::find(out.begin(), out.end(), *value) != out.end()) {
                problem = std::to_string(*value) + " is given twice";
                return std::nullopt;
            }
            out.push_back(*value);
        }
    }
    if (out.empty()) {
        problem = "no number given";
        return std::nullopt;
    }
    // Callers get ascending order whatever was typed: "8" "1,4" gives 1, 4, 8.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace kv::cli
