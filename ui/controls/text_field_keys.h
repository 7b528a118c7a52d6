#pragma once

#include <QObject>

class QWidget;

namespace kv::ui {

// A focused text field keeps its own keys: no window shortcut (the command
// bar's Ctrl+K, an undo) is taken from an edit box, a spin box or an editable
// list. Installed once for the application; it lives as long as `owner`.
class TextFieldsKeepTheirKeys : public QObject {
    Q_OBJECT

public:
    explicit TextFieldsKeepTheirKeys(QObject* owner);

    static bool is_text_field(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kv::ui
