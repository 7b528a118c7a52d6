/*
 * Shows the search record and the watch's findings in a table, with a check box and an interval
 * box that steer the watch. Data flows one way into the window: refresh() reads the shared state
 * and rewrites everything, called at the end of construction, by a one-second timer and on
 * health_changed. Operator input goes the other way, through HealthFeatures, whose signal then
 * brings the window up to date. The window keeps no copy of the record, so the state and the
 * features object must outlive it.
 */
#include "health/devices_window.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/main_state.h"
#include "health/health_features.h"

namespace kv::ui {
namespace {

// "x s ago" texts age; the window brings them up to date this often while shown.
constexpr int kRefreshMs = 1000;

// Latin-1 maps each byte to one character, so no byte value can fail to decode, and the explicit
// length keeps text after a zero byte.
QString bytes_text(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The item has no owner until setItem() hands it to the table. The flags leave out editing but
// keep the row selectable.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

CDevicesDlg::CDevicesDlg(MainState& state, HealthFeatures& features, QWidget* owner)
    : QDialog(owner), state_(state), features_(features) {
    setObjectName("devices_window");
    setWindowTitle("Devices");
    setModal(false);
    resize(720, 320);

    search_text_ = new QLabel(this);
    search_text_->setObjectName("search_text");
    search_text_->setTextFormat(Qt::PlainText);

    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName("device_table");
    table_->setHorizontalHeaderLabels({"Device", "Type", "Link", "Answered the search", "Watch"});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    watch_check_ = new QCheckBox("Watch the selected device", this);
    watch_check_->setObjectName("watch_check");
    auto* every = new QLabel("every", this);
    interval_box_ = new QDoubleSpinBox(this);
    interval_box_->setObjectName("watch_interval");
    interval_box_->setDecimals(1);
    interval_box_->setSingleStep(0.5);
    interval_box_->setRange(DeviceWatch::kMinIntervalMs / 1000.0,
                            DeviceWatch::kMaxIntervalMs / 1000.0);
    interval_box_->setSuffix(" s");
    every->setBuddy(interval_box_);

    auto* watch_row = new QHBoxLayout;
    watch_row->addWidget(watch_check_);
    watch_row->addWidget(every);
    watch_row->addWidget(interval_box_);
    watch_row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_text_);
    layout->addWidget(table_, 1);
    layout->addLayout(watch_row);

    connect(watch_check_, &QCheckBox::toggled, &features_, &HealthFeatures::set_watching);
    connect(interval_box_, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        // Adding 0.5 before the cast rounds to the nearest millisecond; a product that comes out
        // just under 2300 would otherwise be cut to 2299.
        features_.set_watch_interval_ms(static_cast<int>(seconds * 1000.0 + 0.5));
    });
    connect(&features_, &HealthFeatures::health_changed, this, [this] {
        // A hidden window can skip this, because show_devices() refreshes before it shows the
        // window.
        if (isVisible()) {
            refresh();
        }
    });
    clock_ = new QTimer(this);
    clock_->setInterval(kRefreshMs);
    connect(clock_, &QTimer::timeout, this, &CDevicesDlg::refresh);
    clock_->start();
    // Comes last, since it writes to every control created above.
    refresh();
}

void CDevicesDlg::refresh() {
    const DeviceRoster& roster = state_.m_extras.roster;
    if (!roster.searched_at_ms) {
        search_text_->setText("No search yet.");
    } else {
        search_text_->setText(QString("Last search %1: %2 device(s) answered.")
                                  .arg(features_.time_of_day(*roster.searched_at_ms))
                                  .arg(roster.devices.size()));
    }
    // Rows beyond the new count are deleted with their items, so a shorter search result leaves no
    // old devices behind, and an empty one leaves no rows.
    table_->setRowCount(static_cast<int>(roster.devices.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const RosterEntry& device = roster.devices[static_cast<std::size_t>(row)];
        const QString link = device.on_serial_line
                                 ? QString("serial line")
                                 : "LAN " + bytes_text(std::string(device.record.address_text()));
        QString answered = features_.time_of_day(device.found_ms);
        // The offset needs a search time to count from: a search at 5000 and an answer at 5120
        // give "(+120 ms)".
        if (roster.searched_at_ms) {
            answered += QString(" (+%1 ms)").arg(device.found_ms - *roster.searched_at_ms);
        }
        QString watch;
        // Silence is tested first, so a device that answered earlier but is silent now shows the
        // silence and not its old answer.
        if (device.silent_since_ms) {
            watch = "not answering since " + features_.time_of_day(*device.silent_since_ms);
        } else if (device.last_answer_ms) {
            watch = "answered " + features_.time_of_day(*device.last_answer_ms);
        }
        // The selected device is found by position, so this relies on the roster rows and
        // m_device_index counting in the same order.
        if (row == state_.m_device_index && features_.is_watching()) {
            watch = watch.isEmpty() ? QString("watched") : "watched, " + watch;
        }
        // setItem() deletes the item it replaces, so rebuilding the cells on every refresh does
        // not pile them up.
        table_->setItem(row, kDeviceColumn, cell(bytes_text(device.entry)));
        table_->setItem(row, kTypeColumn,
                        cell(QString::fromStdString(device_kind_text(device.record.device_type))));
        table_->setItem(row, kLinkColumn, cell(link));
        table_->setItem(row, kFoundColumn, cell(answered));
        table_->setItem(row, kWatchColumn, cell(watch));
    }
    table_->resizeColumnsToContents();
    // Both blockers hold until the function returns. Without them, writing a changed value would
    // call back into HealthFeatures as if the operator had made it, and its health_changed would
    // start another refresh.
    const QSignalBlocker quiet_check(watch_check_);
    watch_check_->setChecked(features_.is_watching());
    const QSignalBlocker quiet_box(interval_box_);
    interval_box_->setValue(features_.watch_interval_ms() / 1000.0);
}

}  // namespace kv::ui
