#include "multiview/settings_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <string>

#include "app/main_state.h"
#include "controls/bitmap_button.h"
#include "controls/dialog_units.h"
#include "controls/drop_down.h"
#include "controls/group_box.h"
#include "controls/key_filter.h"
#include "multiview/ip_settings_check.h"
#include "multiview/multiview_state.h"
#include "multiview/settings_ops.h"
#include "multiview/sub_page.h"
#include "protocol/multiview_record.h"

namespace kv::ui {
namespace {

using ChoiceOp = bool (*)(DeviceSession&, MultiviewPageState&, PreviewScreen&, int);

enum class Entries { OnOff, Channels, Resolutions };

// One setting list: its label and list in dialog units, the unit's field it
// shows (entry = field + shown_offset), and the operation a choice runs.
struct SettingList {
    const char* list_name;
    const char* label_name;
    const char* label;
    QPoint label_at;
    QPoint list_at;
    Entries entries;
    std::uint8_t MultiviewUnit::*field;
    int shown_offset;
    ChoiceOp choose;
};

const SettingList kSettingLists[CClass_16view_set::kLists] = {
    {"audio_meter_list",
     "audio_meter_label",
     "Audio Meter Enable",
     {32, 24},
     {99, 22},
     Entries::OnOff,
     &MultiviewUnit::audio_meter,
     0,
     &choose_audio_meter_enable},
    {"audio_source_list",
     "audio_source_label",
     "Audio Source",
     {159, 24},
     {207, 22},
     Entries::Channels,
     &MultiviewUnit::audio_source,
     -1,
     &choose_audio_source},
    {"resolution_enable_list",
     "resolution_enable_label",
     "Resolution Enable",
     {37, 46},
     {99, 43},
     Entries::OnOff,
     &MultiviewUnit::resolution_display,
     0,
     &choose_resolution_enable},
    {"resolution_type_list",
     "resolution_type_label",
     "Resolution Type",
     {150, 44},
     {207, 43},
     Entries::Resolutions,
     &MultiviewUnit::resolution,
     0,
     &choose_resolution_type},
    {"border_list",
     "border_label",
     "Border Enable",
     {44, 67},
     {99, 64},
     Entries::OnOff,
     &MultiviewUnit::border,
     0,
     &choose_border_enable},
    {"lock_list",
     "lock_label",
     "Lock State",
     {168, 67},
     {207, 64},
     Entries::OnOff,
     &MultiviewUnit::lock,
     0,
     &choose_lock_state},
};

// Every list is 43 x 30 dialog units; a label ends just before its list.
constexpr QSize kListUnits{43, 30};
constexpr int kLabelHeightUnits = 8;
constexpr int kLabelGapUnits = 2;

struct AddressField {
    const char* edit_name;
    const char* label_name;
    const char* label;
    QPoint label_at;
    QPoint edit_at;
};

constexpr AddressField kAddressFields[] = {
    {"ip_address_edit", "ip_address_label", "IP Address", {48, 125}, {98, 122}},
    {"subnet_mask_edit", "subnet_mask_label", "Subnet Mask", {42, 144}, {98, 142}},
    {"gateway_edit", "gateway_label", "Gateway", {54, 162}, {98, 160}},
};
constexpr QSize kAddressUnits{100, 15};
const QString kAddressMask = QStringLiteral("000.000.000.000");
const QString kDefaultMask = QStringLiteral("255.255.255.0");

constexpr QSize kButtonUnits{100, 14};
constexpr QPoint kSetDefaultAt{99, 84};
constexpr QPoint kSetIpAt{98, 186};

// The flat text buttons' colours: the same grey caption on dark grey in every state.
const QColor kButtonBackground(64, 64, 64);
const QColor kButtonCaption(128, 128, 128);

QLabel* place_label(QWidget* page, const char* name, const char* text, QPoint at, int control_x) {
    auto* label = new QLabel(QString::fromLatin1(text), page);
    label->setObjectName(name);
    label->setGeometry(
        dialog_rect(at.x(), at.y(), control_x - at.x() - kLabelGapUnits, kLabelHeightUnits));
    return label;
}

void fill_entries(QComboBox* list, Entries entries) {
    switch (entries) {
        case Entries::OnOff:
            list->addItems({"OFF", "ON"});
            break;
        case Entries::Channels:
            for (int channel = 1; channel <= mv::kWindows; ++channel) {
                list->addItem(QString("CH_%1").arg(channel));
            }
            list->setMaxVisibleItems(mv::kWindows);
            break;
        case Entries::Resolutions:
            for (const ResolutionEntry& resolution : kResolutionTable) {
                list->addItem(QString::fromLatin1(resolution.name));
            }
            list->setMaxVisibleItems(mv::kResolutions);
            break;
    }
}

BitmapButton* text_button(QWidget* page, const char* name, const char* caption, QPoint at) {
    BitmapButton* button = attach_bitmap_button(page, name, QString::fromLatin1(caption));
    button->setGeometry(dialog_rect(at.x(), at.y(), kButtonUnits.width(), kButtonUnits.height()));
    set_button_color(button, ButtonColor::ActiveBackground, kButtonBackground);
    set_button_color(button, ButtonColor::ActiveCaption, kButtonCaption);
    set_button_color(button, ButtonColor::RestBackground, kButtonBackground);
    set_button_color(button, ButtonColor::RestCaption, kButtonCaption);
    set_button_color(button, ButtonColor::FocusBackground, kButtonBackground);
    return button;
}

std::string field_text(const QLineEdit* edit) {
    // What the field shows, blanks included: a part left blank must read as
    // blank, not vanish and let the parts after it slide forward.
    return edit->displayText().toStdString();
}

}  // namespace

CClass_16view_set::CClass_16view_set(MainState& state, DeviceSessions& sessions,
                                     PreviewScreen& preview, QWidget* frame)
    : QWidget(frame), state_(state), sessions_(sessions), preview_(preview) {
    set_up_sub_page(this, "settings_page");
    new EnterEscapeFilter(this, " mian  esc  \n");
    create_controls();
    fill_address_fields();
    show_record();
}

void CClass_16view_set::create_controls() {
    m_group = add_page_frame(this, "settings_group");

    for (int i = 0; i < kLists; ++i) {
        const SettingList& look = kSettingLists[i];
        const auto at = static_cast<std::size_t>(i);
        m_labels[at] =
            place_label(this, look.label_name, look.label, look.label_at, look.list_at.x());
        auto* list = new DropDownList(this);
        list->setObjectName(look.list_name);
        const QRect place = dialog_rect(look.list_at.x(), look.list_at.y(), kListUnits.width(),
                                        kListUnits.height());
        fill_entries(list, look.entries);
        // The template's width was made for its 8-point font; a wider font gets the
        // width its longest entry needs, so "1080p60" is not cut to "1080p6".
        list->ensurePolished();
        const int width = std::max(place.width(), list->sizeHint().width());
        list->setGeometry(place.x(), place.y(), width, kClosedListHeight);
        set_open_list_height(list, place.height());
        // Only the operator's choice sends; selecting in code does not.
        connect(list, &QComboBox::activated, this,
                [this, i](int entry) { on_list_chosen(i, entry); });
        m_lists[at] = list;
    }

    m_set_default_btn = text_button(this, "set_default_button", "Set  Default", kSetDefaultAt);
    connect(m_set_default_btn, &QAbstractButton::clicked, this, &CClass_16view_set::on_set_default);

    QLineEdit** edits[] = {&m_ip_address, &m_subnet_mask, &m_gateway};
    for (std::size_t i = 0; i < std::size(kAddressFields); ++i) {
        const AddressField& look = kAddressFields[i];
        place_label(this, look.label_name, look.label, look.label_at, look.edit_at.x());
        auto* edit = new QLineEdit(this);
        edit->setObjectName(look.edit_name);
        edit->setInputMask(kAddressMask);
        edit->setGeometry(dialog_rect(look.edit_at.x(), look.edit_at.y(), kAddressUnits.width(),
                                      kAddressUnits.height()));
        *edits[i] = edit;
    }

    m_set_ip_btn = text_button(this, "set_ip_button", "Set  IP", kSetIpAt);
    connect(m_set_ip_btn, &QAbstractButton::clicked, this, &CClass_16view_set::on_set_ip);
}

// The unit's present address, the usual mask, and a gateway guessed from the
// address. A unit found on the serial line has no address to start from.
void CClass_16view_set::fill_address_fields() {
    const DeviceRecord* device = selected_device(state_);
    const std::string address = device ? std::string(device->address_text()) : std::string();
    m_ip_address->setText(QString::fromStdString(address));
    m_subnet_mask->setText(kDefaultMask);
    m_gateway->setText(QString::fromStdString(default_gateway_text(address)));
}

void CClass_16view_set::show_record() {
    for (int i = 0; i < kLists; ++i) {
        show_list(i);
    }
}

// A stored value the list has no entry for leaves it without a selection.
void CClass_16view_set::show_list(int list) {
    if (list < 0 || list >= kLists) {
        return;
    }
    const SettingList& look = kSettingLists[list];
    QComboBox* combo = m_lists[static_cast<std::size_t>(list)];
    const int entry = unit().multiviewer.*look.field + look.shown_offset;
    combo->setCurrentIndex(entry >= 0 && entry < combo->count() ? entry : -1);
}

void CClass_16view_set::on_list_chosen(int list, int entry) {
    if (list < 0 || list >= kLists) {
        return;
    }
    kSettingLists[list].choose(unit(), state_.multiview_page, preview_, entry);
    // A choice that did not reach the unit is taken back.
    show_list(list);
}

void CClass_16view_set::on_set_default() {
    set_default(unit(), state_.multiview_page, preview_);
    // The lists show the unit's defaults once they went out, and what it had otherwise.
    show_record();
}

void CClass_16view_set::on_set_ip() {
    if (const auto sent = set_ip(unit(), field_text(m_ip_address), field_text(m_subnet_mask),
                                 field_text(m_gateway))) {
        state_.ip_settings = *sent;
    }
}

void CClass_16view_set::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_sub_page(this, painter);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(20, 200, 470, 200);
}

}  // namespace kv::ui
