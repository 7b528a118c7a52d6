#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "backup/snapshot_diff.h"

class QCheckBox;
class QListWidget;

namespace kv::ui {

// What a recall will change, old to new, before anything is sent: "Send" goes
// ahead, "Cancel" (or Esc) sends nothing. The preset's input names and label
// ties, where they differ from the operator's, are listed apart with a box
// each, unticked: they are taken only when the operator ticks it. Tests answer
// it through the seam instead of a person (it is shown, handed to the answerer,
// then closed).
class ChangesDialog : public QDialog {
    Q_OBJECT

public:
    struct Lists {
        std::vector<backup::FieldChange> unit;   // what is sent
        std::vector<backup::FieldChange> names;  // the preset's names, if taken
        std::vector<backup::FieldChange> ties;   // the preset's ties, if taken
        std::vector<std::string> left_out;       // what the preset holds but is not sent
    };

    ChangesDialog(const QString& title, const Lists& lists, QWidget* parent);

    QListWidget* list() const { return list_; }
    QListWidget* name_list() const { return name_list_; }
    QListWidget* tie_list() const { return tie_list_; }
    // None when the preset's names (ties) are the operator's already.
    QCheckBox* take_names_box() const { return take_names_; }
    QCheckBox* take_ties_box() const { return take_ties_; }

    // True when the operator chose to send.
    bool ask();
    bool take_names() const;
    bool take_ties() const;

    using Answerer = std::function<void(ChangesDialog&)>;
    static void set_test_answerer(Answerer answerer);

    // "output 4: IN 2 -> IN 5" as the list shows it.
    static QString line_of(const backup::FieldChange& change);

private:
    QListWidget* list_ = nullptr;
    QListWidget* name_list_ = nullptr;
    QListWidget* tie_list_ = nullptr;
    QCheckBox* take_names_ = nullptr;
    QCheckBox* take_ties_ = nullptr;
};

}  // namespace kv::ui
