#include "controls/text_field_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv::ui {

TextFieldsKeepTheirKeys::TextFieldsKeepTheirKeys(QObject* owner) : QObject(owner) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

bool TextFieldsKeepTheirKeys::is_text_field(const QObject* object) {
    if (qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
        qobject_cast<const QPlainTextEdit*>(object) ||
        qobject_cast<const QAbstractSpinBox*>(object)) {
        return true;
    }
    const auto* list = qobject_cast<const QComboBox*>(object);
    return list != nullptr && list->isEditable();
}

bool TextFieldsKeepTheirKeys::eventFilter(QObject* watched, QEvent* event) {
    // Qt asks the focused widget first whether it wants a key that is also a
    // shortcut; a text field always does.
    if (event->type() == QEvent::ShortcutOverride && is_text_field(watched)) {
        event->accept();
        return true;
    }
    return false;
}

}  // namespace kv::ui
