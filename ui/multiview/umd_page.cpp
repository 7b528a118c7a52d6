#include "multiview/umd_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>
#include <algorithm>
#include <string>

#include "app/main_state.h"
#include "controls/dialog_units.h"
#include "controls/drop_down.h"
#include "controls/group_box.h"
#include "controls/key_filter.h"
#include "multiview/sub_page.h"
#include "multiview/umd_ops.h"
#include "protocol/multiview_record.h"
#include "protocol/umd_label.h"

namespace kv::ui {

// Holds the operator to kTypedLimit characters in one box, however the text
// comes: typed, pasted, dropped, inserted or committed by an input method. A
// longer text the program put in stays whole: it may shrink but never grow.
// (QLineEdit's own maximum length would cut the program's text as well.)
class UmdTextLimit final : public QValidator {
public:
    explicit UmdTextLimit(QLineEdit* box) : QValidator(box) {
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString& text) { allow(text.size()); });
    }

    // Called before the program puts in a text of `length` units.
    void allow(qsizetype length) {
        limit_ = std::max<qsizetype>(CClass_16view_umd::kTypedLimit, length);
    }

    State validate(QString& input, int& pos) const override {
        keep_one_line(input, pos);
        const qsizetype excess = input.size() - limit_;
        if (excess <= 0) {
            return Acceptable;
        }
        // An edit inserts its text just before the cursor. The box already held no
        // more than the limit, so cutting the excess there keeps the head of the
        // insertion and all of the old text, as a maximum length would.
        qsizetype from = pos - excess;
        if (from < 0) {
            input.truncate(limit_);
            pos = static_cast<int>(std::min<qsizetype>(pos, limit_));
            return Acceptable;
        }
        if (from > 0 && input.at(from - 1).isHighSurrogate()) {
            --from;  // never half a character
        }
        input.remove(from, pos - from);
        pos = static_cast<int>(from);
        return Acceptable;
    }

private:
    // A paste of several lines (a spreadsheet cell brings its line end) keeps
    // its first line, and no control character stays: the box shows no such
    // character, and the unit would store it, so what the box shows is all that
    // is sent. The box held none before the edit (this runs on every change,
    // the program's texts included), so the line break found first came with
    // the text just inserted, which ends at the cursor.
    static void keep_one_line(QString& input, int& pos) {
        for (qsizetype i = 0; i < input.size() && i < pos; ++i) {
            const char16_t c = input.at(i).unicode();
            if (c == u'\r' || c == u'\n' || c == 0x85) {
                input.remove(i, pos - i);
                pos = static_cast<int>(i);
                break;
            }
        }
        for (qsizetype i = 0; i < input.size();) {
            if (is_label_control(input.at(i).unicode())) {
                input.remove(i, 1);
                if (i < pos) {
                    --pos;
                }
            } else {
                ++i;
            }
        }
    }

    qsizetype limit_ = CClass_16view_umd::kTypedLimit;
};

namespace {

// Rows of the UMD boxes in dialog units: windows 1..8 left, 9..16 right.
constexpr int kRowY[] = {55, 78, 100, 124, 147, 169, 193, 216};
constexpr int kLeftLabelX = 18;
constexpr int kLeftEditX = 63;
constexpr int kRightLabelX = 157;
constexpr int kRightEditX = 207;
constexpr int kEditWidth = 86;
constexpr int kEditHeight = 15;
constexpr int kLabelWidth = 40;
constexpr int kLabelHeight = 8;
// A text label sits this far below the top of the box on its row.
constexpr int kLabelDrop = 3;

// The texts cross as UTF-16 code units, unit for unit: no detour through
// another encoding, so any text the unit holds comes back unchanged.
QString to_qstring(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string to_u16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

}  // namespace

CClass_16view_umd::CClass_16view_umd(MainState& state, DeviceSessions& sessions,
                                     PreviewScreen& preview, QWidget* frame)
    : QWidget(frame), state_(state), sessions_(sessions), preview_(preview) {
    set_up_sub_page(this, "umd_page");
    // Enter confirms a text here: the page's filter hands it over, and the frame's
    // filter leaves both keys to the page's.
    new EnterEscapeFilter(this, " mian  esc  \n", [this](QWidget* target) { on_enter(target); });
    create_controls();

    for (int k = 1; k <= mv::kWindows; ++k) {
        show_umd_text(k);
    }
    show_umd_display();
}

void CClass_16view_umd::create_controls() {
    m_group = add_page_frame(this, "umd_group");

    m_umd_display_label = new QLabel("All Channel UMD", this);
    m_umd_display_label->setObjectName("umd_display_label");
    m_umd_display_label->setGeometry(dialog_rect(18, 28, 60, kLabelHeight));

    m_umd_display_list = new DropDownList(this);
    m_umd_display_list->setObjectName("umd_display_list");
    const QRect list_place = dialog_rect(80, 26, 213, 13);
    m_umd_display_list->setGeometry(list_place.x(), list_place.y(), list_place.width(),
                                    kClosedListHeight);
    set_open_list_height(m_umd_display_list, list_place.height());
    m_umd_display_list->addItems({"UMD OFF", "UMD ON"});
    // Only the operator's choice sends; selecting in code does not.
    connect(m_umd_display_list, &QComboBox::activated, this,
            [this](int entry) { on_umd_display_chosen(entry); });

    for (int k = 1; k <= mv::kWindows; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const bool left = k <= 8;
        const int row = kRowY[(k - 1) % 8];

        auto* label = new QLabel(QString("Window%1").arg(k), this);
        label->setObjectName(QString("umd_label_%1").arg(k));
        label->setGeometry(dialog_rect(left ? kLeftLabelX : kRightLabelX, row + kLabelDrop,
                                       kLabelWidth, kLabelHeight));
        m_umd_labels[i] = label;

        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString("umd_edit_%1").arg(k));
        edit->setGeometry(
            dialog_rect(left ? kLeftEditX : kRightEditX, row, kEditWidth, kEditHeight));
        m_umd_limits[i] = new UmdTextLimit(edit);
        edit->setValidator(m_umd_limits[i]);
        m_umd_edits[i] = edit;
    }
}

void CClass_16view_umd::on_enter(QWidget* target) {
    const auto box = std::find(m_umd_edits.begin(), m_umd_edits.end(), target);
    if (box == m_umd_edits.end()) {
        m_umd_string_index = -1;
        return;
    }
    const int index = static_cast<int>(box - m_umd_edits.begin());
    m_umd_string_index = static_cast<std::int8_t>(index);
    // The box keeps what the operator typed even when it could not go out; the
    // record keeps the unit's text until it did.
    confirm_umd_text(unit(), index, to_u16((*box)->text()));
}

void CClass_16view_umd::on_umd_display_chosen(int entry) {
    if (entry == 0 || entry == 1) {
        send_umd_enable(unit(), state_.multiview_page, preview_, entry == 1);
    }
    // A choice that did not reach the unit is taken back.
    show_umd_display();
}

void CClass_16view_umd::show_umd_text(int window) {
    const auto i = static_cast<std::size_t>(window - 1);
    const QString text = to_qstring(unit().multiviewer.windows[i].umd_text);
    m_umd_limits[i]->allow(text.size());
    m_umd_edits[i]->setText(text);
}

void CClass_16view_umd::show_umd_display() {
    m_umd_display_list->setCurrentIndex(state_.multiview_page.m_preview_umd_on != 0 ? 1 : 0);
}

QLineEdit* CClass_16view_umd::umd_edit(int window) const {
    return window >= 1 && window <= mv::kWindows ? m_umd_edits[static_cast<std::size_t>(window - 1)]
                                                 : nullptr;
}

void CClass_16view_umd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_sub_page(this, painter);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(20, 80, 470, 80);
}

}  // namespace kv::ui
