/*
 * Lets the operator pick a channel for the UMD and for the resolution display, and the text and
 * background colours that go with it. The lists are created and filled once, and from then on a
 * choice is passed to the colour operations and the affected lists are selected again from the
 * unit's session. The session is thus the only source of what is shown, and a list never keeps a
 * value that the unit does not hold. ColourGroup and ColourList values serve as indexes into both
 * the placement tables and the widget arrays.
 */
#include "multiview/color_page.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "app/main_state.h"
#include "controls/dialog_units.h"
#include "controls/drop_down.h"
#include "controls/group_box.h"
#include "controls/key_filter.h"
#include "multiview/sub_page.h"
#include "protocol/multiview_record.h"

namespace kv::ui {
namespace {

// A label and its list, in dialog units of the page's template.
struct ListPlace {
    const char* list_name;
    const char* label_name;
    const char* label;
    // Both points are top-left corners; the distance between their x values also gives the label's
    // width.
    QPoint label_at;
    QPoint list_at;
};

constexpr int kListWidth = 67;
constexpr int kListHeight = 30;  // the open list; closed it is one line
constexpr int kLabelHeight = 8;

// By ColourGroup.
constexpr ListPlace kChannelPlaces[] = {
    {"source_channel_list", "source_channel_label", "Source Channel", {87, 49}, {159, 46}},
    {"window_channel_list", "window_channel_label", "Window Channel", {84, 160}, {161, 157}},
};

// By ColourList.
constexpr ListPlace kColourPlaces[] = {
    {"umd_text_color_list", "umd_text_color_label", "UMD Text Color", {87, 72}, {159, 68}},
    {"umd_back_color_list", "umd_back_color_label", "UMD Background Color", {64, 94}, {159, 90}},
    {"resolution_text_color_list",
     "resolution_text_color_label",
     "Resolution Text Color",
     {68, 183},
     {161, 181}},
    {"resolution_back_color_list",
     "resolution_back_color_label",
     "Resolution Background Color",
     {45, 207},
     {161, 202}},
};

// Walked both to create the colour lists and to refresh them, so a ColourList missing here would
// get no widget and leave a null pointer in m_colour_lists.
constexpr ColourList kLists[] = {ColourList::UmdText, ColourList::UmdBack,
                                 ColourList::ResolutionText, ColourList::ResolutionBack};

// The enumerator's numeric value is the index, so the tables above and the arrays in the class
// must keep the order of the enum. Nothing checks the range.
std::size_t slot(ColourGroup group) {
    return static_cast<std::size_t>(group);
}
std::size_t slot(ColourList list) {
    return static_cast<std::size_t>(list);
}

QComboBox* place_list(QWidget* page, const ListPlace& place) {
    auto* label = new QLabel(QString::fromLatin1(place.label), page);
    label->setObjectName(place.label_name);
    // The label spans the gap up to its list: for "Source Channel" that is 159 - 87 = 72 dialog
    // units. If the text needs more pixels than that, its size hint wins, so the caption is not
    // cut off.
    const QRect label_rect = dialog_rect(place.label_at.x(), place.label_at.y(),
                                         place.list_at.x() - place.label_at.x(), kLabelHeight);
    label->setGeometry(label_rect.x(), label_rect.y(),
                       std::max(label_rect.width(), label->sizeHint().width()),
                       label_rect.height());

    auto* list = new DropDownList(page);
    list->setObjectName(place.list_name);
    const QRect list_rect =
        dialog_rect(place.list_at.x(), place.list_at.y(), kListWidth, kListHeight);
    // The widget itself gets only the closed height; the height from the dialog units, 30, is
    // passed on separately for the opened list.
    list->setGeometry(list_rect.x(), list_rect.y(), list_rect.width(), kClosedListHeight);
    set_open_list_height(list, list_rect.height());
    list->setMaxVisibleItems(mv::kWindows + 1);
    return list;
}

void select_entry(QComboBox* list, int index) {
    // An index outside the list clears the selection instead of leaving the previous entry
    // standing. With four entries, 0 to 3 are selected, while -1 or 4 give an empty list.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

CClass_16view_color::CClass_16view_color(MainState& state, DeviceSessions& sessions,
                                         PreviewScreen& preview, QWidget* frame)
    : QWidget(frame), state_(state), sessions_(sessions), preview_(preview) {
    set_up_sub_page(this, "color_page");
    new EnterEscapeFilter(this, " mian  esc  \n");
    create_controls();
    fill_lists();
}

void CClass_16view_color::create_controls() {
    m_group = add_page_frame(this, "color_group");

    for (ColourGroup group : {ColourGroup::Umd, ColourGroup::Resolution}) {
        QComboBox* list = place_list(this, kChannelPlaces[slot(group)]);
        // Only the operator's choice counts; filling and re-selecting in code does not.
        connect(list, &QComboBox::activated, this,
                [this, group](int index) { on_channel_chosen(group, index); });
        m_channel_lists[slot(group)] = list;
    }
    for (ColourList which : kLists) {
        QComboBox* list = place_list(this, kColourPlaces[slot(which)]);
        connect(list, &QComboBox::activated, this,
                [this, which](int index) { on_colour_chosen(which, index); });
        m_colour_lists[slot(which)] = list;
    }
}

void CClass_16view_color::fill_lists() {
    // Done before anything is filled or shown, because the channels selected at the end of this
    // method are read from the same unit.
    settle_colour_channels(unit().multiviewer);
    for (QComboBox* list : m_channel_lists) {
        // An entry's row number is what on_channel_chosen() receives and passes on as the channel,
        // so the names must be added in the order they are given.
        for (const std::string& name : colour_channel_names(unit().multiviewer)) {
            list->addItem(QString::fromStdString(name));
        }
    }
    for (QComboBox* list : m_colour_lists) {
        // Rows follow kColourTable, as the row number is used unchanged both for a choice and for
        // showing the stored colour.
        for (const ColourEntry& colour : kColourTable) {
            list->addItem(QString::fromLatin1(colour.name));
        }
    }
    // Selecting has to wait until the lists are filled: select_entry() checks against count(), and
    // an empty list would end up with no selection.
    for (ColourGroup group : {ColourGroup::Umd, ColourGroup::Resolution}) {
        show_channel(group);
        show_colours(group);
    }
}

void CClass_16view_color::show_channel(ColourGroup group) {
    select_entry(m_channel_lists[slot(group)], colour_channel(unit().multiviewer, group));
}

void CClass_16view_color::show_colours(ColourGroup group) {
    for (ColourList which : kLists) {
        // Only the colour lists belonging to the given group are selected again; the other group
        // has its own channel and stays as it is.
        if (group_of(which) == group) {
            select_entry(m_colour_lists[slot(which)], shown_colour(unit().multiviewer, which));
        }
    }
}

void CClass_16view_color::on_channel_chosen(ColourGroup group, int index) {
    // The stored colours are looked up for the group's current channel, so after a change the
    // colour lists must be refreshed too. The channel list is selected again from the session in
    // case the choice was not accepted.
    choose_colour_channel(unit().multiviewer, group, index);
    show_channel(group);
    show_colours(group);
}

void CClass_16view_color::on_colour_chosen(ColourList list, int index) {
    // A choice that did not reach the unit is taken back: the list shows the stored colour.
    choose_colour(unit(), state_.multiview_page, preview_, list, index);
    // Runs whatever the outcome of the call above, so success and failure need no separate
    // handling.
    select_entry(m_colour_lists[slot(list)], shown_colour(unit().multiviewer, list));
}

QComboBox* CClass_16view_color::channel_list(ColourGroup group) const {
    return m_channel_lists[slot(group)];
}

QComboBox* CClass_16view_color::colour_list(ColourList list) const {
    return m_colour_lists[slot(list)];
}

void CClass_16view_color::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_sub_page(this, painter);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Text placed by its top-left corner, as the captions are laid out.
    const auto caption = [&](QPoint at, const char* text) {
        // drawText() takes the y of the baseline, so the font's ascent is added. With an ascent of
        // 12, a caption at y 40 is drawn on baseline 52.
        painter.drawText(at.x(), at.y() + painter.fontMetrics().ascent(),
                         QString::fromLatin1(text));
    };
    caption({30, 40}, "The UMD");
    // These coordinates are the widget's own, whereas the lists are placed through dialog_rect();
    // moving one does not move the other.
    painter.drawLine(20, 60, 470, 60);
    caption({30, 220}, "The Resolution");
    painter.drawLine(20, 240, 470, 240);
}

}  // namespace kv::ui
