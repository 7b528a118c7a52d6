#pragma once

#include <string>

namespace kv {

enum class MessageButtons { Ok, OkCancel };

// Messages the operator must see. The panel shows them as message boxes titled
// "Err"; tests record them.
class OperatorMessages {
public:
    virtual ~OperatorMessages() = default;
    virtual void error(const std::string& text, MessageButtons buttons) = 0;
    // A plain box without the "Err" title.
    virtual void notice(const std::string& text) = 0;
};

}  // namespace kv
