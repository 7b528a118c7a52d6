/*
 * Runs the traffic log window: it takes records from the tap while shown, turns them into lines
 * and lists them behind a device and a command filter. A record goes from record() to take(),
 * through maker_, and on to add(), which puts the lines into model_ or, while paused, into held_.
 * The table, the counts and the saved file read model_ through filter_. Showing the window makes
 * it the tap's recorder; closing it ends that and flushes what maker_ still holds. Everything past
 * record() must run on the window's own thread, as the shared members have no lock.
 */
#include "traffic/traffic_window.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "traffic/traffic_model.h"

namespace kv::ui {
namespace {

// A serial frame whose last bytes have not come within this is shown as it is.
constexpr int kSerialHoldMs = 500;

QString text_of(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Adds `value` to a filter list the first time it is seen, after the "all" entry.
void add_choice(QComboBox* list, const QString& value) {
    // The item data is compared, not the label, because the filters are set from the data of the
    // current entry.
    if (list->findData(value) < 0) {
        list->addItem(value, value);
    }
}

QString default_save_path(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save traffic log"),
                                        QStringLiteral("traffic.log"),
                                        QStringLiteral("Text files (*.log *.txt);;All files (*)"));
}

}  // namespace

// `tap` is kept by reference and used again in the destructor, so it must outlive the window.
TrafficWindow::TrafficWindow(traffic::Tap& tap, QWidget* parent, std::size_t capacity)
    : QWidget(parent, Qt::Window),
      tap_(tap),
      model_(new TrafficModel(capacity, this)),
      filter_(new TrafficFilter(this)),
      choose_save_path_(default_save_path) {
    setObjectName("traffic_window");
    setWindowTitle(QStringLiteral("Traffic log"));
    filter_->setSourceModel(model_);

    device_filter_ = new QComboBox(this);
    device_filter_->setObjectName("device_filter");
    device_filter_->addItem(QStringLiteral("All devices"), QString());
    device_filter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    command_filter_ = new QComboBox(this);
    command_filter_->setObjectName("command_filter");
    command_filter_->addItem(QStringLiteral("All commands"), QString());
    command_filter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    pause_button_ = new QPushButton(QStringLiteral("&Pause"), this);
    pause_button_->setObjectName("pause_button");
    pause_button_->setCheckable(true);
    clear_button_ = new QPushButton(QStringLiteral("&Clear"), this);
    clear_button_->setObjectName("clear_button");
    save_button_ = new QPushButton(QStringLiteral("&Save..."), this);
    save_button_->setObjectName("save_button");
    status_label_ = new QLabel(this);
    status_label_->setObjectName("status_label");
    status_label_->setTextFormat(Qt::PlainText);

    table_ = new QTableView(this);
    table_->setObjectName("traffic_table");
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(TrafficModel::kTime, 95);
    table_->setColumnWidth(TrafficModel::kLink, 60);
    table_->setColumnWidth(TrafficModel::kPeer, 140);
    table_->setColumnWidth(TrafficModel::kDirection, 35);
    table_->setColumnWidth(TrafficModel::kHex, 330);

    detail_ = new QPlainTextEdit(this);
    detail_->setObjectName("detail_view");
    detail_->setReadOnly(true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Device:"), this));
    controls->addWidget(device_filter_);
    controls->addWidget(new QLabel(QStringLiteral("Command:"), this));
    controls->addWidget(command_filter_);
    controls->addStretch(1);
    controls->addWidget(pause_button_);
    controls->addWidget(clear_button_);
    controls->addWidget(save_button_);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(detail_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(split, 1);
    layout->addWidget(status_label_);
    resize(1000, 560);

    serial_flush_timer_ = new QTimer(this);
    serial_flush_timer_->setSingleShot(true);
    serial_flush_timer_->setInterval(kSerialHoldMs);
    connect(serial_flush_timer_, &QTimer::timeout, this, &TrafficWindow::flush_held_serial);

    // Connected after the "All" entries went in, since the first item added to an empty combo box
    // changes its current index. Entries added later go to the end and leave the choice as it is.
    connect(device_filter_, &QComboBox::currentIndexChanged, this,
            [this] { filter_->set_peer(device_filter_->currentData().toString()); });
    connect(command_filter_, &QComboBox::currentIndexChanged, this,
            [this] { filter_->set_command(command_filter_->currentData().toString()); });
    connect(pause_button_, &QPushButton::toggled, this, &TrafficWindow::set_paused);
    connect(clear_button_, &QPushButton::clicked, this, &TrafficWindow::clear);
    connect(save_button_, &QPushButton::clicked, this, &TrafficWindow::on_save);
    // setModel() gives the table a new selection model, so this connection has to come after it.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TrafficWindow::show_detail);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &TrafficWindow::update_status);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &TrafficWindow::update_status);
    connect(filter_, &QAbstractItemModel::modelReset, this, &TrafficWindow::update_status);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &TrafficWindow::update_status);
    // The signals above have not fired yet; this gives the first text, "0 of 0 lines shown; not
    // recording".
    update_status();
}

TrafficWindow::~TrafficWindow() {
    // The tap must not keep a pointer to a dead window. The check leaves alone another recorder
    // that has been set in the meantime.
    if (tap_.recorder() == this) {
        tap_.set_recorder(nullptr);
    }
}

bool TrafficWindow::recording() const {
    // Asks the tap instead of keeping a flag, so the answer stays right when another recorder
    // takes this one's place.
    return tap_.recorder() == this;
}

// Builds the line by hand and passes it straight to add(), without maker_ and without the thread
// hop of record(), so call it on the window's thread. With output 3, wanted 5 and an answer of 2,
// the fields are output=3, wanted=5, reported=2 under "Take refused". Without an answer there is
// nothing to report, so that field is left out and the command reads "Take unconfirmed".
void TrafficWindow::note_refused_take(const RefusedTake& refused, traffic::Link link,
                                      const std::string& peer) {
    if (!recording()) {
        return;
    }
    traffic::Line line;
    line.time = std::chrono::system_clock::now();
    line.link = link;
    line.direction = traffic::Direction::Received;
    line.peer = peer;
    line.decoded.command = refused.answered ? "Take refused" : "Take unconfirmed";
    line.decoded.fields.push_back({"output", std::to_string(refused.output)});
    line.decoded.fields.push_back({"wanted", std::to_string(refused.wanted)});
    if (refused.answered) {
        line.decoded.fields.push_back({"reported", std::to_string(refused.reported)});
    }
    std::vector<traffic::Line> lines;
    lines.push_back(std::move(line));
    add(std::move(lines));
}

int TrafficWindow::shown_rows() const {
    return filter_->rowCount();
}

void TrafficWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tap_.set_recorder(this);
    update_status();
}

void TrafficWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimised is still open; only a real close stops the recording.
    if (event->spontaneous()) {
        return;
    }
    if (tap_.recorder() == this) {
        tap_.set_recorder(nullptr);
    }
    // Comes after the recorder is removed, so the rest of an unfinished frame becomes a row now
    // and is not joined to bytes from the next time the window opens.
    flush_held_serial();
    update_status();
}

// May be called on any thread. Off the window's thread the record is copied, because the reference
// may be gone by the time the queued call runs. Qt drops that call if the window is destroyed
// first.
void TrafficWindow::record(const traffic::Record& record) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, copy = record] { take(copy); }, Qt::QueuedConnection);
        return;
    }
    take(record);
}

void TrafficWindow::take(const traffic::Record& record) {
    add(maker_.take(record));
    // start() on a running timer begins the wait again, so the hold counts from the latest record
    // that left something held: with records at 0 and 300 ms, the flush comes at 800 ms.
    if (maker_.holding()) {
        serial_flush_timer_->start();
    }
}

void TrafficWindow::flush_held_serial() {
    serial_flush_timer_->stop();
    add(maker_.flush());
}

void TrafficWindow::add(std::vector<traffic::Line> lines) {
    if (lines.empty()) {
        return;
    }
    // Done before the pause check, so new devices and commands can be chosen even while their
    // lines are held back.
    note_choices(lines);
    if (paused_) {
        for (traffic::Line& line : lines) {
            held_.push_back(std::move(line));
        }
        // Held lines are bounded like the model, and the oldest go first: with a capacity of 10000
        // and 10003 held, the first 3 are erased.
        if (held_.size() > model_->capacity()) {
            held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(
                                                           held_.size() - model_->capacity()));
        }
        update_status();
        return;
    }
    // Follow the newest rows only while the operator is looking at them.
    QScrollBar* bar = table_->verticalScrollBar();
    // Must be read before append(), since new rows raise the maximum and the bar would no longer
    // count as being at the bottom.
    const bool at_bottom = bar->value() >= bar->maximum();
    model_->append(std::move(lines));
    if (at_bottom) {
        table_->scrollToBottom();
    }
}

void TrafficWindow::note_choices(const std::vector<traffic::Line>& lines) {
    for (const traffic::Line& line : lines) {
        add_choice(device_filter_, text_of(line.peer));
        add_choice(command_filter_, text_of(line.decoded.command));
    }
}

void TrafficWindow::set_paused(bool paused) {
    // Keeps the button and paused_ in step. A call from code finds the button different, sets it
    // and returns; the toggled signal has by then run this method again with both equal, so the
    // work below is done once. A click arrives with the button already changed.
    if (pause_button_->isChecked() != paused) {
        pause_button_->setChecked(paused);  // comes back here through toggled
        return;
    }
    // Set before add() is called below; otherwise add() would put the lines back into held_.
    paused_ = paused;
    pause_button_->setText(paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
    if (!paused && !held_.empty()) {
        std::vector<traffic::Line> lines = std::move(held_);
        // A moved-from vector has no promised content, so it is emptied explicitly before new
        // lines are held.
        held_.clear();
        add(std::move(lines));
    }
    update_status();
}

// Empties the rows, both listed and held, but leaves the filter choices and the pause state as
// they are.
void TrafficWindow::clear() {
    held_.clear();
    model_->clear();
    detail_->clear();
    last_note_.clear();
    update_status();
}

bool TrafficWindow::save_to(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
        // taken for a placeholder.
        last_note_ = QStringLiteral("Could not save to %1: %2").arg(path, file.errorString());
        update_status();
        return false;
    }
    const int rows = filter_->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Rows are saved in the order and selection of the table, so each is mapped back to its
        // row in model_. Held lines are not written.
        const int source_row = filter_->mapToSource(filter_->index(row, 0)).row();
        std::string text = traffic::format_line(model_->line(source_row));
        text += '\n';
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Writes are buffered, so a full disk may show up only at the flush. Checking here, once, also
    // catches a write that failed in the loop. The old content is already gone by then, as opening
    // truncated the file.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        last_note_ = QStringLiteral("Could not save to %1: %2").arg(path, file.errorString());
        update_status();
        return false;
    }
    last_note_ = QStringLiteral("Saved %1 lines to %2").arg(rows).arg(path);
    update_status();
    return true;
}

void TrafficWindow::on_save() {
    // With no chooser set, the path stays empty and counts as cancelled.
    const QString path = choose_save_path_ ? choose_save_path_(this) : QString();
    if (!path.isEmpty()) {
        save_to(path);
    }
}

void TrafficWindow::show_detail() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) {
        detail_->clear();
        return;
    }
    // Table rows count only what the filter lets by: row 0 here may be row 7 in model_.
    const traffic::Line& line = model_->line(filter_->mapToSource(current).row());
    detail_->setPlainText(
        text_of(traffic::time_text(line.time) + "  " + traffic::link_text(line.link) + "  " +
                line.peer + "  " + traffic::direction_text(line.direction) + "\n" +
                traffic::meaning_text(line.decoded) + "\n\n" + traffic::hex_text(line.bytes)));
}

// Rebuilds the whole text from current state, so it can be called at any time. The last save note
// stays at the end until the next save or clear(). An example: "12 of 40 lines shown; paused, 3
// new held".
void TrafficWindow::update_status() {
    QString text = QStringLiteral("%1 of %2 lines shown").arg(shown_rows()).arg(model_->rowCount());
    if (paused_) {
        text += QStringLiteral("; paused, %1 new held").arg(held_.size());
    }
    if (!recording()) {
        text += QStringLiteral("; not recording");
    }
    if (!last_note_.isEmpty()) {
        text += QStringLiteral("; ") + last_note_;
    }
    status_label_->setText(text);
}

}  // namespace kv::ui
