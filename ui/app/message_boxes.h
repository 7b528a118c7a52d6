#pragma once

#include <functional>

#include "ports/operator_messages.h"

class QMessageBox;

namespace kv::ui {

// Operator messages as message boxes without an owner window: errors titled
// "Err", notices untitled. Tests answer the boxes through the seam instead of a
// person (the box is shown, handed to the answerer, then closed).
class MessageBoxMessages final : public OperatorMessages {
public:
    void error(const std::string& text, MessageButtons buttons) override;
    void notice(const std::string& text) override;

    using Answerer = std::function<void(QMessageBox&)>;
    static void set_test_answerer(Answerer answerer);

private:
    void show(QMessageBox& box);
};

}  // namespace kv::ui
