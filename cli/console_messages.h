#pragma once

#include <string>

#include "ports/operator_messages.h"

namespace kv::cli {

// The operator's messages on standard error, the last one kept for the report.
class ConsoleMessages final : public OperatorMessages {
public:
    void error(const std::string& text, MessageButtons buttons) override;
    void notice(const std::string& text) override;

    std::string last_error;
};

}  // namespace kv::cli
