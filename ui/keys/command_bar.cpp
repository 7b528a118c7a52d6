/*
 * Reads a typed line as a command, shows what it would do while it is being typed, and hands it to
 * the supplied runner on Enter. Edits, chosen completions, history steps and new names lead to
 * describe_typed(), Enter leads to submit(); both parse the field with names_ and report through
 * show_message(). Esc, Up and Down arrive through the event filter on the field. The history keeps
 * its place in history_at_, which stays between 0 and history_.size().
 */
#include "keys/command_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

#include "command_bar/bar_parser.h"

namespace kv::ui {
namespace {

constexpr qsizetype kHistoryLength = 100;

QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* colour_of(CommandBar::Message kind) {
    switch (kind) {
        case CommandBar::Message::Refused:
        case CommandBar::Message::NotSent:
            return "rgb(255,120,100)";
        case CommandBar::Message::Done:
            return "rgb(105,195,100)";
        case CommandBar::Message::Hint:
        case CommandBar::Message::None:
            break;
    }
    return "rgb(60,180,255)";
}

}  // namespace

CommandBar::CommandBar(QWidget* window, Runner runner)
    : QFrame(window), runner_(std::move(runner)) {
    setObjectName("command_bar");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(
        "QFrame#command_bar { background-color: rgb(40,42,46); border: 1px solid rgb(60,180,255); }"
        "QLineEdit { color: rgb(60,180,255); background-color: rgb(58,58,58);"
        " border: 1px solid rgb(90,90,90); padding: 2px; }");

    field_ = new QLineEdit(this);
    field_->setObjectName("command_field");
    field_->setPlaceholderText(QStringLiteral(
        "3>1,4,8   3>all   1:1   lock   layout 9   win 2 sdi 3   umd 16 CAM1   umd on"));
    field_->setClearButtonEnabled(false);
    // The field has the focus and gets the keys first, so Esc, Up and Down have to be caught here
    // before it handles them.
    field_->installEventFilter(this);

    message_ = new QLabel(this);
    message_->setObjectName("command_message");
    // Names and typed text can end up in the message; as plain text, a "<" in them is shown and
    // not read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);

    name_list_ = new QStringListModel(this);
    completer_ = new QCompleter(name_list_, this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setFilterMode(Qt::MatchStartsWith);
    field_->setCompleter(completer_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(field_);
    layout->addWidget(message_);

    connect(field_, &QLineEdit::returnPressed, this, &CommandBar::submit);
    // textEdited fires for the operator's edits but not for setText(). That is why the Done
    // message survives the emptying of the field in submit(), and why walk_history() has to call
    // describe_typed() itself.
    connect(field_, &QLineEdit::textEdited, this, [this] { describe_typed(); });
    // A chosen name is in the field by now (the field took the choice first).
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            [this] { describe_typed(); });
    hide();
}

void CommandBar::open() {
    if (!isVisible()) {
        // Recorded only while the bar is hidden: on a second Ctrl+K the focus is already in the
        // bar, and recording it then would lose the widget to go back to. A focus in another
        // window is not recorded.
        QWidget* focused = QApplication::focusWidget();
        focus_before_ = focused != nullptr && focused->window() == window() ? focused : nullptr;
    }
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void CommandBar::close_bar() {
    if (completion_shown()) {
        completer_->popup()->hide();
    }
    hide();
    // A QPointer, so it is null if the widget was destroyed while the bar was open, for example
    // with its page.
    if (focus_before_) {
        focus_before_->setFocus(Qt::OtherFocusReason);
    }
    focus_before_ = nullptr;
}

void CommandBar::set_names(const InputNames& names) {
    names_ = names;
    QStringList list;
    for (const std::string& name : names.names) {
        // Unnamed inputs are left out of the completion list, while names_ keeps them so that each
        // position still matches its input.
        if (!name.empty()) {
            list << from_utf8(name);
        }
    }
    name_list_->setStringList(list);
    // The new names can change what the line in the field means, so it is read again; this also
    // replaces the message on show.
    describe_typed();
}

void CommandBar::submit() {
    const QString line = field_->text();
    if (line.trimmed().isEmpty()) {
        show_message(Message::None, QString());
        return;
    }
    const BarParse parsed = parse_bar_command(line.toStdString(), names_);
    if (!parsed.command) {
        show_message(Message::Refused, from_utf8(parsed.refusal));
        return;
    }
    // Stored before the run, so a line the runner refuses or cannot send can still be brought back
    // with Up. Lines that do not parse never get this far.
    remember(line);
    const BarOutcome outcome = runner_ ? runner_(*parsed.command)
                                       : BarOutcome{BarOutcome::Result::Refused, "Nothing runs."};
    switch (outcome.result) {
        case BarOutcome::Result::Done:
            show_message(Message::Done, from_utf8(outcome.message));
            // Ready for the next command; Up brings this one back. Set rather
            // than cleared: Ctrl+Z must not put the command back for Enter to
            // send again.
            field_->setText(QString());
            break;
        // Here and on a refusal the text stays in the field, ready to be corrected or sent again.
        case BarOutcome::Result::NotSent:
            show_message(Message::NotSent, from_utf8(outcome.message));
            break;
        case BarOutcome::Result::Refused:
            show_message(Message::Refused, from_utf8(outcome.message));
            break;
    }
}

void CommandBar::describe_typed() {
    const QString line = field_->text();
    const BarParse parsed = parse_bar_command(line.toStdString(), names_);
    if (parsed.command) {
        show_message(Message::Hint, from_utf8(describe_bar_command(*parsed.command, names_)));
    } else {
        // A half-typed line often does not parse yet, so it gets no message; the refusal is shown
        // on Enter.
        show_message(Message::None, QString());
    }
}

void CommandBar::show_message(Message kind, const QString& text) {
    message_kind_ = kind;
    message_->setStyleSheet(QString("QLabel { color: %1; }").arg(colour_of(kind)));
    message_->setText(text);
}

void CommandBar::remember(const QString& line) {
    // Only a repeat of the last line is skipped: A, A is kept once, but A, B, A is kept as three.
    if (history_.isEmpty() || history_.last() != line) {
        history_.append(line);
        if (history_.size() > kHistoryLength) {
            history_.removeFirst();
        }
    }
    history_at_ = history_.size();
    draft_.clear();
}

// With three lines stored, history_at_ starts at 3, the line being typed. Up goes to 2, the newest
// stored line; Down returns to 3 and restores the draft; another Down would be 4 and is ignored.
// Changes made to a recalled line are not kept when walking on.
void CommandBar::walk_history(int step) {
    const qsizetype to = history_at_ + step;
    if (to < 0 || to > history_.size()) {
        return;
    }
    if (history_at_ == history_.size()) {
        draft_ = field_->text();  // what was being typed comes back at the end
    }
    history_at_ = to;
    field_->setText(to == history_.size() ? draft_ : history_.at(to));
    describe_typed();
}

bool CommandBar::completion_shown() const {
    return completer_->popup() != nullptr && completer_->popup()->isVisible();
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    // While the completion list is open these keys belong to it: Up and Down choose a name and Esc
    // closes the list, not the bar.
    if (watched != field_ || event->type() != QEvent::KeyPress || completion_shown()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Escape:
            close_bar();
            return true;
        case Qt::Key_Up:
            walk_history(-1);
            return true;
        case Qt::Key_Down:
            walk_history(+1);
            return true;
        default:
            return false;
    }
}

}  // namespace kv::ui
