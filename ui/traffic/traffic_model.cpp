/*
 * Keeps a bounded run of traffic lines, oldest first, and serves it as a table, with a filter that
 * narrows it by peer and command. Lines are stored as received and turned into text only when a
 * view asks for a cell. A row number is a position in lines_, so it shifts whenever append drops
 * old lines; the begin and end calls keep views in step with that.
 */
#include "traffic/traffic_model.h"

#include <QBrush>
#include <QColor>

namespace kv::ui {
namespace {

const QColor kMarkedBack(255, 214, 214);
const QColor kMarkedText(150, 0, 0);

QString text_of(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TrafficModel::TrafficModel(std::size_t capacity, QObject* parent)
    : QAbstractTableModel(parent), capacity_(capacity) {}

void TrafficModel::append(std::vector<traffic::Line> lines) {
    // Either case would leave no rows to insert, and beginInsertRows would get a last row below
    // its first.
    if (lines.empty() || capacity_ == 0) {
        return;
    }
    // More than fit: only the newest count.
    if (lines.size() > capacity_) {
        lines.erase(lines.begin(),
                    lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - capacity_));
    }
    // With capacity 5, 4 lines held and 3 new, the overflow is 4 + 3 - 5 = 2: rows 0 to 1 go,
    // first becomes 2, and the new lines take rows 2 to 4. A batch that fills the capacity pushes
    // out all the held lines.
    const std::size_t overflow =
        lines_.size() + lines.size() > capacity_ ? lines_.size() + lines.size() - capacity_ : 0;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    // Counted after the removal is complete, since views expect row numbers that match the table
    // as it is then.
    const int first = static_cast<int>(lines_.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    for (traffic::Line& line : lines) {
        lines_.push_back(std::move(line));
    }
    endInsertRows();
}

void TrafficModel::clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const traffic::Line& l = line(index.row());
    // The tooltip repeats the cell's text, so a long hex dump cut off by the column can still be
    // read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
            case kTime:
                return text_of(traffic::time_text(l.time));
            case kLink:
                return QString::fromLatin1(traffic::link_text(l.link));
            case kPeer:
                return text_of(l.peer);
            case kDirection:
                return QString::fromLatin1(traffic::direction_text(l.direction));
            case kHex:
                return text_of(traffic::hex_text(l.bytes));
            case kMeaning:
                return text_of(traffic::meaning_text(l.decoded));
            default:
                return {};
        }
    }
    // Colours depend on the line and not the column, so a malformed line is marked across its
    // whole row.
    if (l.decoded.malformed()) {
        if (role == Qt::BackgroundRole) {
            return QBrush(kMarkedBack);
        }
        if (role == Qt::ForegroundRole) {
            return QBrush(kMarkedText);
        }
    }
    return {};
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // The base class numbers the rows from 1. Those numbers are positions, so they do not stay
        // with a line once older ones drop out.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case kTime:
            return QStringLiteral("Time");
        case kLink:
            return QStringLiteral("Link");
        case kPeer:
            return QStringLiteral("Peer");
        case kDirection:
            return QStringLiteral("Dir");
        case kHex:
            return QStringLiteral("Hex");
        case kMeaning:
            return QStringLiteral("Meaning");
        default:
            return {};
    }
}

void TrafficFilter::set_peer(const QString& peer) {
    peer_ = peer;
    // Makes the proxy test its rows again; without it the view would keep the old selection of
    // lines.
    invalidateFilter();
}

void TrafficFilter::set_command(const QString& command) {
    command_ = command;
    invalidateFilter();
}

bool TrafficFilter::filterAcceptsRow(int source_row, const QModelIndex&) const {
    // The cast is unchecked, so the source model must be a TrafficModel. source_row is already a
    // row of that model, not of the filtered view.
    const auto* model = static_cast<const TrafficModel*>(sourceModel());
    const traffic::Line& line = model->line(source_row);
    if (!peer_.isEmpty() && text_of(line.peer) != peer_) {
        return false;
    }
    // A line must pass both tests. Each is an exact, case-sensitive match, and an empty setting
    // lets everything through.
    return command_.isEmpty() || text_of(line.decoded.command) == command_;
}

}  // namespace kv::ui
