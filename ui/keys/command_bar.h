#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "command_bar/bar_command.h"
#include "command_bar/bar_run.h"
#include "state/input_names.h"

class QCompleter;
class QLabel;
class QLineEdit;
class QStringListModel;

namespace kv::ui {

// The command bar over the page: one line where the operator types a routing
// command (`3>1,4,8`, `layout 9`, ...). Enter runs it on the page shown, a line
// that cannot be read is refused in the message under the field and sends
// nothing, Esc closes the bar, Up and Down walk the lines run before, and the
// inputs' names complete.
class CommandBar : public QFrame {
    Q_OBJECT

public:
    // What Enter does with a line that reads as a command.
    using Runner = std::function<BarOutcome(const BarCommand&)>;

    enum class Message { None, Hint, Refused, NotSent, Done };

    CommandBar(QWidget* window, Runner runner);

    // Shows the bar (over whatever the window shows) with the focus in its field.
    void open();
    // Hides it and gives the focus back to where it was.
    void close_bar();

    // Names the lines may use for inputs; they also complete.
    void set_names(const InputNames& names);

    // What Enter does: reads the field and, when it reads, runs it.
    void submit();

    QLineEdit* field() const { return field_; }
    QLabel* message() const { return message_; }
    Message message_kind() const { return message_kind_; }
    QCompleter* completer() const { return completer_; }
    const QStringList& history() const { return history_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_message(Message kind, const QString& text);
    void describe_typed();
    void remember(const QString& line);
    void walk_history(int step);
    bool completion_shown() const;

    Runner runner_;
    InputNames names_;
    QLineEdit* field_ = nullptr;
    QLabel* message_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStringListModel* name_list_ = nullptr;
    Message message_kind_ = Message::None;
    QStringList history_;
    qsizetype history_at_ = 0;  // history_.size(): the line being typed
    QString draft_;
    QPointer<QWidget> focus_before_;
};

}  // namespace kv::ui
