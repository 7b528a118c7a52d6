/*
 * Turns the text given for a switcher's input into a number 1..8. read_input takes digits as the
 * number itself and looks anything else up as a name, in the sets that names_file reads from the
 * --names file or, without that option, in those panel_names picks from the panel's own JSON file.
 * Both loaders return a NameSets with either at least one set or a problem to show. A name is
 * accepted only when all its matches, over all the sets, fall on one input.
 */
#include "input_names_cli.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include "options.h"
#include "state/input_names.h"

namespace kv::cli {
namespace {

// The panel's application name, which names its configuration folder.
constexpr char kPanelName[] = "KORVELIN Matrix Control";

// One set of names and where it came from, for the messages.
struct NameSet {
    InputNames names;
    std::string from;
};

// problem has text only while sets is empty, so read_input need only test sets.
struct NameSets {
    std::vector<NameSet> sets;
    std::string problem;  // why none could be read
};

// The first bad line refuses the whole file; no partly read names are returned. A file with
// nothing but blanks and comments gives one set without names, so a later lookup fails as "no
// input is named".
NameSets names_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {{}, "--names: " + path.toStdString() + " cannot be read"};
    }
    const std::string where = "--names " + path.toStdString();
    InputNames names;
    // Blank and comment lines count too, so the number in a message is the one an editor shows.
    int line_number = 0;
    while (!file.atEnd()) {
        ++line_number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        // The split is at the first whitespace only, so a name may contain blanks: "3 CAM 3" gives
        // input 3, stored at index 2, and the name "CAM 3".
        const qsizetype blank = line.indexOf(QRegularExpression("\\s"));
        const auto input = read_number(line.left(blank), 1, kMatrixPorts);
        const std::string at = where + " line " + std::to_string(line_number) + ": ";
        // A line that is just "3" has blank at -1, and left(-1) returns the whole line, which
        // reads as a valid input. The test on blank is what refuses it.
        if (blank < 0 || !input) {
            return {{}, at + "not \"INPUT NAME\" with an input 1..8"};
        }
        // A reference into names, so the assignment below is already part of the set that
        // input_name_problem is given. An empty slot marks an input not named so far.
        std::string& slot = names.names[static_cast<std::size_t>(*input - 1)];
        if (!slot.empty()) {
            return {{}, at + "input " + std::to_string(*input) + " is named twice"};
        }
        slot = trimmed_name(line.mid(blank).toStdString());
        if (const auto problem = input_name_problem(names, static_cast<int>(*input), slot)) {
            return {{}, at + *problem};
        }
    }
    return {{{names, "the names in " + path.toStdString()}}, {}};
}

// The number a network search found the switcher under. The serial line's
// device is addressed as number 0 whatever it answered, so it narrows nothing.
std::optional<long> found_number(const Session* addressed) {
    // Each test guards the next dereference, so the order matters. No value means that the number
    // is not known, and panel_names then accepts every number.
    if (addressed == nullptr || addressed->on_serial() || !addressed->target ||
        !addressed->target->device) {
        return std::nullopt;
    }
    return addressed->target->device->device_number;
}

// A short list leaves the remaining inputs unnamed, entries beyond the last port are ignored, and
// an entry that is not a string becomes an empty name.
InputNames names_of(const QJsonArray& list) {
    InputNames names;
    for (qsizetype i = 0; i < list.size() && i < kMatrixPorts; ++i) {
        names.names[static_cast<std::size_t>(i)] = trimmed_name(list[i].toString().toStdString());
    }
    return names;
}

// The panel keeps a switcher's names under its name and number when the
// search finds one switcher of that name, otherwise under its address; the
// options say which of the two a switcher may be kept under before any
// search has told its number, so every number kept for the name is a
// candidate.
NameSets panel_names(const Invocation& call, const Session* addressed) {
    const QString path = QDir(panel_config_folder()).filePath("input-names.json");
    const QString ip = call.options.value("ip");
    const QString name = call.options.value("name");
    if (ip.isEmpty() && name.isEmpty()) {
        return {{},
                "inputs by name need --names FILE, or --ip or --name for the names the panel "
                "keeps for the switcher"};
    }
    QFile file(path);
    // Tested apart from opening the file, so that an absent file gets advice of its own and not
    // the message for an unreadable one.
    if (!file.exists()) {
        return {{},
                "the panel keeps no input names (" + path.toStdString() +
                    " does not exist); give --names FILE"};
    }
    QJsonParseError parse{};
    const QJsonDocument document = file.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(file.readAll(), &parse)
                                       : QJsonDocument();
    // When the file cannot be opened nothing is parsed and parse.error still says NoError;
    // isObject() on the empty document catches that case.
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        return {{}, "the panel's input names " + path.toStdString() + " cannot be read"};
    }
    // A "switchers" value that is absent or not an object becomes an empty object, so the loop
    // finds nothing and the message after it is given.
    const QJsonObject switchers = document.object().value("switchers").toObject();
    NameSets found;
    for (auto it = switchers.begin(); it != switchers.end(); ++it) {
        const QString key = it.key();
        // The address is compared as text, so it has to be written exactly as it stands in the
        // key.
        const bool by_address = !ip.isEmpty() && key == "address:" + ip;
        // With --name STAGE, the keys "name:STAGE number:3" and "name:STAGE number:7" both count
        // before a search. Once the switcher has answered as number 7, only the second does. What
        // follows the prefix must read as a number 0..255, or the key is passed over.
        const QString name_key = "name:" + name + " number:";
        const auto number =
            key.startsWith(name_key) ? read_number(key.mid(name_key.size()), 0, 255) : std::nullopt;
        const bool by_name = !name.isEmpty() && number &&
                             (!found_number(addressed) || *found_number(addressed) == *number);
        if (by_address || by_name) {
            found.sets.push_back(
                {names_of(it.value().toArray()), "the panel's names for " + key.toStdString()});
        }
    }
    if (found.sets.empty()) {
        const std::string number =
            found_number(addressed) ? " number " + std::to_string(*found_number(addressed)) : "";
        found.problem = "the panel keeps no input names for " +
                        (ip.isEmpty() ? "a switcher named " + name.toStdString() + number
                                      : "the switcher at " + ip.toStdString()) +
                        "; give --names FILE";
    }
    return found;
}

}  // namespace

QCommandLineOption names_option() {
    return QCommandLineOption(
        "names", "Input names from FILE (one \"INPUT NAME\" a line) instead of the panel's own.",
        "FILE");
}

// The generic location carries no application name. This matters because main names this program
// korvelin-cli, and a location built from that name would not be the panel's folder.
QString panel_config_folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kPanelName);
}

std::optional<std::uint8_t> read_input(const QString& text, const Invocation& call,
                                       std::string& problem, const Session* addressed) {
    const QString t = text.trimmed();
    // Empty text does not count as digits and goes on as a name. Text of digits alone is never
    // looked up as a name: "12" is refused as out of range even if an input bears that name.
    bool digits = !t.isEmpty();
    for (const QChar c : t) {
        digits = digits && c.isDigit();
    }
    if (digits) {
        const auto input = read_number(t, 1, kMatrixPorts);
        if (!input) {
            problem = "\"" + t.toStdString() + "\" is not an input 1..8";
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(*input);
    }
    const NameSets sets = call.options.isSet("names") ? names_file(call.options.value("names"))
                                                      : panel_names(call, addressed);
    if (sets.sets.empty()) {
        problem = sets.problem;
        return std::nullopt;
    }
    // Every set that may be the switcher's must agree on the input.
    std::vector<int> inputs;
    std::string from;
    for (const NameSet& set : sets.sets) {
        from += (from.empty() ? "" : ", ") + set.from;
        // Each input is tried in a set that holds its name alone, so a name borne by inputs 2 and
        // 5 of one set is found at both and reported as ambiguous, not settled by whichever comes
        // first.
        for (int k = 1; k <= kMatrixPorts; ++k) {
            InputNames one;
            one.names[static_cast<std::size_t>(k - 1)] =
                set.names.names[static_cast<std::size_t>(k - 1)];
            // An input already found is not added again, so two sets that both put the name at
            // input 3 agree and leave one entry. A set without the name adds nothing and does not
            // stand in the way.
            if (input_named(one, t.toStdString()) &&
                std::find(inputs.begin(), inputs.end(), k) == inputs.end()) {
                inputs.push_back(k);
            }
        }
    }
    if (inputs.empty()) {
        problem = "no input is named \"" + t.toStdString() + "\" in " + from;
        return std::nullopt;
    }
    if (inputs.size() > 1) {
        std::string list;
        for (const int k : inputs) {
            list += (list.empty() ? "" : " and ") + std::to_string(k);
        }
        problem = "\"" + t.toStdString() + "\" names more than one input (" + list + ") in " + from;
        return std::nullopt;
    }
    // Exactly one input is left here, between 1 and kMatrixPorts, so the cast loses nothing.
    return static_cast<std::uint8_t>(inputs.front());
}

}  // namespace kv::cli
