/*
 * Turns key numbers and states from the matrix rules into pictures and marks on the page's
 * buttons. It keeps no routing state, so a change has to be passed in again to show.
 */
#include "matrix/matrix_keys.h"

#include "matrix/matrix_pictures.h"
#include "matrix/route_mark.h"

namespace kv::ui {
namespace {

constexpr std::size_t kOneToAllSlot = 0;
constexpr std::size_t kOneToOneSlot = 1;
constexpr std::size_t kLockSlot = 2;
constexpr std::size_t kApplySlot = 3;

// Numbers run from 1, slots from 0: 8 gives slot 7, while 0 or 9 gives null. A button already
// destroyed gives null too, since QPointer clears itself.
template <std::size_t N>
BitmapButton* at(const std::array<QPointer<BitmapButton>, N>& row, int number) {
    if (number < 1 || static_cast<std::size_t>(number) > N) {
        return nullptr;
    }
    return row[static_cast<std::size_t>(number - 1)].data();
}

}  // namespace

void MatrixKeys::show_input_key(int key, bool highlighted) {
    set_button_bitmap(at(inputs, key), digit_key_picture(key, highlighted));
}

void MatrixKeys::show_output_key(int key, bool highlighted) {
    set_button_bitmap(at(outputs, key), digit_key_picture(key, highlighted));
}

void MatrixKeys::show_status_key(int output, int input) {
    set_button_bitmap(at(statuses, output), digit_key_picture(input, true));
}

// Buttons 1, 2 and 3 go to slots 0, 1 and 3, stepping over slot 2, which show_lock draws. Another
// number, such as 4, changes nothing.
void MatrixKeys::show_function_button(int button, bool highlighted) {
    std::size_t slot = kApplySlot;
    if (button == 1) {
        slot = kOneToAllSlot;
    } else if (button == 2) {
        slot = kOneToOneSlot;
    } else if (button != 3) {
        return;
    }
    set_button_bitmap(functions[slot].data(), function_button_picture(button, highlighted));
}

void MatrixKeys::show_route_mark(int output, RouteMark mark, int wanted, int reported) {
    show_route_mark_on(at(statuses, output), output, mark, wanted, reported);
}

void MatrixKeys::show_lock(bool locked) {
    set_button_bitmap(functions[kLockSlot].data(), lock_picture(locked));
}

}  // namespace kv::ui
