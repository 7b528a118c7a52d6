#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "backup/snapshot_file.h"
#include "config/set_configure.h"
#include "keys/input_names_dialog.h"
#include "keys/keyboard_routing.h"
#include "matrix_page_support.h"
#include "presets_support.h"
#include "sim/faults.h"

namespace kv::ui {
namespace {

using test::ChangesAnswer;

// The UMD text a window of the tied multiviewer shows.
std::u16string shown(const std::shared_ptr<sim::Device>& unit, int window) {
    return unit->multiviewer()->umd_text[static_cast<std::size_t>(window - 1)];
}

// The switcher on the LAN, a multiviewer on the serial line; windows 4 and 9
// follow outputs 2 and 5.
class LabelsOnAir : public testing::Test, protected test::PresetsFixture {
protected:
    void SetUp() override {
        test::use_empty_configuration();
        multiviewer = simulator.add_device(sim::MultiviewerDevice{});
        mv_line = &simulator.add_pty(multiviewer);
        switcher = switcher_on_network();
        ASSERT_TRUE(links.serial.port().open_port(mv_line->slave_path(), 115200));
        ASSERT_NE(choose_device(), nullptr);
    }

    void tie_windows() {
        auto* dialog = qobject_cast<LabelTiesDialog*>(window().open_label_ties());
        ASSERT_NE(dialog, nullptr);
        dialog->window_output(4)->setCurrentIndex(2);
        dialog->window_output(9)->setCurrentIndex(5);
        QTest::mouseClick(dialog->findChild<QPushButton*>("ties_ok_button"), Qt::LeftButton);
    }
    // The operator names inputs in the names dialog and presses OK.
    void name_inputs(std::initializer_list<std::pair<int, const char*>> given) {
        InputNamesDialog* dialog = window().keyboard()->edit_input_names();
        ASSERT_NE(dialog, nullptr);
        for (const auto& [input, name] : given) {
            QLineEdit* field = dialog->name_field(input);
            field->setText(QString::fromUtf8(name));
        }
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        ASSERT_FALSE(dialog->isVisible()) << dialog->problem()->text().toStdString();
    }
    // UMD text frames the multiviewer received, from `first` on.
    std::size_t label_frames() {
        std::size_t count = 0;
        for (const auto& e : simulator.log()->entries())
            count += e.link == sim::Link::serial && e.bytes.size() > 16 && e.bytes[16] == 0x1E;
        return count;
    }
    bool labels_reach(std::size_t count) {
        return test::wait_until([&] { return label_frames() >= count; }, std::chrono::seconds(3));
    }
    QJsonObject configuration() {
        QFile file(InputNamesStore::default_path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    std::shared_ptr<sim::Device> multiviewer;
    std::shared_ptr<sim::Device> switcher;
    sim::PtyFrontEnd* mv_line = nullptr;
};

// A preset saved before names existed leaves the operator's names and ties as
// they are; one with names and ties of its own lists them, and they are taken
// only when ticked.
TEST_F(LabelsOnAir, ARecallTakesNamesAndTiesOnlyWhereTheOperatorTicksThem) {
    name_inputs({{6, "Kamera 演播室"}});
    tie_windows();
    ASSERT_TRUE(labels_reach(2));
    const std::string old_preset = backup::matrix_snapshot_json({{1, 6, 3, 4, 5, 6, 7, 8}});
    {
        QFile file(QDir(PresetStore::folder(PresetKind::Switcher)).filePath("Old.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old_preset.data(), qint64(old_preset.size()));
    }
    {
        ChangesAnswer answer(/*send=*/true);
        EXPECT_EQ(recall_preset("Old"), "Recall \"Old\": sent");
        EXPECT_TRUE(answer.name_lines.isEmpty());
        EXPECT_TRUE(answer.tie_lines.isEmpty());
    }
    EXPECT_EQ(state.m_input_names.names[5], "Kamera 演播室");
    ASSERT_TRUE(labels_reach(3));
    EXPECT_EQ(shown(multiviewer, 4), u"Kamera 演播室") << "the label carries the operator's name";
    EXPECT_EQ(window().preset_session().ties.ties.size(), 2u);

    // A preset of its own names and ties: listed, unticked, not taken.
    presets::Preset theirs;
    theirs.snapshot = backup::MatrixSnapshot{{1, 6, 3, 4, 5, 6, 7, 8}};
    theirs.names = presets::default_input_names();
    (*theirs.names)[1] = "CAM 2";
    theirs.ties = window().preset_session().ties;
    theirs.ties->ties = {{4, 2}};
    ASSERT_FALSE(PresetStore::save("Theirs", theirs));
    {
        ChangesAnswer answer(/*send=*/true);
        recall_preset("Theirs");
        EXPECT_EQ(answer.asked, 1);
        EXPECT_TRUE(answer.lines.isEmpty()) << "the routes are the preset's already";
        EXPECT_EQ(
            answer.name_lines,
            (QStringList{QString::fromUtf8("input 2 name: \"IN 2\" \u2192 \"CAM 2\""),
                         QString::fromUtf8("input 6 name: \"Kamera 演播室\" \u2192 \"IN 6\"")}));
        EXPECT_EQ(answer.tie_lines,
                  QStringList{QString::fromUtf8("window 9 follows: OUTPUT 5 \u2192 none")});
    }
    EXPECT_EQ(state.m_input_names.names[5], "Kamera 演播室");
    EXPECT_EQ(window().preset_session().ties.ties.size(), 2u);

    // Ticked: the names and ties become the operator's, kept and shown.
    {
        ChangesAnswer answer(/*send=*/true, /*take_names=*/true, /*take_ties=*/true);
        EXPECT_EQ(recall_preset("Theirs"),
                  "Recall \"Theirs\": nothing to send; the preset's input names were taken; the "
                  "preset's ties were taken");
    }
    EXPECT_EQ(state.m_input_names.names[1], "CAM 2");
    EXPECT_EQ(state.m_input_names.names[5], "");
    EXPECT_EQ(window().preset_session().ties.ties, (std::vector<presets::LabelTie>{{4, 2}}));
    EXPECT_EQ(
        configuration()["switchers"].toObject()["name:MATRIX number:1"].toArray().at(1).toString(),
        "CAM 2");
    ASSERT_TRUE(labels_reach(4));
    EXPECT_EQ(shown(multiviewer, 4), u"IN 6") << "window 4 shows output 2: input 6, unnamed now";
    test::bring_to_front(window());
    test::run_line(window(), "cam 2>8");
    EXPECT_EQ(test::bar_of(window())->message()->text(), "Route CAM 2 (input 2) to output 8");
}

// Ties are kept as names are: after a Close and a new start they are back, and
// the labels follow again.
TEST_F(LabelsOnAir, TiesAndNamesSurviveARestart) {
    name_inputs({{3, "CAM 3"}});
    tie_windows();
    ASSERT_TRUE(labels_reach(2));
    QAction* close = nullptr;
    for (QAction* action : window().window_menu()->actions())
        if (action->text() == "Close")
            close = action;
    ASSERT_NE(close, nullptr);
    close->trigger();
    close_window();
    state.m_input_names = {};

    device_list()->addItem("MATRIX_127.0.0.1");
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_TRUE(links.serial.port().open_port(mv_line->slave_path(), 115200))
        << "closed with the window";
    EXPECT_EQ(state.m_input_names.names[2], "CAM 3");
    EXPECT_EQ(window().preset_session().ties.ties,
              (std::vector<presets::LabelTie>{{4, 2}, {9, 5}}));
    auto* dialog = qobject_cast<LabelTiesDialog*>(window().open_label_ties());
    EXPECT_EQ(dialog->window_output(4)->currentText(), "OUTPUT 2");
    EXPECT_EQ(dialog->window_output(9)->currentText(), "OUTPUT 5");
    EXPECT_EQ(window().open_label_ties(), dialog) << "one dialog at a time";
    dialog->close();

    take(3, {5});
    ASSERT_TRUE(test::wait_until([&] { return shown(multiviewer, 9) == u"CAM 3"; },
                                 std::chrono::seconds(3)));
}

// Names kept under an earlier version's key (the list entry) move to the
// switcher's own key, and nothing is dropped.
TEST_F(LabelsOnAir, NamesUnderTheEarlierKeyMoveToTheSwitchersKey) {
    close_window();
    {
        QFile file(InputNamesStore::default_path());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"switchers": {"MATRIX_127.0.0.1": ["", "Studio", "", "", "", "", "", ""],
                                      "OTHER_10.0.0.9": ["X", "", "", "", "", "", "", ""]}})");
    }
    device_list()->addItem("MATRIX_127.0.0.1");
    ASSERT_NE(choose_device(), nullptr);
    EXPECT_EQ(state.m_input_names.names[1], "Studio");
    const QJsonObject switchers = configuration()["switchers"].toObject();
    EXPECT_EQ(switchers.keys(), (QStringList{"OTHER_10.0.0.9", "name:MATRIX number:1"}));
}

// What the switcher reports is what the labels show: a route another
// controller made (seen by the watch), a refused take (seen by its check), a
// renamed input, and the line coming back.
TEST_F(LabelsOnAir, LabelsFollowWhatThePanelLearns) {
    tie_windows();
    ASSERT_TRUE(labels_reach(2));
    ASSERT_EQ(shown(multiviewer, 4), u"IN 2");

    kv::test::RawUdp other(kv::test::kLoopback, 0);
    const std::string text = "7V2.";
    other.send(Bytes(text.begin(), text.end()),
               kv::test::RawUdp::endpoint(kv::test::kLoopback, services.udp.device_port));
    health().set_watch_interval_ms(500);
    health().set_watching(true);
    ASSERT_TRUE(test::wait_until([&] { return shown(multiviewer, 4) == u"IN 7"; }));
    health().set_watching(false);

    name_inputs({{7, "Studio 7"}});
    ASSERT_TRUE(test::wait_until([&] { return shown(multiviewer, 4) == u"Studio 7"; },
                                 std::chrono::seconds(3)));

    sim::Faults faults;
    faults.refused_outputs = sim::output_bit(2);
    switcher->set_faults(faults);
    health().set_verified(true);
    const std::size_t before = label_frames();
    take(3, {2, 5});
    ASSERT_TRUE(labels_reach(before + 1));
    QTest::qWait(100);
    EXPECT_EQ(label_frames(), before + 1) << "only window 9: output 2 refused the take";
    EXPECT_EQ(shown(multiviewer, 9), u"IN 3");
    EXPECT_EQ(shown(multiviewer, 4), u"Studio 7");
}

// The multiviewer's line closes and the operator opens it again in Configure:
// every tied window gets its label once.
TEST_F(LabelsOnAir, LabelsAreSentAgainWhenTheLineComesBack) {
    tie_windows();
    ASSERT_TRUE(labels_reach(2));
    links.serial.port().close_port(100);
    take(3, {2});
    EXPECT_EQ(messages.shown.size(), 1u) << "said once: the line is closed";
    multiviewer->set_state(sim::MultiviewerDevice{});  // the unit forgot its labels

    window().on_set();
    CSetConfigure* configure = window().configure_dialog();
    ASSERT_NE(configure, nullptr);
    configure->on_mode_changed(0);
    configure->port_combo()->setEditText(QString::fromStdString(mv_line->slave_path()));
    const std::size_t before = label_frames();
    QTest::mouseClick(configure->connect_button(), Qt::LeftButton);
    ASSERT_TRUE(links.serial.port().is_open());
    configure->on_mode_changed(1);
    ASSERT_TRUE(labels_reach(before + 2));
    QTest::qWait(100);
    EXPECT_EQ(label_frames(), before + 2) << "once each";
    EXPECT_EQ(shown(multiviewer, 4), u"IN 3");
    EXPECT_EQ(shown(multiviewer, 9), u"IN 5");
}

}  // namespace
}  // namespace kv::ui
