/*
 * Offers the multiviewer's layouts as picture buttons and a source list for each window, and shows
 * what the unit reports. After the controls are made, a read-back is set up, and its result
 * reaches show_read_back(), which fills the lists, selects the layout, shows the sources and
 * refreshes the preview, in that order. read_back_now() replaces that wait with one made on the
 * spot and ends in the same method. Operator choices go to select_layout() and
 * set_window_source(), and the lists are then set from the unit's session. The layout code calls
 * back into this page to highlight buttons and enable windows.
 */
#include "multiview/control_page.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <optional>

#include "app/main_state.h"
#include "app/main_window.h"
#include "app/page_read_back.h"
#include "app/page_wait.h"
#include "controls/bitmap_button.h"
#include "controls/dialog_units.h"
#include "controls/drop_down.h"
#include "controls/group_box.h"
#include "controls/key_filter.h"
#include "multiview/multiview_read_back.h"
#include "multiview/multiview_state.h"
#include "multiview/sub_page.h"
#include "protocol/multiview_record.h"

namespace kv::ui {
namespace {

// Position in the page's pixels and the button's two pictures. Layout 1, for example, stands at
// 40, 60 with picture 171, and changes to 172 when selected.
struct LayoutButtonLook {
    QPoint place;
    int normal_picture;
    int selected_picture;
};

// Layout numbers 1..7, in button order.
constexpr LayoutButtonLook kLayoutButtons[] = {
    {{40, 60}, 171, 172},  {{140, 60}, 173, 174},  {{40, 130}, 175, 176}, {{140, 130}, 177, 178},
    {{40, 200}, 179, 180}, {{140, 200}, 181, 182}, {{40, 270}, 183, 184},
};
constexpr QSize kLayoutButtonSize{80, 57};

// The list is a child of the page, so Qt deletes it along with the page although it is never
// shown.
QComboBox* hidden_list(QWidget* page, const char* name) {
    auto* list = new QComboBox(page);
    list->setObjectName(name);
    list->hide();
    return list;
}

// An index outside the list clears the selection, so an unknown value does not leave an old entry
// standing.
void select_entry(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

CClass_16view_control::CClass_16view_control(MainState& state, DeviceSessions& sessions,
                                             PreviewScreen& preview, QWidget* frame)
    : QWidget(frame), state_(state), sessions_(sessions), preview_(preview) {
    set_up_sub_page(this, "control_page");
    new EnterEscapeFilter(this, " mian  esc  \n");
    create_controls();
    // Set up after create_controls(), since showing the result writes to the lists and buttons.
    // Until this line read_back_ is null, which the methods using it test for.
    read_back_ = new PageWait(
        this, multiview_read_back_bound_ms(state_.m_eState), [this] { return start_read_back(); },
        [this](std::optional<AskOutcome> read) { show_read_back(read); });
}

void CClass_16view_control::create_controls() {
    m_group = add_page_frame(this, "layout_group");

    for (int j = 1; j <= mv::kLayouts; ++j) {
        // Layout numbers start at 1 and the table at 0. The table must hold at least mv::kLayouts
        // entries, or this reads past its end.
        const LayoutButtonLook& look = kLayoutButtons[j - 1];
        BitmapButton* button =
            attach_bitmap_button(this, QString("layout_button_%1").arg(j), QString());
        button->setGeometry(QRect(look.place, kLayoutButtonSize));
        set_up_picture_button(button, look.normal_picture);
        // Inside a QDialog an auto-default button could be pressed by Enter, which here would
        // change the layout.
        button->setAutoDefault(false);
        connect(button, &QAbstractButton::clicked, this, [this, j] { on_layout_button(j); });
        m_layout_buttons[static_cast<std::size_t>(j - 1)] = button;
    }

    for (int n = 1; n <= mv::kWindows; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        auto* label =
            new QLabel(n <= 9 ? QString("WIN   %1").arg(n) : QString("WIN  %1").arg(n), this);
        label->setObjectName(QString("win_label_%1").arg(n));
        // Rows are 14 dialog units apart, with the label 2 units below the top of its list: window
        // 1 has its label at 16 and its list at 14, window 10 at 142 and 140. Two-digit numbers
        // get a slightly wider label.
        label->setGeometry(dialog_rect(181, 2 + 14 * n, n <= 9 ? 25 : 27, 8));
        m_window_labels[i] = label;

        auto* list = new DropDownList(this);
        list->setObjectName(QString("source_list_%1").arg(n));
        const QRect place = dialog_rect(224, 14 * n, 66, 30);
        list->setGeometry(place.x(), place.y(), place.width(), kClosedListHeight);
        set_open_list_height(list, place.height());
        // Source s goes into row s - 1, a relation that show_source() relies on.
        for (int s = 1; s <= mv::kWindows; ++s) {
            list->addItem(QString("SDI %1").arg(s));
        }
        list->setMaxVisibleItems(mv::kWindows);
        // Only the operator's choice sends; filling the list in code does not.
        connect(list, &QComboBox::activated, this,
                [this, n](int entry) { on_source_chosen(n, entry); });
        m_source_lists[i] = list;
    }

    // Mirrors of the unit's state that nothing shows.
    m_mode_list = hidden_list(this, "mode_type_list");
    m_resolution_list = hidden_list(this, "resolution_type_list");
    m_resolution_enable_list = hidden_list(this, "resolution_enable_list");
    m_window_index_list = hidden_list(this, "window_index_list");
}

std::unique_ptr<Exchange> CClass_16view_control::start_read_back() {
    return start_multiview_read_back(unit());
}

// Fills the page from the session whether or not the unit answered, so the page is usable even
// without a reply. An empty result means there is no outcome to note, and the page shows what the
// session already holds.
void CClass_16view_control::show_read_back(std::optional<AskOutcome> read) {
    DeviceSession& device = unit();
    // An empty optional compares unequal to Taken, so a missing outcome counts as not answered.
    read_back_answered_ = read == AskOutcome::Taken;
    if (read) {
        note_multiview_read_back(state_, device, *read, /*by_the_page=*/true);
    }
    // Must come before the selections below, because select_entry() clears a list that has no rows
    // yet.
    fill_lists();
    // Nothing is highlighted yet: this highlights and enables, and sends nothing.
    select_layout(device, state_.multiview_page, *this, preview_, page_,
                  layout_number_of_index(device.multiviewer.layout));
    for (int n = 1; n <= mv::kWindows; ++n) {
        show_source(n);
    }
    refresh_preview_after_read_back(device.multiviewer, state_.multiview_page, preview_);
    // Sent last, so that whoever listens finds the lists, layout and preview already up to date.
    emit read_back_shown();
}

bool CClass_16view_control::reading_back() const {
    return read_back_ != nullptr && read_back_->pending();
}

bool CClass_16view_control::read_back_now() {
    // Goes on only if the page's own read-back could be cancelled; otherwise the result is false
    // and nothing is read here. This keeps one opening from being shown twice.
    if (read_back_ == nullptr || !read_back_->cancel()) {
        return false;
    }
    // Inside the main window the wait shows as busy and holds the operator's input.
    std::optional<CVENTALISDlg::BusyScope> busy;
    if (auto* main_window = qobject_cast<CVENTALISDlg*>(window())) {
        busy.emplace(*main_window, multiview_read_back_bound_ms(state_.m_eState));
    }
    // The busy scope is still alive here, so the operator's input is held until the result has
    // been shown as well.
    show_read_back(read_back_multiview(unit()));
    return true;
}

void CClass_16view_control::fill_lists() {
    // Entries are appended without clearing, so a second run on the same page would list the names
    // twice.
    for (const LayoutEntry& layout : kLayoutTable) {
        m_mode_list->addItem(QString::fromUtf8(layout.name));
    }
    const MultiviewUnit& shown = unit().multiviewer;
    select_entry(m_mode_list, shown.layout);
    for (const ResolutionEntry& resolution : kResolutionTable) {
        m_resolution_list->addItem(QString::fromLatin1(resolution.name));
    }
    select_entry(m_resolution_list, shown.resolution);
    m_resolution_enable_list->addItems({"Disable", "Enable"});
    select_entry(m_resolution_enable_list, shown.resolution_display);
}

// The list shows the window's source number; 0 (none known) leaves it empty.
void CClass_16view_control::show_source(int window) {
    const int source = unit().multiviewer.windows[static_cast<std::size_t>(window - 1)].source;
    // Source 5 selects row 4, "SDI 5"; source 0 becomes -1, which select_entry() turns into no
    // selection.
    select_entry(m_source_lists[static_cast<std::size_t>(window - 1)], source - 1);
}

void CClass_16view_control::on_layout_button(int layout_number) {
    // A layout press is dropped while the main window waits on a device. Without a main window
    // around the page there is no busy state, and the press goes through.
    if (auto* main_window = qobject_cast<CVENTALISDlg*>(window());
        main_window && main_window->is_busy()) {
        return;
    }
    // The mode list follows only when select_layout() returns true, and takes the layout from the
    // unit, not from the button number.
    if (select_layout(unit(), state_.multiview_page, *this, preview_, page_, layout_number)) {
        select_entry(m_mode_list, unit().multiviewer.layout);
    }
}

// Shows the unit's current layout and sources again without sending anything; the layout buttons
// are not touched.
void CClass_16view_control::show_record_lists() {
    select_entry(m_mode_list, unit().multiviewer.layout);
    for (int n = 1; n <= mv::kWindows; ++n) {
        show_source(n);
    }
}

void CClass_16view_control::on_source_chosen(int window, int entry) {
    // A choice that did not reach the unit is taken back: the list shows the
    // unit's source. Nothing goes out while the panel waits on a device.
    auto* main_window = qobject_cast<CVENTALISDlg*>(this->window());
    if (!main_window || !main_window->is_busy()) {
        set_window_source(unit(), state_.multiview_page, window, entry);
    }
    // Runs even when the choice was held back by the busy check, since the list has by then
    // already moved to the operator's entry.
    show_source(window);
}

BitmapButton* CClass_16view_control::layout_button(int layout_number) const {
    // Numbers outside 1 to mv::kLayouts give null, which show_layout_button() uses as its range
    // check before it indexes kLayoutButtons.
    if (layout_number < 1 || layout_number > mv::kLayouts) {
        return nullptr;
    }
    return m_layout_buttons[static_cast<std::size_t>(layout_number - 1)];
}

QComboBox* CClass_16view_control::source_list(int window) const {
    return is_window_number(window) ? m_source_lists[static_cast<std::size_t>(window - 1)]
                                    : nullptr;
}

QLabel* CClass_16view_control::window_label(int window) const {
    return is_window_number(window) ? m_window_labels[static_cast<std::size_t>(window - 1)]
                                    : nullptr;
}

void CClass_16view_control::show_layout_button(int layout_number, bool selected) {
    if (BitmapButton* button = layout_button(layout_number)) {
        const LayoutButtonLook& look = kLayoutButtons[layout_number - 1];
        set_button_bitmap(button, selected ? look.selected_picture : look.normal_picture);
    }
}

void CClass_16view_control::enable_window(int window, bool enabled) {
    // Needed because window_label() and source_list() return null for such a number and are
    // dereferenced below.
    if (!is_window_number(window)) {
        return;
    }
    window_label(window)->setEnabled(enabled);
    source_list(window)->setEnabled(enabled);
}

void CClass_16view_control::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_sub_page(this, painter);
    painter.setPen(QPen(Qt::black, 1));
    // Separates the layout buttons from the window list: the right-hand button column ends at 140
    // + 80 = 220, leaving 20 pixels before the line.
    painter.drawLine(240, 20, 240, 400);
}

}  // namespace kv::ui
