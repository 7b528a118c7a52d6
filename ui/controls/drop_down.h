#pragma once

#include <QComboBox>
#include <QRect>

namespace kv::ui {

// A drop-down list's given height is the height of its OPEN list; closed, the
// box is one line of its font high. These place a list by that rule.

// A drop-down list whose open list (a pop-up window of its own with its view)
// is made only when the list first opens: most lists of a page made anew at
// every search and tab are never opened at all.
class DropDownList : public QComboBox {
    Q_OBJECT

public:
    explicit DropDownList(QWidget* parent = nullptr) : QComboBox(parent) {}

    // The open list's least height, applied as the list opens.
    void set_open_height(int open_height) { open_height_ = open_height; }
    int open_height() const { return open_height_; }
    // Whether the open list has been made yet.
    bool has_popup() const;

    void showPopup() override;

private:
    int open_height_ = 0;
};

// The closed box's height: one line of the list's font in its style.
int closed_list_height(const QComboBox* list);

// The open list is never shorter than `open_height` (longer when its entries
// need it, up to the list's visible-entry limit). A DropDownList keeps it for
// when it opens; any other list makes its open list now to size it.
void set_open_list_height(QComboBox* list, int open_height);

// Puts the list at `given`'s top-left and width, one line high, with its open
// list at least `given`'s height.
void place_drop_down(QComboBox* list, const QRect& given);

}  // namespace kv::ui
