#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "traffic/traffic_lines.h"
#include "traffic/traffic_record.h"
#include "traffic/traffic_tap.h"
#include "verify/take_events.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace kv::ui {

class TrafficModel;
class TrafficFilter;

// The traffic log: every frame and text the panel sends and receives on both
// links, decoded, one row each. It records while it is shown and stops when it
// is closed; the rows stay for the next time it opens. While paused, new rows
// are held back (nothing is lost) and join the list on resume.
class TrafficWindow final : public QWidget, private traffic::Recorder {
    Q_OBJECT

public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    TrafficWindow(traffic::Tap& tap, QWidget* parent = nullptr,
                  std::size_t capacity = kDefaultCapacity);
    ~TrafficWindow() override;

    // Asks where to save; an empty path means the operator cancelled. The file
    // dialog unless a test answers instead.
    using SavePathChooser = std::function<QString(QWidget* parent)>;
    void set_save_path_chooser(SavePathChooser chooser) { choose_save_path_ = std::move(chooser); }

    bool recording() const;
    bool paused() const { return paused_; }
    int shown_rows() const;
    int held_rows() const { return static_cast<int>(held_.size()); }
    const TrafficModel& model() const { return *model_; }

    void set_paused(bool paused);
    void clear();
    // Writes the shown rows to `path`, one format_line() each; false, with the
    // reason in the status line, when the file cannot be written.
    bool save_to(const QString& path);
    // A verified take that the switcher did not take becomes a line of its own
    // (no bytes: it is the panel's finding, not traffic), while recording.
    void note_refused_take(const RefusedTake& refused, traffic::Link link, const std::string& peer);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void record(const traffic::Record& record) override;
    void take(const traffic::Record& record);
    void add(std::vector<traffic::Line> lines);
    void flush_held_serial();
    void note_choices(const std::vector<traffic::Line>& lines);
    void show_detail();
    void update_status();
    void on_save();

    traffic::Tap& tap_;
    traffic::LineMaker maker_;
    TrafficModel* model_ = nullptr;
    TrafficFilter* filter_ = nullptr;
    std::vector<traffic::Line> held_;
    bool paused_ = false;
    QString last_note_;
    SavePathChooser choose_save_path_;

    QComboBox* device_filter_ = nullptr;
    QComboBox* command_filter_ = nullptr;
    QPushButton* pause_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLabel* status_label_ = nullptr;
    QTableView* table_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
    QTimer* serial_flush_timer_ = nullptr;
};

}  // namespace kv::ui
