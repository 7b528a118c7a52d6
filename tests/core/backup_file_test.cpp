/*
 * Checks that multiviewer states and matrix routes survive the trip to JSON text and back, and
 * that unusable text is refused with a problem kind and a message naming the fault. Valid
 * snapshots are written, parsed and compared; the refusal tests start from valid JSON, change one
 * thing and feed the result to the same parsers. Parsers and loaders return an optional snapshot,
 * a problem and a message, so tests assert that the snapshot is present before they dereference
 * it. The file tests add saving and loading on disk, with a fixture that removes the files a test
 * has listed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "backup/snapshot_file.h"
#include "backup_support.h"

namespace kv::backup {
namespace {

using Json = nlohmann::json;

// ---- Round trips -------------------------------------------------------------

struct MultiviewCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // hold only characters valid in a test name.
    const char* name;
    MultiviewSnapshot snapshot;
};

// Runs the body once per table row, so a failure names the snapshot that did not survive.
class MultiviewRoundTrip : public testing::TestWithParam<MultiviewCase> {};

TEST_P(MultiviewRoundTrip, ReadsBackWhatWasWritten) {
    // Only the text links the two halves: a field the writer drops, or one it names differently
    // from the parser, fails here.
    const std::string text = multiview_snapshot_json(GetParam().snapshot);
    const auto loaded = parse_multiview_snapshot(text);
    // Stops the case here on failure, since dereferencing an empty optional below would be
    // undefined; the parser's message is printed as the reason.
    ASSERT_TRUE(loaded.snapshot.has_value()) << loaded.message;
    EXPECT_EQ(loaded.problem, FileProblem::None);
    // Compares whole snapshots, so a difference in any field covered by their equality operator
    // fails without being listed here.
    EXPECT_EQ(*loaded.snapshot, GetParam().snapshot);
}

// Starts from the factory state so that only the sources differ from a case already in the table.
MultiviewSnapshot every_window_source_unknown() {
    MultiviewSnapshot s = test::factory_multiview();
    for (auto& w : s.windows) {
        // 0 is the low end of the accepted range: the refusal table shows sources limited to
        // 0..16, while window numbers start at 1.
        w.source = 0;
    }
    return s;
}

// Runs from default-constructed values to a heavily changed state, so the written form must also
// be readable for a snapshot nobody has filled in.
INSTANTIATE_TEST_SUITE_P(Table, MultiviewRoundTrip,
                         testing::Values(MultiviewCase{"StartValues", MultiviewSnapshot{}},
                                         MultiviewCase{"Factory", test::factory_multiview()},
                                         MultiviewCase{"Busy", test::busy_multiview()},
                                         MultiviewCase{"SourcesUnknown",
                                                       every_window_source_unknown()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixRoundTrip, ReadsBackWhatWasWritten) {
    // The rows cover each output on its own input, one input on all outputs, a mix with repeats
    // and zeros, and a value-initialised row. Input 0 must be readable, as the parser's range for
    // it is 0..8.
    for (const MatrixRow& routes :
         {MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}, MatrixRow{3, 3, 3, 3, 3, 3, 3, 3},
          MatrixRow{8, 0, 1, 0, 2, 7, 7, 1}, MatrixRow{}}) {
        // The inner braces wrap the row into the snapshot type that the writer takes.
        const auto loaded = parse_matrix_snapshot(matrix_snapshot_json({routes}));
        ASSERT_TRUE(loaded.snapshot.has_value()) << loaded.message;
        EXPECT_EQ(loaded.snapshot->routes, routes);
    }
}

// The file is for people too: named fields, names for colours and resolutions,
// the texts as they read.
TEST(SnapshotJson, NamesItsFieldsAndValues) {
    // Parses with the JSON library instead of the project's own parser, so a naming mistake shared
    // by writer and parser would still show.
    const Json j = Json::parse(multiview_snapshot_json(test::busy_multiview()));
    EXPECT_EQ(j["kind"], "korvelin-multiviewer-state");
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["layout_windows"], 8);
    EXPECT_EQ(j["resolution"], "720p60");
    EXPECT_EQ(j["resolution_display"], true);
    EXPECT_EQ(j["umd_display"], false);
    EXPECT_EQ(j["audio_source"], 12);
    EXPECT_EQ(j["lock"], true);
    EXPECT_EQ(j["resolution_color_window"], 9);
    // Must hold before the indexing below: on a const Json an index past the end is undefined, not
    // an error that a test could catch.
    ASSERT_EQ(j["windows"].size(), 16u);
    const Json& w1 = j["windows"][0];
    EXPECT_EQ(w1["window"], 1);
    EXPECT_EQ(w1["source"], 16);
    // Text outside ASCII has to come back as the same UTF-8 bytes.
    EXPECT_EQ(w1["umd_text"], "摄像机 A");
    EXPECT_EQ(w1["umd_text_color"], "Black");
    EXPECT_EQ(w1["umd_back_color"], "HalfTrans");
    // The quotes are escaped in the file and restored by the parse, so a writer that left them
    // bare would already fail at the parse above.
    EXPECT_EQ(j["windows"][1]["umd_text"], "CAM \"x\"");

    const Json m = Json::parse(matrix_snapshot_json({{2, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_EQ(m["kind"], "korvelin-matrix-routes");
    EXPECT_EQ(m["version"], 1);
    // Compares the whole object, so an extra key would fail too. The outer parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m["routes"][0], (Json{{"output", 1}, {"input", 2}}));
    EXPECT_EQ(m["routes"][7], (Json{{"output", 8}, {"input", 8}}));
}

// Windows may come in any order; colours by name in any letter case or by number.
TEST(SnapshotJson, TakesWindowsInAnyOrderAndColoursByNumber) {
    Json j = Json::parse(multiview_snapshot_json(test::factory_multiview()));
    // After this, index 0 holds window 16 and index 15 holds window 1, so position and window
    // number disagree for every entry.
    std::reverse(j["windows"].begin(), j["windows"].end());
    // Written without capitals to show that case is ignored; the name must come back as colour
    // number 10.
    j["windows"][0]["umd_back_color"] = "lightblue";  // window 16
    j["windows"][15]["resolution_text_color"] = 14;   // window 1
    const auto loaded = parse_multiview_snapshot(j.dump());
    ASSERT_TRUE(loaded.snapshot.has_value()) << loaded.message;
    // Entry 0 of the file lands in slot 15: the parser places an entry by its "window" value, slot
    // = window - 1, and not by its place in the list.
    EXPECT_EQ(loaded.snapshot->windows[15].umd_back_color, 10);
    EXPECT_EQ(loaded.snapshot->windows[0].resolution_text_color, 14);
    // An unedited field follows its window as well, so the whole entry moved and not just the two
    // edited colours.
    EXPECT_EQ(loaded.snapshot->windows[0].umd_text, u"SDI 1");
}

// A value outside its table is written as a number, so the file shows it, and
// reading refuses it.
TEST(SnapshotJson, WritesValuesOutsideTheTablesAsNumbersThatReadingRefuses) {
    MultiviewSnapshot s = test::factory_multiview();
    // Index 2 is window 3, which is how the message below refers to it.
    s.windows[2].umd_text_color = 20;
    const std::string text = multiview_snapshot_json(s);
    // The writer neither fails nor substitutes a valid colour; the odd value stays visible in the
    // file.
    EXPECT_EQ(Json::parse(text)["windows"][2]["umd_text_color"], 20);
    const auto loaded = parse_multiview_snapshot(text);
    EXPECT_FALSE(loaded.snapshot.has_value());
    EXPECT_EQ(loaded.problem, FileProblem::BadValue);
    // Searches for a part of the message, leaving the parser free to add words around it.
    EXPECT_NE(loaded.message.find("window 3: \"umd_text_color\" 20 is not a colour"),
              std::string::npos)
        << loaded.message;
}

// ---- Refusals ----------------------------------------------------------------

struct BadText {
    // One row of a refusal table, shared by the multiviewer and the matrix tests; this name
    // becomes the generated test's suffix.
    const char* name;
    std::string text;
    FileProblem problem;
    const char* message;  // a part of the message
};

// Each row must be refused for its own reason, so both the problem kind and the wording are
// compared.
class MultiviewRefusal : public testing::TestWithParam<BadText> {};

TEST_P(MultiviewRefusal, SaysWhatIsWrong) {
    const auto loaded = parse_multiview_snapshot(GetParam().text);
    // No partly filled snapshot may be handed out beside a problem, or a caller could apply half a
    // state.
    EXPECT_FALSE(loaded.snapshot.has_value());
    EXPECT_EQ(loaded.problem, GetParam().problem);
    EXPECT_NE(loaded.message.find(GetParam().message), std::string::npos) << loaded.message;
}

// The factory file with one edit.
std::string edited(const std::function<void(Json&)>& edit) {
    // Starting from text the parser accepts makes the edit the only possible cause of the refusal.
    Json j = Json::parse(multiview_snapshot_json(test::factory_multiview()));
    edit(j);
    return j.dump();
}

// Edits use zero-based indexes while messages use window numbers, so index 4 is reported as
// "window 5". In WindowTwice, index 3 held window 4 and is renumbered 3, which window 3 already
// uses. AudioSourceHuge is the largest unsigned 64-bit value; read as signed it would be -1, so
// the message must show it unsigned. The number-as-text and number-as-switch rows show that JSON
// types are not converted.
INSTANTIATE_TEST_SUITE_P(
    Table, MultiviewRefusal,
    testing::Values(
        BadText{"Empty", "", FileProblem::NotJson, "not JSON"},
        BadText{"Cut", "{\"kind\": \"korvelin-multiviewer-state\", ", FileProblem::NotJson,
                "not JSON: parse error"},
        BadText{"Words", "layout 4", FileProblem::NotJson, "not JSON"},
        BadText{"Array", "[1, 2]", FileProblem::WrongKind, "not a backup"},
        BadText{"NoKind", "{\"version\": 1}", FileProblem::WrongKind, "not a backup"},
        BadText{"MatrixFile", matrix_snapshot_json({{1, 2, 3, 4, 5, 6, 7, 8}}),
                FileProblem::WrongKind,
                "the file holds a matrix switcher's routes, not a multiviewer's state"},
        BadText{"OtherKind", "{\"kind\": \"preset\", \"version\": 1}", FileProblem::WrongKind,
                "the file holds \"preset\", not a multiviewer's state"},
        BadText{"NewerVersion", edited([](Json& j) { j["version"] = 2; }), FileProblem::BadVersion,
                "format version 2 is not known"},
        BadText{"NoVersion", edited([](Json& j) { j.erase("version"); }), FileProblem::BadVersion,
                "format version none"},
        BadText{"MissingField", edited([](Json& j) { j.erase("border"); }), FileProblem::BadValue,
                "the field \"border\" is missing"},
        BadText{"Layout5", edited([](Json& j) { j["layout_windows"] = 5; }), FileProblem::BadValue,
                "\"layout_windows\" 5 is not a layout's window count (1, 4, 6, 8, 9, 10, 16)"},
        BadText{"Resolution4k", edited([](Json& j) { j["resolution"] = "2160p60"; }),
                FileProblem::BadValue, "\"resolution\" \"2160p60\" is not a resolution"},
        BadText{"AudioSource0", edited([](Json& j) { j["audio_source"] = 0; }),
                FileProblem::BadValue, "\"audio_source\" 0 is out of range (1..16)"},
        BadText{"AudioSourceHuge",
                edited([](Json& j) { j["audio_source"] = 18446744073709551615ULL; }),
                FileProblem::BadValue, "\"audio_source\" 18446744073709551615 is out of range"},
        BadText{"AudioSourceText", edited([](Json& j) { j["audio_source"] = "2"; }),
                FileProblem::BadValue, "\"audio_source\" must be a whole number"},
        BadText{"SwitchAsNumber", edited([](Json& j) { j["lock"] = 1; }), FileProblem::BadValue,
                "\"lock\" must be true or false, not 1"},
        BadText{"ChannelPast16", edited([](Json& j) { j["umd_color_channel"] = 17; }),
                FileProblem::BadValue, "\"umd_color_channel\" 17 is out of range (0..16)"},
        BadText{"FifteenWindows", edited([](Json& j) { j["windows"].erase(3); }),
                FileProblem::BadValue, "\"windows\" must list 16 entries"},
        BadText{"WindowTwice", edited([](Json& j) { j["windows"][3]["window"] = 3; }),
                FileProblem::BadValue, "\"windows\" lists window 3 twice"},
        BadText{"WindowNumber17", edited([](Json& j) { j["windows"][3]["window"] = 17; }),
                FileProblem::BadValue, "\"window\" 17 is out of range (1..16)"},
        BadText{"Source17", edited([](Json& j) { j["windows"][4]["source"] = 17; }),
                FileProblem::BadValue, "window 5: \"source\" 17 is out of range (0..16)"},
        BadText{"PinkIsNoColour",
                edited([](Json& j) { j["windows"][0]["umd_text_color"] = "Pink"; }),
                FileProblem::BadValue, "window 1: \"umd_text_color\" \"Pink\" is not a colour"},
        BadText{"Colour16", edited([](Json& j) { j["windows"][0]["umd_back_color"] = 16; }),
                FileProblem::BadValue, "window 1: \"umd_back_color\" 16 is not a colour"},
        BadText{"TextTooLong",
                edited([](Json& j) { j["windows"][6]["umd_text"] = "12345678901234567"; }),
                FileProblem::BadValue, "window 7: \"umd_text\" \"12345678901234567\" is too long"},
        BadText{"TextNotText", edited([](Json& j) { j["windows"][6]["umd_text"] = 7; }),
                FileProblem::BadValue, "window 7: \"umd_text\" must be a text"},
        BadText{"WindowNotObject", edited([](Json& j) { j["windows"][6] = 7; }),
                FileProblem::BadValue, "every entry of \"windows\" must be an object"}),
    [](const auto& info) { return std::string(info.param.name); });

// A separate suite because the matrix parser is another function; a valid multiviewer file is a
// refusal here, and the reverse holds in the table above.
class MatrixRefusal : public testing::TestWithParam<BadText> {};

TEST_P(MatrixRefusal, SaysWhatIsWrong) {
    const auto loaded = parse_matrix_snapshot(GetParam().text);
    EXPECT_FALSE(loaded.snapshot.has_value());
    EXPECT_EQ(loaded.problem, GetParam().problem);
    EXPECT_NE(loaded.message.find(GetParam().message), std::string::npos) << loaded.message;
}

// Same scheme as edited(), but from a one-to-one routing in which index i holds output i + 1 and
// input i + 1.
std::string edited_routes(const std::function<void(Json&)>& edit) {
    Json j = Json::parse(matrix_snapshot_json({{1, 2, 3, 4, 5, 6, 7, 8}}));
    edit(j);
    return j.dump();
}

// Input9 edits index 2, whose output is still 3, so the message can say "output 3". Output0 spoils
// the number that would identify the entry, so its message speaks of "routes" instead.
INSTANTIATE_TEST_SUITE_P(
    Table, MatrixRefusal,
    testing::Values(BadText{"MultiviewerFile", multiview_snapshot_json(test::factory_multiview()),
                            FileProblem::WrongKind,
                            "the file holds a multiviewer's state, not a matrix switcher's routes"},
                    BadText{"Input9", edited_routes([](Json& j) { j["routes"][2]["input"] = 9; }),
                            FileProblem::BadValue, "output 3: \"input\" 9 is out of range (0..8)"},
                    BadText{"Output0", edited_routes([](Json& j) { j["routes"][2]["output"] = 0; }),
                            FileProblem::BadValue, "routes: \"output\" 0 is out of range (1..8)"},
                    BadText{"SevenRoutes", edited_routes([](Json& j) { j["routes"].erase(7); }),
                            FileProblem::BadValue, "\"routes\" must list 8 entries"},
                    BadText{"NoRoutes", edited_routes([](Json& j) { j.erase("routes"); }),
                            FileProblem::BadValue, "the field \"routes\" is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Files -------------------------------------------------------------------

class SnapshotFiles : public testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files;
    // within one process the same leaf gives the same path.
    std::string path(const std::string& leaf) {
        return testing::TempDir() + "kv-backup-" + std::to_string(getpid()) + "-" + leaf;
    }
    // The file a UTF-8 name stands for, found without the code under test.
    static std::filesystem::path utf8_path(const std::string& name) {
        // A path built from a u8string is taken as UTF-8 on every platform, whereas a plain string
        // would be read in the system's own narrow encoding.
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    }
    // Runs even when an ASSERT ended the test early, so files from a failed test are removed too.
    void TearDown() override {
        for (const std::string& p : made) {
            // Selects the overload that reports errors instead of throwing, as a listed file may
            // never have been created.
            std::error_code ignored;
            std::filesystem::remove(utf8_path(p), ignored);
        }
    }
    // UTF-8 names of files to remove. A test adds a name before saving, so that a failed assertion
    // in between leaves nothing behind.
    std::vector<std::string> made;
};

TEST_F(SnapshotFiles, SavedFileLoadsAndReplacesAnEarlierOneWhole) {
    const std::string file = path("mv.json");
    made.push_back(file);
    // Filler that is not JSON: any of it surviving the second save would make the load below fail.
    // An empty optional means the save succeeded; otherwise it holds the error text.
    ASSERT_EQ(save_text_file(file, std::string(5000, 'x')), std::nullopt);
    ASSERT_EQ(save_text_file(file, multiview_snapshot_json(test::busy_multiview())), std::nullopt);
    const auto loaded = load_multiview_snapshot(file);
    ASSERT_TRUE(loaded.snapshot.has_value()) << loaded.message;
    EXPECT_EQ(*loaded.snapshot, test::busy_multiview());
    // Opening for reading does not create the file, so a failed stream shows that no ".part" file
    // stands beside the finished one.
    std::ifstream part(file + ".part");
    EXPECT_FALSE(part.good()) << "the temporary file is gone";
}

TEST_F(SnapshotFiles, AFileNameIsUtf8WhateverTheSystemsOwnEncoding) {
    // Mixes a dash, an accented Latin letter and Chinese characters, which few single-byte
    // encodings could hold together.
    const std::string file = path("Studio B \u2013 \u00DCbersicht \u8DEF\u7531.json");
    made.push_back(file);
    const MatrixSnapshot routes{{8, 7, 6, 5, 4, 3, 2, 1}};
    ASSERT_EQ(save_text_file(file, matrix_snapshot_json(routes)), std::nullopt);
    // Looks for the file under the independently built path; saving and loading alone could agree
    // on the same wrongly encoded name.
    EXPECT_TRUE(std::filesystem::exists(utf8_path(file)));
    EXPECT_FALSE(std::filesystem::exists(utf8_path(file + ".part")));
    const auto loaded = load_matrix_snapshot(file);
    ASSERT_TRUE(loaded.snapshot.has_value()) << loaded.message;
    EXPECT_EQ(*loaded.snapshot, routes);
}

TEST_F(SnapshotFiles, ProblemsNameTheFile) {
    const std::string missing = path("missing.json");
    const auto unreadable = load_matrix_snapshot(missing);
    EXPECT_EQ(unreadable.problem, FileProblem::Unreadable);
    // Compared in full, so both the path as given and the system's reason belong to the expected
    // message.
    EXPECT_EQ(unreadable.message, "cannot read " + missing + ": No such file or directory");

    const std::string wrong = path("wrong.json");
    made.push_back(wrong);
    // A well-formed file of the other kind, so the refusal comes from its content and not from
    // reading it.
    ASSERT_EQ(save_text_file(wrong, matrix_snapshot_json({})), std::nullopt);
    const auto kind = load_multiview_snapshot(wrong);
    EXPECT_EQ(kind.problem, FileProblem::WrongKind);
    // rfind with position 0 matches only at the start, so the file name has to lead the message.
    EXPECT_EQ(kind.message.rfind(wrong + ": the file holds a matrix switcher's routes", 0), 0u)
        << kind.message;

    // Opening or reading a directory may fail at different stages, so the test asks only for some
    // problem and no snapshot.
    const auto directory = load_matrix_snapshot(testing::TempDir());
    EXPECT_FALSE(directory.snapshot.has_value());
    EXPECT_NE(directory.problem, FileProblem::None);

    // The parent folders do not exist and saving must not create them; the failure comes back as
    // text, not as an exception.
    const auto not_written = save_text_file(path("no-such-dir/x/routes.json"), "{}");
    ASSERT_TRUE(not_written.has_value());
    EXPECT_NE(not_written->find("No such file or directory"), std::string::npos) << *not_written;
}

TEST(ProblemNames, AreStableWords) {
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(problem_name(FileProblem::Unreadable), "unreadable");
    EXPECT_STREQ(problem_name(FileProblem::NotJson), "not-json");
    EXPECT_STREQ(problem_name(FileProblem::WrongKind), "wrong-kind");
    EXPECT_STREQ(problem_name(FileProblem::BadVersion), "bad-version");
    EXPECT_STREQ(problem_name(FileProblem::BadValue), "bad-value");
    EXPECT_STREQ(problem_name(FileProblem::NotWritten), "not-written");
}

}  // namespace
}  // namespace kv::backup
