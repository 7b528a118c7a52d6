/*
 * Exercises the page that edits the window texts and switches their display on or off, with a
 * simulated multiviewer on the serial line. Text moves in stages: it is typed into a box, Enter
 * sends it as one frame, and after the send the unit and the listed record hold it too; the tests
 * check where it has got to and that it goes no further without Enter. Choosing the unit logs a
 * read-back first, so a test's first own frame is number two. Table-driven groups cover text kept
 * whole, the ten-character limit and control characters, and the rest covers keys, a closed port,
 * re-opening and placement.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <string>

#include "multiview/umd_page.h"
#include "multiview_page_support.h"
#include "protocol/multiview_record.h"
#include "support/recorders.h"

namespace kv::ui {
namespace {

using test::kInnerFill;
using test::kSerialReadBack;

// Frames as the unit receives them from the serial line (type and number 00).
const std::string kCam1Window16 =
    "A5 6C 24 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 10 01 00 01 00 01 00 01 "
    "43 00 41 00 4D 00 31 00 69 02 AE";
// After the command byte 1E come the window number, counting from 1, seven bytes that are the same
// in these frames, and the text as UTF-16 with the low byte first. With 16 bytes in front and the
// sum and AE behind, an empty text makes 28 bytes and each UTF-16 unit adds two: CAM3 gives 36,
// written 24 00. The sum of the bytes before it is 0x25E, written 5E 02.
const std::string kCam3Window3 =
    "A5 6C 24 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01 "
    "43 00 41 00 4D 00 33 00 5E 02 AE";
// The byte after 36 is the switch value, and the sum follows it: 15D hex for on, 15C for off.
const std::string kUmdOn = "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 36 01 5D 01 AE";
const std::string kUmdOff = "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 36 00 5C 01 AE";

const QColor kRed(255, 0, 0);

// Inside window 1's UMD box of the 16-window layout, (67, 96) 45 x 12.
constexpr QPoint kWindow1Umd{90, 100};

QColor preview_pixel(QWidget* frame, QPoint at) {
    // The whole frame is painted and the point is shifted by the preview's corner, so callers give
    // positions within the preview.
    const QImage image = frame->grab().toImage();
    return QColor(image.pixel(CClass_16view_dlg::kPreviewArea.topLeft() + at));
}

// The unit and the record are compared as UTF-16 strings; this conversion keeps surrogate pairs as
// they are.
std::u16string u16(const QString& text) {
    return text.toStdU16String();
}

class MultiviewUmdPage : public testing::Test, protected test::MultiviewPageFixture {
protected:
    // The multiviewer on the serial line, its UMD page opened as an operator does.
    std::shared_ptr<sim::Device> open_page(const sim::MultiviewerDevice& unit = {}) {
        auto d = unit_on_line(unit);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(choose_device(), nullptr);
        click("umd_tab");
        EXPECT_NE(page(), nullptr);
        return d;
    }
    CClass_16view_umd* page() {
        return frame() ? qobject_cast<CClass_16view_umd*>(frame()->sub_page()) : nullptr;
    }
    // Boxes are numbered from 1, while umd_text, windows and umd_string_index count from 0:
    // box(16) goes with index 15.
    QLineEdit* box(int window) { return child<QLineEdit>(QString("umd_edit_%1").arg(window)); }
    QComboBox* display_list() { return child<QComboBox>("umd_display_list"); }
    void type_over(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // Selecting everything first makes the typing replace the old text. Added behind "SDI 16",
        // six characters long, only four more would fit under the limit of ten.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    QStringList box_texts() {
        QStringList texts;
        for (int k = 1; k <= 16; ++k)
            texts << box(k)->text();
        return texts;
    }
};

TEST_F(MultiviewUmdPage, EnterInABoxSendsItsTextForThatWindow) {
    auto unit = open_page();
    ASSERT_EQ(box(16)->text(), "SDI 16");

    type_over(box(16), "CAM1");
    QTest::keyClick(box(16), Qt::Key_Return);

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(requests(), (std::vector<std::string>{kSerialReadBack, kCam1Window16}));
    EXPECT_EQ(unit->multiviewer()->umd_text[15], u"CAM1");
    EXPECT_EQ(listed_unit().windows[15].umd_text, u"CAM1");
    // The index tells which box the last Enter was taken for. It is -1 before the first one and
    // after an Enter outside the boxes.
    EXPECT_EQ(page()->umd_string_index(), 15);
    EXPECT_EQ(box(16)->text(), "CAM1");
}

// The text the unit holds is shown as it is, and Enter sends it back unchanged.
struct RoundTripRow {
    const char* name;
    int window;
    std::u16string text;
    std::string frame;
};
// gtest finds this overload by the row's type and prints the name of a failing row instead of its
// raw contents.
void PrintTo(const RoundTripRow& row, std::ostream* os) {
    *os << row.name;
}

class MultiviewUmdRoundTrip : public MultiviewUmdPage,
                              public testing::WithParamInterface<RoundTripRow> {};

TEST_P(MultiviewUmdRoundTrip, ShowsTheUnitsTextAndSendsItWhole) {
    const RoundTripRow& row = GetParam();
    const auto i = static_cast<std::size_t>(row.window - 1);
    sim::MultiviewerDevice held;
    held.umd_text[i] = row.text;
    auto unit = open_page(held);
    EXPECT_EQ(u16(box(row.window)->text()), row.text);
    // The unit forgets it, so only the panel's frame can bring it back.
    sim::MultiviewerDevice changed = *unit->multiviewer();
    changed.umd_text[i] = u"OTHER";
    unit->set_state(changed);

    // Key_Enter is the key of the number pad. The other tests mostly press Key_Return, and the
    // page has to treat both alike.
    QTest::keyClick(box(row.window), Qt::Key_Enter);

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(last_request(), row.frame);
    // A byte is written as two digits and a space, with no space after the last. An empty text
    // gives 28 * 3 - 1 = 83 characters, sixteen units give 60 * 3 - 1 = 179.
    EXPECT_EQ(last_request().size(), (28 + 2 * row.text.size()) * 3 - 1) << "bytes as hex";
    EXPECT_EQ(unit->multiviewer()->umd_text[i], row.text);
    EXPECT_EQ(listed_unit().windows[i].umd_text, row.text);
}

// The sixteen-character row is longer than an operator may type: the limit applies to editing, and
// a text the unit already holds must go back uncut. The last row counts five units, three
// characters and one surrogate pair, so its length is 28 + 10 = 38, written 26 00.
INSTANTIATE_TEST_SUITE_P(
    Texts, MultiviewUmdRoundTrip,
    testing::Values(
        RoundTripRow{"empty_box_28_bytes", 3, u"",
                     "A5 6C 1C 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 "
                     "01 52 01 AE"},
        RoundTripRow{"sixteen_characters_60_bytes", 5, u"ABCDEFGHIJKLMNOP",
                     "A5 6C 3C 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 05 01 00 01 00 01 00 "
                     "01 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00 49 00 4A 00 4B 00 4C "
                     "00 4D 00 4E 00 4F 00 50 00 FC 05 AE"},
        // A character outside the BMP travels as its two surrogate units.
        RoundTripRow{"chinese_as_utf16le", 3, u"演播室\U0001F3A5",
                     "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 "
                     "01 14 6F AD 64 A4 5B 3C D8 A5 DF 87 06 AE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiviewUmdPage, AChineseTextIsShownAsTheUnitHoldsIt) {
    sim::MultiviewerDevice held;
    held.umd_text[0] = u"演播室\U0001F3A5";
    open_page(held);
    // Compared with UTF-8 text here, so the check does not rest on the u16 helper used for the
    // rows above.
    EXPECT_EQ(box(1)->text(), QString::fromUtf8("演播室🎥"));
}

// ---- The operator's 10 characters ---------------------------------------------

const QString kThirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";

struct RouteRow {
    const char* name;
    // One way of getting text into a box; the test body only prepares the box and looks at the
    // result.
    std::function<void(QLineEdit*)> edit;
    QString expected;
};
void PrintTo(const RouteRow& row, std::ostream* os) {
    *os << row.name;
}

class MultiviewUmdTypedLimit : public MultiviewUmdPage,
                               public testing::WithParamInterface<RouteRow> {};

TEST_P(MultiviewUmdTypedLimit, HoldsTheOperatorToTenCharacters) {
    sim::MultiviewerDevice held;
    // Emptied because the default "SDI 1" would already take five of the ten places.
    held.umd_text[0] = u"";
    open_page(held);
    QLineEdit* edit = box(1);
    edit->setFocus();

    GetParam().edit(edit);

    EXPECT_EQ(edit->text(), GetParam().expected);
}

// Key presses, the clipboard, insert() and an input method reach a QLineEdit by different routes.
// A limit that watched key presses alone would pass the first row and fail on others, so a new
// route deserves a row here.
INSTANTIATE_TEST_SUITE_P(
    Routes, MultiviewUmdTypedLimit,
    testing::Values(RouteRow{"typed", [](QLineEdit* e) { QTest::keyClicks(e, "ABCDEFGHIJKLMNO"); },
                             "ABCDEFGHIJ"},
                    RouteRow{"pasted_with_ctrl_v",
                             [](QLineEdit* e) {
                                 QApplication::clipboard()->setText(kThirty);
                                 QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                             },
                             "ABCDEFGHIJ"},
                    RouteRow{"pasted",
                             [](QLineEdit* e) {
                                 QApplication::clipboard()->setText(kThirty);
                                 e->paste();
                             },
                             "ABCDEFGHIJ"},
                    RouteRow{"inserted", [](QLineEdit* e) { e->insert(kThirty); }, "ABCDEFGHIJ"},
                    RouteRow{"input_method_commit",
                             [](QLineEdit* e) {
                                 QInputMethodEvent commit;
                                 commit.setCommitString(kThirty);
                                 QApplication::sendEvent(e, &commit);
                             },
                             "ABCDEFGHIJ"},
                    // Pasted in the middle: the head of the paste fits, the old text stays.
                    RouteRow{"pasted_in_the_middle",
                             [](QLineEdit* e) {
                                 // Eight characters leave room for two. Of 123456 only 12 goes in
                                 // at position 2, and CDEFGH moves to the right uncut.
                                 QTest::keyClicks(e, "ABCDEFGH");
                                 e->setCursorPosition(2);
                                 QApplication::clipboard()->setText("123456");
                                 QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                             },
                             "AB12CDEFGH"},
                    // A character never loses half of itself at the limit.
                    RouteRow{"never_half_a_character",
                             [](QLineEdit* e) {
                                 // Nine units leave room for one, but the camera sign needs two,
                                 // so it is left out whole. The X behind it is dropped as well,
                                 // although it alone would fit: the insert ends at the first
                                 // character that does not.
                                 QTest::keyClicks(e, "ABCDEFGHI");
                                 e->insert(QString::fromUtf8("🎥X"));
                             },
                             "ABCDEFGHI"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiviewUmdPage, ALongerTextFromTheUnitMayShrinkButNeverGrow) {
    sim::MultiviewerDevice held;
    held.umd_text[4] = u"ABCDEFGHIJKLMNOP";
    open_page(held);
    QLineEdit* edit = box(5);
    edit->setFocus();
    // Moves the cursor without selecting, so the keys below would add to the text and not replace
    // it.
    edit->end(false);

    QTest::keyClicks(edit, "XY");
    QApplication::clipboard()->setText(kThirty);
    edit->paste();
    // The box is already above ten, so nothing goes in, and the attempt must not cut the old text
    // down to ten either.
    EXPECT_EQ(edit->text(), "ABCDEFGHIJKLMNOP");

    // Two deletions leave fourteen characters, still more than ten, so the Z is refused too.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "Z");
    EXPECT_EQ(edit->text(), "ABCDEFGHIJKLMN");
}

TEST_F(MultiviewUmdPage, ThirtyPastedCharactersSendTen) {
    auto unit = open_page();
    QApplication::clipboard()->setText(kThirty);
    box(2)->setFocus();
    // With the old text selected the paste replaces it, and the full ten places are free for the
    // new one.
    box(2)->selectAll();
    QTest::keyClick(box(2), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box(2), Qt::Key_Return);

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(unit->multiviewer()->umd_text[1], u"ABCDEFGHIJ");
    // Ten units are 20 bytes of text, which makes 48 * 3 - 1 = 143 characters of hex.
    EXPECT_EQ(last_request().size(), (28u + 20u) * 3 - 1);
}

// ---- Control characters ----------------------------------------------------------

// What a box shows after a paste is all that reaches the unit: the paste keeps
// its first line, and no control character stays in the box.
struct PasteRow {
    const char* name;
    int window;
    std::function<void(QLineEdit*)> edit;
    // Expected in the box before and after the Enter and, as UTF-16, in the unit and the record.
    QString shown;
    std::string frame;
};
void PrintTo(const PasteRow& row, std::ostream* os) {
    *os << row.name;
}

class MultiviewUmdPaste : public MultiviewUmdPage, public testing::WithParamInterface<PasteRow> {};

TEST_P(MultiviewUmdPaste, SendsExactlyWhatTheBoxShows) {
    const PasteRow& row = GetParam();
    const auto i = static_cast<std::size_t>(row.window - 1);
    auto unit = open_page();
    QLineEdit* edit = box(row.window);
    edit->setFocus();
    // A row that pastes straight away replaces the default name; a row that needs a cursor
    // position has to set up its own text first.
    edit->selectAll();

    row.edit(edit);
    EXPECT_EQ(edit->text(), row.shown);
    QTest::keyClick(edit, Qt::Key_Return);

    ASSERT_TRUE(log_reaches(2));
    // Comparing the whole log also shows that a line end inside a paste does not act as an Enter:
    // a single text frame goes out, the one for the key press.
    EXPECT_EQ(requests(), (std::vector<std::string>{kSerialReadBack, row.frame}));
    EXPECT_EQ(unit->multiviewer()->umd_text[i], u16(row.shown));
    EXPECT_EQ(listed_unit().windows[i].umd_text, u16(row.shown));
    EXPECT_EQ(edit->text(), row.shown);
}

// Goes through the clipboard and Ctrl+V and not through insert(), so the rows take the same route
// as an operator's paste.
void paste(QLineEdit* edit, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// A line end cuts the text, while other control characters are just taken out. In
// two_lines_and_a_tab everything behind AB is dropped, but A, tab, B keeps both letters. NUL
// belongs to the second kind, so CA, NUL, M becomes CAM; it is added as a QChar because a plain
// literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Pastes, MultiviewUmdPaste,
    testing::Values(
        // A spreadsheet cell comes with its line end.
        PasteRow{"cell_with_crlf", 3, [](QLineEdit* e) { paste(e, "CAM 7\r\n"); }, "CAM 7",
                 "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01 "
                 "43 00 41 00 4D 00 20 00 37 00 84 02 AE"},
        PasteRow{"two_lines_and_a_tab", 4, [](QLineEdit* e) { paste(e, "AB\nCD\tEF"); }, "AB",
                 "A5 6C 20 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 04 01 00 01 00 01 00 01 "
                 "41 00 42 00 DA 01 AE"},
        PasteRow{"tab_and_delete_within_the_line", 7,
                 [](QLineEdit* e) { paste(e, QString("A\tB") + QChar(0x7F) + QChar(0x85)); }, "AB",
                 "A5 6C 20 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 07 01 00 01 00 01 00 01 "
                 "41 00 42 00 DD 01 AE"},
        // In the middle of a text: the first line goes in, the old text stays.
        PasteRow{"in_the_middle", 5,
                 [](QLineEdit* e) {
                     // Setting the text and the cursor drops the selection made by the test body,
                     // so the paste lands between B and C.
                     e->setText("ABCD");
                     e->setCursorPosition(2);
                     paste(e, "12\r\n34\r\n");
                 },
                 "AB12CD",
                 "A5 6C 28 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 05 01 00 01 00 01 00 01 "
                 "41 00 42 00 31 00 32 00 43 00 44 00 CD 02 AE"},
        PasteRow{"input_method_commit", 6,
                 [](QLineEdit* e) {
                     QInputMethodEvent commit;
                     // This text never passes through the clipboard, so cutting at the line end
                     // must not depend on the paste route.
                     commit.setCommitString("X\nY");
                     QApplication::sendEvent(e, &commit);
                 },
                 "X",
                 "A5 6C 1E 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 06 01 00 01 00 01 00 01 "
                 "58 00 AF 01 AE"},
        PasteRow{"nul", 2, [](QLineEdit* e) { paste(e, QString("CA") + QChar(0) + "M"); }, "CAM",
                 "A5 6C 22 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 01 00 01 "
                 "43 00 41 00 4D 00 28 02 AE"}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit that already holds a line end (told so by an older program) shows its
// first line, and Enter sends that line alone.
TEST_F(MultiviewUmdPage, ATextTheUnitHoldsWithALineEndIsShownAndSentWithout) {
    sim::MultiviewerDevice held;
    held.umd_text[1] = u"CAM\r\n";
    auto unit = open_page(held);
    EXPECT_EQ(box(2)->text(), "CAM");

    QTest::keyClick(box(2), Qt::Key_Return);

    ASSERT_TRUE(log_reaches(2));
    // Three units make 28 + 6 = 34 bytes, written 22 00. With the line end still in it the frame
    // would have 38.
    EXPECT_EQ(last_request(),
              "A5 6C 22 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 "
              "01 00 01 43 00 41 00 4D 00 28 02 AE");
    EXPECT_EQ(unit->multiviewer()->umd_text[1], u"CAM");
}

// ---- Enter and Esc --------------------------------------------------------------

TEST_F(MultiviewUmdPage, EnterOutsideTheBoxesSendsNothingAndChangesNoText) {
    open_page();
    // This Enter moves the index to 0 first. Without it the -1 expected further down would hold
    // from the start and prove nothing.
    QTest::keyClick(box(1), Qt::Key_Return);
    ASSERT_TRUE(log_reaches(2));
    ASSERT_EQ(page()->umd_string_index(), 0);
    type_over(box(4), "TYPED");
    // Taken while TYPED is still unconfirmed in box 4: an Enter elsewhere must neither send it nor
    // throw it away.
    const QStringList texts = box_texts();
    const auto held = test::window_fields(listed_unit(), &WindowState::umd_text);

    display_list()->setFocus();
    QTest::keyClick(display_list(), Qt::Key_Return);
    EXPECT_EQ(page()->umd_string_index(), -1);
    QTest::keyClick(display_list(), Qt::Key_Enter);
    QTest::keyClick(page(), Qt::Key_Return);
    QTest::keyClick(child<QLabel>("umd_label_4"), Qt::Key_Return);

    EXPECT_EQ(page()->umd_string_index(), -1);
    EXPECT_EQ(box_texts(), texts);
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::umd_text), held);
    EXPECT_EQ(display_list()->currentIndex(), 1) << "the list kept its choice";
    // The next frame the unit sees is the one confirmed after them.
    QTest::keyClick(box(2), Qt::Key_Return);
    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(requests().size(), 3u);
    // The window number is byte 17 counted from 0, and at three characters a byte it starts at 17
    // * 3 = 51.
    EXPECT_EQ(requests()[2].substr(51, 2), "02") << "window 2's text";
}

TEST_F(MultiviewUmdPage, EscDoesNothingAndThePageStays) {
    open_page();
    CClass_16view_umd* before = page();
    type_over(box(7), "TYPED");

    QTest::keyClick(box(7), Qt::Key_Escape);
    display_list()->setFocus();
    QTest::keyClick(display_list(), Qt::Key_Escape);
    QTest::keyClick(page(), Qt::Key_Escape);

    EXPECT_EQ(page(), before);
    EXPECT_TRUE(before->isVisible());
    EXPECT_EQ(frame()->current_tab(), CClass_16view_dlg::kUmdTab);
    EXPECT_EQ(box(7)->text(), "TYPED");
    // Typed text stays in the box until Enter, so the record still has the old name and Esc has
    // nothing to undo there.
    EXPECT_EQ(listed_unit().windows[6].umd_text, u"SDI 7");
    EXPECT_EQ(page()->umd_string_index(), -1);
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
}

// Esc leaves the line every page's filter writes for it, once; an Enter the page
// takes for a box leaves none.
TEST_F(MultiviewUmdPage, EscWritesTheEscLineOnceAndEnterInABoxNone) {
    const std::string esc_line = " mian  esc  \n";
    open_page();
    CClass_16view_umd* before = page();
    type_over(box(3), "CAM3");
    for (QWidget* target : {static_cast<QWidget*>(box(3)), static_cast<QWidget*>(page())}) {
        // A new capture for each target, made just before the key press, so that exactly one line
        // can be expected each time.
        kv::test::TraceCapture traces;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(traces.lines(), std::vector<std::string>{esc_line})
            << target->objectName().toStdString();
        EXPECT_EQ(page(), before) << target->objectName().toStdString();
        EXPECT_EQ(box(3)->text(), "CAM3");
        EXPECT_EQ(listed_unit().windows[2].umd_text, u"SDI 3") << "nothing taken for the box";
    }

    kv::test::TraceCapture traces;
    QTest::keyClick(box(3), Qt::Key_Return);
    ASSERT_TRUE(log_reaches(2));
    const std::vector<std::string> lines = traces.lines();
    // Counted and not compared with an empty list, so that sending the text may write trace lines
    // of its own.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), esc_line), 0);
    EXPECT_EQ(listed_unit().windows[2].umd_text, u"CAM3");
    // The Esc keys sent nothing: the frame after the read-back is the Enter's.
    EXPECT_EQ(requests(), (std::vector<std::string>{kSerialReadBack, kCam3Window3}));
}

// The operator's key goes to the focused box through the main window and the
// frame, whose own filters swallow Enter everywhere else.
TEST_F(MultiviewUmdPage, EnterInsideTheRealFrameReachesThePage) {
    auto unit = open_page();
    // An application has a focus widget only while one of its windows is active. Without waiting
    // for that, the key press below would not find the box.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    type_over(box(16), "CAM1");
    ASSERT_EQ(QApplication::focusWidget(), box(16));

    // With no widget given, QTest delivers the key to the application's focus widget, here box 16,
    // as checked just above.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(last_request(), kCam1Window16);
    EXPECT_EQ(unit->multiviewer()->umd_text[15], u"CAM1");
}

TEST_F(MultiviewUmdPage, AnOpenListKeepsItsOwnEnter) {
    open_page();
    QComboBox* list = display_list();
    list->setFocus();
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    ASSERT_NE(view->window(), window().window()) << "the open list is a window of its own";
    // Row 0 is UMD OFF while the list stands at UMD ON, so the Enter makes a real change and a
    // frame has to follow. If the page took the key for itself, the list would stay open and no
    // frame would come.
    view->setCurrentIndex(view->model()->index(0, 0));

    QTest::keyClick(view, Qt::Key_Return);

    EXPECT_FALSE(view->isVisible()) << "Enter chose the entry and closed the list";
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(last_request(), kUmdOff);
    EXPECT_EQ(display_list()->currentText(), "UMD OFF");
}

// ---- UMD ON / UMD OFF ------------------------------------------------------------

sim::MultiviewerDevice umd_off_red_boxes() {
    // The switch is off, but the boxes are red, which differs from the inner fill. One pixel
    // inside a box is then enough to tell whether the preview draws it.
    sim::MultiviewerDevice unit;
    unit.umd_enable = 0;
    unit.umd_back_color = sim::MultiviewerDevice::filled(2);
    return unit;
}

TEST_F(MultiviewUmdPage, UmdOnSendsTheSwitchAndDrawsThePreviewsUmdBoxes) {
    auto unit = open_page(umd_off_red_boxes());
    ASSERT_EQ(display_list()->currentText(), "UMD OFF");
    ASSERT_EQ(preview_pixel(frame(), kWindow1Umd), kInnerFill);

    choose(display_list(), 1);

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(last_request(), kUmdOn);
    EXPECT_EQ(display_list()->currentText(), "UMD ON");
    // The preview has its own flag beside the record's umd_display. Both are checked along with
    // the unit and the painted pixel, so a place that was not updated shows up by itself.
    EXPECT_EQ(state.multiview_page.m_preview_umd_on, 1);
    EXPECT_EQ(listed_unit().umd_display, 1);
    EXPECT_EQ(unit->multiviewer()->umd_enable, 1);
    EXPECT_EQ(preview_pixel(frame(), kWindow1Umd), kRed);

    choose(display_list(), 0);

    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(last_request(), kUmdOff);
    EXPECT_EQ(state.multiview_page.m_preview_umd_on, 0);
    EXPECT_EQ(preview_pixel(frame(), kWindow1Umd), kInnerFill);
}

TEST_F(MultiviewUmdPage, WithThePortClosedNothingChanges) {
    auto unit = open_page(umd_off_red_boxes());
    // A copy, taken before the failed attempts, so the loop below compares old positions with
    // current ones.
    const auto boxes_before = state.multiview_page.m_preview_umd;
    links.serial.port().close_port(500);

    choose(display_list(), 1);
    type_over(box(1), "NEW");
    QTest::keyClick(box(1), Qt::Key_Return);

    // The list and the box behave differently after a failed send: the list returns to the
    // confirmed choice, while the typed text stays and can be sent with another Enter.
    EXPECT_EQ(display_list()->currentText(), "UMD OFF") << "the list shows the old choice";
    EXPECT_EQ(state.multiview_page.m_preview_umd_on, 0);
    EXPECT_EQ(listed_unit().umd_display, 0);
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(state.multiview_page.m_preview_umd[k].left, boxes_before[k].left) << k;
        EXPECT_EQ(state.multiview_page.m_preview_umd[k].width, boxes_before[k].width) << k;
    }
    EXPECT_EQ(preview_pixel(frame(), kWindow1Umd), kInnerFill);
    EXPECT_EQ(box(1)->text(), "NEW") << "the box keeps what the operator typed";
    EXPECT_EQ(listed_unit().windows[0].umd_text, u"SDI 1");
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
    EXPECT_EQ(unit->multiviewer()->umd_enable, 0);
}

// ---- Re-opening -------------------------------------------------------------------

TEST_F(MultiviewUmdPage, ReopeningShowsConfirmedTextsOnly) {
    open_page();
    type_over(box(1), "NEW1");
    QTest::keyClick(box(1), Qt::Key_Return);
    ASSERT_TRUE(log_reaches(2));
    // No Enter follows, so XYZ exists only in the box and is lost when the tab changes. NEW1 was
    // sent and comes back from the record.
    type_over(box(2), "XYZ");

    click("color_tab");
    click("umd_tab");

    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(box(1)->text(), "NEW1");
    EXPECT_EQ(box(2)->text(), "SDI 2");
    EXPECT_EQ(page()->umd_string_index(), -1);
}

// ---- Placement ----------------------------------------------------------------------

TEST_F(MultiviewUmdPage, ControlsSitWhereTheTemplatePutsThem) {
    open_page();
    EXPECT_EQ(page()->geometry(), QRect(750, 105, 490, 420));
    EXPECT_EQ(child<QWidget>("umd_group")->geometry(), QRect(5, 5, 480, 410));
    EXPECT_EQ(child<QLabel>("umd_display_label")->text(), "All Channel UMD");
    EXPECT_EQ(child<QLabel>("umd_display_label")->geometry().topLeft(), QPoint(27, 46));
    EXPECT_EQ(display_list()->geometry(), QRect(120, 42, 320, 20));
    EXPECT_EQ(display_list()->count(), 2);
    EXPECT_EQ(display_list()->itemText(0), "UMD OFF");
    EXPECT_EQ(display_list()->itemText(1), "UMD ON");
    // Boxes 1 to 8 run down the left column and 9 to 16 down the right one. From y 89 to 351 is
    // 262 pixels for seven steps, which is no whole number, so a fixed row step cannot reproduce
    // these places.
    EXPECT_EQ(box(1)->geometry(), QRect(95, 89, 129, 24));
    EXPECT_EQ(box(8)->geometry(), QRect(95, 351, 129, 24));
    EXPECT_EQ(box(9)->geometry(), QRect(311, 89, 129, 24));
    EXPECT_EQ(box(16)->geometry(), QRect(311, 351, 129, 24));
    EXPECT_EQ(child<QLabel>("umd_label_1")->text(), "Window1");
    EXPECT_EQ(child<QLabel>("umd_label_16")->text(), "Window16");
    // A label starts five pixels below the top of its box: 94 against 89 in the first row, 356
    // against 351 in the last.
    EXPECT_EQ(child<QLabel>("umd_label_1")->geometry().topLeft(), QPoint(27, 94));
    EXPECT_EQ(child<QLabel>("umd_label_9")->geometry().topLeft(), QPoint(236, 94));
    EXPECT_EQ(child<QLabel>("umd_label_16")->geometry().topLeft(), QPoint(236, 356));

    // The painted line, (20, 80) to (470, 80), one pixel of black.
    const QImage image = page()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(20, 80)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(300, 80)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(470, 80)), QColor(Qt::black));
    EXPECT_NE(QColor(image.pixel(300, 79)), QColor(Qt::black));
    EXPECT_NE(QColor(image.pixel(300, 81)), QColor(Qt::black));
    // The line includes its end point: x 470 is still black and x 471 no longer is.
    EXPECT_NE(QColor(image.pixel(471, 80)), QColor(Qt::black));
}

}  // namespace
}  // namespace kv::ui
