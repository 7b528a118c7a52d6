/*
 * Switches the page area between four sub-pages and paints the layout preview beside them. A tab
 * press passes the busy check in switch_tab, then show_tab swaps the button pictures, deletes the
 * old sub-page and builds the new one. Sub-pages get this page as both parent and preview screen,
 * so they can ask for a repaint, which draws from the shared page state. Replacing a sub-page also
 * has the set tracker forget its changes, so the tracker must exist before the first tab is shown.
 */
#include "multiview/multiview_page.h"

#include <QFrame>
#include <QPainter>

#include "app/main_state.h"
#include "app/main_window.h"
#include "controls/bitmap_button.h"
#include "controls/key_filter.h"
#include "controls/page_skin.h"
#include "multiview/color_page.h"
#include "multiview/control_page.h"
#include "multiview/preview_painter.h"
#include "multiview/settings_page.h"
#include "multiview/umd_page.h"
#include "presets/multiview_set_tracker.h"

namespace kv::ui {
namespace {

constexpr int kFrameBackground = 187;

struct TabLook {
    int tab;
    const char* name;
    QRect place;
    int normal_picture;
    int selected_picture;
};

// The constructor pairs these rows by position with its list of button members, so both must keep
// the same order. Otherwise tab_button would return the wrong button for a tab.
constexpr TabLook kTabs[] = {
    {CClass_16view_dlg::kControlTab, "control_tab", {748, 25, 80, 75}, 249, 250},
    {CClass_16view_dlg::kUmdTab, "umd_tab", {840, 25, 80, 75}, 204, 205},
    {CClass_16view_dlg::kColorTab, "color_tab", {932, 25, 72, 75}, 189, 190},
    {CClass_16view_dlg::kSettingTab, "setting_tab", {1012, 25, 92, 75}, 247, 248},
};

// Returns null for a number without a row, such as the -1 that stands for no tab yet. Callers use
// that as their validity check.
const TabLook* look_of(int tab) {
    for (const TabLook& look : kTabs) {
        if (look.tab == tab) {
            return &look;
        }
    }
    return nullptr;
}

}  // namespace

CClass_16view_dlg::CClass_16view_dlg(MainState& state, DeviceSessions& sessions, QWidget* parent)
    : QWidget(parent), state_(state), sessions_(sessions) {
    setObjectName("multiview_page");
    // A press on the page is the page's own: it must not drag the main window.
    setAttribute(Qt::WA_NoMousePropagation);
    new EnterEscapeFilter(this, " mian  esc  \n");
    // Created before show_tab runs below, because show_tab calls the tracker and the layout page's
    // signal is connected to it.
    set_tracker_ = new MultiviewSetTracker(state, sessions, *this);

    BitmapButton** buttons[] = {&m_tab_control, &m_tab_umd, &m_tab_color, &m_tab_setting};
    for (std::size_t i = 0; i < std::size(kTabs); ++i) {
        const TabLook& look = kTabs[i];
        BitmapButton* button = attach_bitmap_button(this, look.name, QStringLiteral(" "));
        button->setGeometry(look.place);
        set_up_picture_button(button, look.normal_picture);
        button->setAutoDefault(false);
        connect(button, &QAbstractButton::clicked, this,
                [this, tab = look.tab] { switch_tab(tab); });
        *buttons[i] = button;
    }

    // The page area: where sub-pages go. Only its rectangle matters.
    auto* marker = new QFrame(this);
    marker->setObjectName("page_area_marker");
    marker->setGeometry(kPageRect);
    marker->hide();
    // Must be set before show_tab, which gives each new sub-page this rectangle.
    m_page_rect = marker->geometry();

    record_preview_rect();
    show_tab(kControlTab);
}

// Where the preview is on the screen, as the page state keeps it.
void CClass_16view_dlg::record_preview_rect() {
    // With the page's top-left corner at (100, 200) on the screen, the stored rectangle is (105,
    // 240, 720, 480).
    const QPoint on_screen = mapToGlobal(kPreviewArea.topLeft());
    state_.multiview_page.m_preview_rect = {on_screen.x(), on_screen.y(), kPreviewArea.width(),
                                            kPreviewArea.height()};
}

void CClass_16view_dlg::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    record_preview_rect();
}

BitmapButton* CClass_16view_dlg::tab_button(int tab) const {
    switch (tab) {
        case kControlTab:
            return m_tab_control;
        case kUmdTab:
            return m_tab_umd;
        case kColorTab:
            return m_tab_color;
        case kSettingTab:
            return m_tab_setting;
        default:
            return nullptr;
    }
}

void CClass_16view_dlg::switch_tab(int tab) {
    // A tab pressed while the unit is being read back waits for nothing: the
    // read-back stays the one under way.
    if (auto* main_window = qobject_cast<CVENTALISDlg*>(window());
        main_window && main_window->is_busy()) {
        return;
    }
    show_tab(tab);
}

void CClass_16view_dlg::show_tab(int tab) {
    const TabLook* next = look_of(tab);
    // An unknown tab or the one already showing changes nothing, so its sub-page is not rebuilt.
    if (next == nullptr || tab == m_cur_tab) {
        return;
    }
    // Going from tab 3 to tab 5 puts picture 204 back on the first button and 190 on the second.
    // From -1 there is no button to restore.
    if (const TabLook* current = look_of(m_cur_tab)) {
        set_button_bitmap(tab_button(m_cur_tab), current->normal_picture);
    }
    if (m_sub_page) {
        m_sub_page->hide();
        // Deleted at once, so the old sub-page is gone before its successor is built.
        delete m_sub_page.data();
    }
    m_sub_page = nullptr;
    // Recorded first: a sub-page's start-up may wait on the device, and a tab
    // press delivered meanwhile must see where the frame stands.
    m_cur_tab = tab;
    set_button_bitmap(tab_button(tab), next->selected_picture);
    QWidget* page = create_sub_page(tab);
    page->setGeometry(m_page_rect);
    page->show();
    // Stored only after creation, so until then sub_page() is null and reading_back() answers
    // false.
    m_sub_page = page;
    set_tracker_->forget_changes();
}

// Rebuilds directly, since show_tab would return early for the tab already open. The tab number
// and button pictures stay as they are.
void CClass_16view_dlg::show_record_again() {
    if (look_of(m_cur_tab) == nullptr) {
        return;
    }
    if (m_sub_page) {
        m_sub_page->hide();
        delete m_sub_page.data();
    }
    QWidget* page = create_sub_page(m_cur_tab);
    page->setGeometry(m_page_rect);
    page->show();
    m_sub_page = page;
    set_tracker_->forget_changes();
    repaint_preview();
}

bool CClass_16view_dlg::reload() {
    if (m_cur_tab == kControlTab) {
        // Not a change of tab: the layout page goes and a new one comes all the same.
        m_cur_tab = -1;
    }
    show_tab(kControlTab);
    auto* control = qobject_cast<CClass_16view_control*>(m_sub_page.data());
    // The order matters: the answer is looked at only after read_back_now has returned true.
    return control != nullptr && control->read_back_now() && control->read_back_answered();
}

QWidget* CClass_16view_dlg::create_sub_page(int tab) {
    switch (tab) {
        case kUmdTab:
            return new CClass_16view_umd(state_, sessions_, *this, this);
        case kColorTab:
            return new CClass_16view_color(state_, sessions_, *this, this);
        case kSettingTab:
            return new CClass_16view_set(state_, sessions_, *this, this);
        case kControlTab:
        default: {
            // The read-back can end after show_tab has already cleared the tracker, so its end
            // must clear the tracker once more.
            auto* control = new CClass_16view_control(state_, sessions_, *this, this);
            // What the read-back brings is the unit's own, not an operator's set.
            connect(control, &CClass_16view_control::read_back_shown, set_tracker_,
                    &MultiviewSetTracker::forget_changes);
            return control;
        }
    }
}

// False as well when another tab is open or no sub-page exists, because the cast then gives null.
bool CClass_16view_dlg::reading_back() const {
    const auto* control = qobject_cast<const CClass_16view_control*>(m_sub_page.data());
    return control != nullptr && control->reading_back();
}

void CClass_16view_dlg::repaint_preview() {
    // Only schedules a paint of the preview area, so several calls in a row can end in one
    // paintEvent.
    update(kPreviewArea);
}

void CClass_16view_dlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), kFrameBackground);
    // Drawn after the background, which would otherwise cover it.
    painter.drawImage(kPreviewArea.topLeft(), draw_preview(state_.multiview_page));
}

}  // namespace kv::ui
