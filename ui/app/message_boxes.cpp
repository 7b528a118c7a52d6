/*
 * Turns an error or notice into a message box built on the stack and runs it through one shared
 * path, which returns only once a person, or the installed answerer, is done with it.
 */
#include "app/message_boxes.h"

#include <QMessageBox>
#include <utility>

namespace kv::ui {
namespace {

// One instance serves the whole process and starts empty; an empty function tests false, which
// sends show() to the modal exec().
MessageBoxMessages::Answerer& answerer() {
    static MessageBoxMessages::Answerer current;
    return current;
}

}  // namespace

void MessageBoxMessages::set_test_answerer(Answerer a) {
    answerer() = std::move(a);
}

void MessageBoxMessages::error(const std::string& text, MessageButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, "Err", QString::fromStdString(text),
                    buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                        : QMessageBox::Ok);
    show(box);
}

void MessageBoxMessages::notice(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok);
    show(box);
}

void MessageBoxMessages::show(QMessageBox& box) {
    box.setObjectName("operator_message");
    // Qt would otherwise guess the format and could render markup-like text.
    box.setTextFormat(Qt::PlainText);
    if (answerer()) {
        box.show();
        answerer()(box);
        box.close();
        return;
    }
    box.exec();
}

}  // namespace kv::ui
