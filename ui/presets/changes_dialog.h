#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "backup/snapshot_diff.h"

class QListWidget;

namespace kv::ui {

// What a recall will change, old to new, before anything is sent: "Send" goes
// ahead, "Cancel" (or Esc) sends nothing. Tests answer it through the seam
// instead of a person (it is shown, handed to the answerer, then closed).
class ChangesDialog : public QDialog {
    Q_OBJECT

public:
    ChangesDialog(const QString& title, const std::vector<backup::FieldChange>& changes,
                  QWidget* parent);

    QListWidget* list() const { return list_; }

    // True when the operator chose to send.
    bool ask();

    using Answerer = std::function<void(ChangesDialog&)>;
    static void set_test_answerer(Answerer answerer);

    // "output 4: IN 2 -> IN 5" as the list shows it.
    static QString line_of(const backup::FieldChange& change);

private:
    QListWidget* list_ = nullptr;
};

}  // namespace kv::ui
