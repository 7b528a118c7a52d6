#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <deque>
#include <vector>

#include "traffic/traffic_lines.h"

namespace kv::ui {

// The log's lines as table rows, oldest first, at most `capacity` of them: the
// oldest go as new ones come.
class TrafficModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kTime, kLink, kPeer, kDirection, kHex, kMeaning, kColumnCount };

    explicit TrafficModel(std::size_t capacity, QObject* parent = nullptr);

    void append(std::vector<traffic::Line> lines);
    void clear();
    const traffic::Line& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
    std::size_t capacity() const { return capacity_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::size_t capacity_;
    std::deque<traffic::Line> lines_;
};

// Shows the rows of one peer and one command; an empty choice lets every row by.
class TrafficFilter final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void set_peer(const QString& peer);
    void set_command(const QString& command);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    QString peer_;
    QString command_;
};

}  // namespace kv::ui
