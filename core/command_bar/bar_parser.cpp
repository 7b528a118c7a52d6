/*
 * Turns one typed line into a BarCommand or a refusal sentence, and a command back into words.
 * parse_bar_command looks at the leading word first (lock, unlock, layout, win, umd) and hands
 * what follows it to that word's parser; other lines are tried as a route by their '>' and then as
 * one to one by their ':'. The word parsers share a string_view cursor that next_word shortens as
 * it reads, and they check that nothing is left over at the end. All parsers answer through refuse
 * or accept, so a result holds a command or a sentence, not both. No state is kept between lines.
 */
#include "command_bar/bar_parser.h"

#include <vector>

#include "protocol/multiview_record.h"
#include "support/plain_text.h"
#include "support/utf8.h"

namespace kv {
namespace {

constexpr char kExamples[] =
    "3>1,4,8, 3>all, 1:1, lock, unlock, layout 9, win 2 sdi 3, umd 16 CAM1 or umd on";

BarParse refuse(std::string text) {
    return BarParse{std::nullopt, std::move(text)};
}

BarParse accept(BarCommand command) {
    return BarParse{std::move(command), {}};
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The next blank-separated word of `rest`, which moves past it.
std::string_view next_word(std::string_view& rest) {
    // Blanks go before the scan, so an empty word means that nothing but blanks was left. With ` 2
    // sdi 3` the word is `2` and `rest` becomes ` sdi 3`.
    rest = trim_blanks(rest);
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) {
        ++end;
    }
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

std::string no_such(const char* what, int number, const char* range) {
    return "There is no " + std::string(what) + " " + std::to_string(number) + ": " + range + ".";
}

// ---- the matrix: `3>1,4,8`, `3>all`, `1:1` -------------------------------------

struct OutputsRead {
    std::array<bool, kMatrixPorts> marked{};
    // Empty when the whole list was read. Otherwise `marked` may already hold the items before the
    // refused one and must not be used.
    std::string refusal;
};

// Reads one output number, or writes the refusal and returns nothing. Both ends of a range go
// through here too, so they meet the same limits as a single number.
std::optional<int> output_number(std::string_view item, std::string& refusal) {
    const int n = small_number(item);
    if (n < 0) {
        refusal =
            quoted(item) + " is not an output: write numbers 1 to 8, a range like 2-5, or all.";
        return std::nullopt;
    }
    if (n < 1 || n > kMatrixPorts) {
        refusal = no_such("output", n, "outputs are 1 to 8");
        return std::nullopt;
    }
    return n;
}

// Walks the list comma by comma and marks slot n - 1 for output n: `1, 3-5` marks slots 0, 2, 3
// and 4. Repeated or overlapping items mark the same slot again and do no harm. The first bad item
// ends the walk with its refusal.
OutputsRead read_outputs(std::string_view list) {
    OutputsRead read;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = list.find(',', from);
        const std::string_view item = trim_blanks(list.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        // A trailing comma ends up here too: for `1,4,` the next search starts at 4, the size of
        // the list, where substr still gives an empty view instead of throwing.
        if (item.empty()) {
            read.refusal = "An output is missing between the commas.";
            return read;
        }
        // The first dash splits the item, so `-3` is taken as a range without a low end and not as
        // a negative number.
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            const auto n = output_number(item, read.refusal);
            if (!n) {
                return read;
            }
            read.marked[static_cast<std::size_t>(*n - 1)] = true;
        } else {
            const auto low = output_number(trim_blanks(item.substr(0, dash)), read.refusal);
            if (!low) {
                return read;
            }
            const auto high = output_number(trim_blanks(item.substr(dash + 1)), read.refusal);
            if (!high) {
                return read;
            }
            // Equal ends pass, so `3-3` marks output 3 alone. Reversed ends are refused with the
            // range turned round: `5-2` is answered with 2-5.
            if (*low > *high) {
                read.refusal = "Write a range low to high: " + std::to_string(*high) + "-" +
                               std::to_string(*low) + ".";
                return read;
            }
            for (int j = *low; j <= *high; ++j) {
                read.marked[static_cast<std::size_t>(j - 1)] = true;
            }
        }
        if (comma == std::string_view::npos) {
            return read;
        }
        from = comma + 1;
    }
}

// `mark` is the position of the first '>' in the line. The input is settled before the outputs are
// looked at, so the sentence about missing outputs can already show its number, even when the
// operator typed a name.
BarParse parse_route(std::string_view line, std::size_t mark, const InputNames& names) {
    if (line.find('>', mark + 1) != std::string_view::npos) {
        return refuse("Write one > between the input and its outputs: 3>1,4,8.");
    }
    const std::string_view source = trim_blanks(line.substr(0, mark));
    const std::string_view targets = trim_blanks(line.substr(mark + 1));
    if (source.empty()) {
        return refuse("Name the input before the >: 3>1,4,8.");
    }
    int input = 0;
    // Digits are read as a number and never looked up, so an input whose name is only digits
    // cannot be picked by that name. The negative case is kept apart because there is then no
    // usable number to put in the sentence.
    if (is_all_digits(source)) {
        input = small_number(source);
        if (input < 1 || input > kMatrixPorts) {
            return refuse(input < 0 ? "There is no such input: inputs are 1 to 8."
                                    : no_such("input", input, "inputs are 1 to 8"));
        }
    } else if (const auto named = input_named(names, source)) {
        input = *named;
    } else {
        return refuse("No input is named " + quoted(source) + ".");
    }
    if (targets.empty()) {
        return refuse("Name the outputs after the >: " + std::to_string(input) + ">1,4,8 or " +
                      std::to_string(input) + ">all.");
    }
    // Tested on the whole target text before the list is split, so `all` counts only when it
    // stands alone and not as one item among others.
    if (ascii_lower(targets) == "all") {
        return accept(RouteToAllCommand{input});
    }
    OutputsRead outputs = read_outputs(targets);
    if (!outputs.refusal.empty()) {
        return refuse(std::move(outputs.refusal));
    }
    return accept(RouteCommand{input, outputs.marked});
}

// Splits at the first ':', so `1 : 1` is accepted, while `1:1:1` leaves `1:1` on the right and is
// refused, as is any other pair.
BarParse parse_one_to_one(std::string_view line, std::size_t mark) {
    if (trim_blanks(line.substr(0, mark)) == "1" && trim_blanks(line.substr(mark + 1)) == "1") {
        return accept(OneToOneCommand{});
    }
    return refuse("One to one is written 1:1.");
}

// ---- the words: lock, unlock, layout, win, umd ---------------------------------

BarParse parse_lock(std::string_view word, std::string_view rest) {
    if (!trim_blanks(rest).empty()) {
        return refuse(std::string(word) + " takes nothing more.");
    }
    // The word arrives lower-cased from parse_bar_command and is either lock or unlock, so one
    // comparison settles it.
    return accept(LockCommand{word == "lock"});
}

BarParse parse_layout(std::string_view rest) {
    constexpr char kCounts[] = "1, 4, 6, 8, 9, 10 or 16";
    const std::string_view count = next_word(rest);
    if (count.empty() || !trim_blanks(rest).empty() || !is_all_digits(count)) {
        return refuse(std::string("layout takes a window count: ") + kCounts + ".");
    }
    const int windows = small_number(count);
    const auto index = layout_of_window_count(windows);
    // The lookup decides which counts exist, and kCounts only spells them out for the operator, so
    // the two must be kept in step.
    if (!index) {
        return refuse("There is no layout of " +
                      (windows < 0 ? std::string(count) : std::to_string(windows)) +
                      " windows: " + kCounts + ".");
    }
    // The lookup gives a 0-based index and the command carries the 1-based button number, so index
    // 4 becomes layout number 5.
    return accept(LayoutCommand{windows, *index + 1});
}

// A window number 1..16 from its word, or the refusal.
std::optional<int> window_number(std::string_view word, std::string& refusal) {
    // A negative n means that small_number gave no usable value. The callers have already made
    // sure that the word is all digits, so the refusal speaks of the window and not of the
    // spelling.
    const int n = small_number(word);
    if (n < 1 || n > mv::kWindows) {
        refusal = n < 0 ? "There is no such window: windows are 1 to 16."
                        : no_such("window", n, "windows are 1 to 16");
        return std::nullopt;
    }
    return n;
}

BarParse parse_window_source(std::string_view rest) {
    constexpr char kForm[] = "Write win <window> sdi <source>, e.g. win 2 sdi 3.";
    const std::string_view window_word = next_word(rest);
    const std::string_view sdi = next_word(rest);
    const std::string_view source_word = next_word(rest);
    // All three words are taken off before any is checked, so one sentence showing the form
    // answers a wrong word as well as a surplus one: `win 2 sdi 3 4` leaves ` 4` in `rest` and
    // fails here.
    if (!is_all_digits(window_word) || ascii_lower(sdi) != "sdi" || !is_all_digits(source_word) ||
        !trim_blanks(rest).empty()) {
        return refuse(kForm);
    }
    std::string refusal;
    const auto window = window_number(window_word, refusal);
    if (!window) {
        return refuse(std::move(refusal));
    }
    const int source = small_number(source_word);
    if (source < 1 || source > mv::kWindows) {
        return refuse(source < 0 ? std::string("There is no such source: sources are SDI 1 to "
                                               "SDI 16.")
                                 : "There is no source SDI " + std::to_string(source) +
                                       ": sources are SDI 1 to SDI 16.");
    }
    // Both numbers stay 1-based here; run_multiview_command takes one off the source when it
    // passes it on.
    return accept(WindowSourceCommand{*window, source});
}

BarParse parse_umd(std::string_view rest) {
    constexpr char kForm[] = "Write umd <window> <label>, umd on or umd off.";
    const std::string_view first = next_word(rest);
    const std::string lowered = ascii_lower(first);
    // The switch needs on or off with nothing behind it. `umd on air` falls through to the digit
    // test and gets the sentence showing the form.
    if ((lowered == "on" || lowered == "off") && trim_blanks(rest).empty()) {
        return accept(UmdSwitchCommand{lowered == "on"});
    }
    if (!is_all_digits(first)) {
        return refuse(kForm);
    }
    std::string refusal;
    const auto window = window_number(first, refusal);
    if (!window) {
        return refuse(std::move(refusal));
    }
    // The label is everything left on the line and not just the next word, so `umd 16 CAM 1` gives
    // the label `CAM 1` with its inner blank.
    std::string_view label = trim_blanks(rest);
    if (label.empty()) {
        return refuse("Give the label: umd " + std::to_string(*window) + " CAM1 (umd " +
                      std::to_string(*window) + " \"\" clears it).");
    }
    // Quotes keep blanks at the ends, and let a label be empty.
    if (label.size() >= 2 && label.front() == '"' && label.back() == '"') {
        // Two quote marks alone become an empty label, which describe_bar_command words as
        // clearing it. A single quote mark fails the size test and stays as text.
        label = label.substr(1, label.size() - 2);
    }
    auto units = utf8_to_utf16(label);
    if (!units) {
        return refuse("The label is not valid text.");
    }
    // Counted after the quotes are gone, so they do not use up room. The count is in UTF-16 code
    // units: a character outside the basic plane, such as most emoji, takes two of the ten.
    if (units->size() > kBarUmdTextMaxUnits) {
        return refuse("A UMD label takes at most 10 characters.");
    }
    return accept(UmdTextCommand{*window, std::move(*units)});
}

// Joins the marked outputs as 1-based numbers. The count supplies the separators as well as the
// singular: slots 0 and 3 give `outputs 1, 4`, slot 2 alone gives `output 3`.
std::string list_outputs(const std::array<bool, kMatrixPorts>& marked) {
    std::string list;
    int count = 0;
    for (int j = 1; j <= kMatrixPorts; ++j) {
        if (marked[static_cast<std::size_t>(j - 1)]) {
            list += (count++ == 0 ? "" : ", ") + std::to_string(j);
        }
    }
    return (count == 1 ? "output " : "outputs ") + list;
}

}  // namespace

// Whatever is not one of the four types tested here counts as a multiviewer command, so a new
// matrix command must be added to this test.
BarKind kind_of(const BarCommand& command) {
    const bool matrix = std::holds_alternative<RouteCommand>(command) ||
                        std::holds_alternative<RouteToAllCommand>(command) ||
                        std::holds_alternative<OneToOneCommand>(command) ||
                        std::holds_alternative<LockCommand>(command);
    return matrix ? BarKind::Matrix : BarKind::Multiviewer;
}

BarParse parse_bar_command(std::string_view line, const InputNames& names) {
    line = trim_blanks(line);
    if (line.empty()) {
        return refuse(std::string("Type a command: ") + kExamples + ".");
    }
    // next_word shortens this copy, and `line` stays whole for the route and name checks below,
    // which need the text from its start.
    std::string_view rest = line;
    const std::string_view first = next_word(rest);
    const std::string word = ascii_lower(first);
    // The words come before the search for '>', so an input whose name starts with one of them and
    // a blank has to be routed by its number.
    if (word == "lock" || word == "unlock") {
        return parse_lock(word, rest);
    }
    if (word == "layout") {
        return parse_layout(rest);
    }
    if (word == "win") {
        return parse_window_source(rest);
    }
    if (word == "umd") {
        return parse_umd(rest);
    }
    // Searched in the whole line because a name may hold blanks, as in `CAM 3>1`. It comes before
    // the ':' test, so a route whose input name contains a colon is still read as a route.
    if (const std::size_t mark = line.find('>'); mark != std::string_view::npos) {
        return parse_route(line, mark, names);
    }
    if (const std::size_t mark = line.find(':'); mark != std::string_view::npos) {
        return parse_one_to_one(line, mark);
    }
    // An input standing alone is an unfinished route, so the answer repeats it as typed with
    // outputs added: `3` is answered with 3>1,4,8 or 3>all.
    if (is_all_digits(line) || input_named(names, line)) {
        return refuse("Add the outputs: " + std::string(line) + ">1,4,8 or " + std::string(line) +
                      ">all.");
    }
    return refuse("Unknown command " + quoted(first) + ". Try " + kExamples + ".");
}

// Tries the command types one after the other. The run functions build this sentence before they
// act and use it for both the done and the not-sent message, so it must read well in either.
std::string describe_bar_command(const BarCommand& command, const InputNames& names) {
    if (const auto* route = std::get_if<RouteCommand>(&command)) {
        return "Route " + input_label(names, route->input) + " to " + list_outputs(route->outputs);
    }
    if (const auto* all = std::get_if<RouteToAllCommand>(&command)) {
        return "Route " + input_label(names, all->input) + " to every output";
    }
    if (std::holds_alternative<OneToOneCommand>(command)) {
        return "Route every input to its own output";
    }
    if (const auto* lock = std::get_if<LockCommand>(&command)) {
        return lock->locked ? "Lock the matrix page" : "Unlock the matrix page";
    }
    if (const auto* layout = std::get_if<LayoutCommand>(&command)) {
        return "Layout of " + std::to_string(layout->windows) +
               (layout->windows == 1 ? " window" : " windows");
    }
    if (const auto* source = std::get_if<WindowSourceCommand>(&command)) {
        return "WIN " + std::to_string(source->window) + " shows SDI " +
               std::to_string(source->source);
    }
    if (const auto* umd = std::get_if<UmdTextCommand>(&command)) {
        if (umd->text.empty()) {
            return "Clear the UMD label of window " + std::to_string(umd->window);
        }
        return "UMD label of window " + std::to_string(umd->window) + ": " +
               utf16_to_utf8(umd->text);
    }
    // The other seven types have returned by now. A type added to BarCommand without a branch
    // above would make this std::get throw std::bad_variant_access.
    const auto& umd_switch = std::get<UmdSwitchCommand>(command);
    return umd_switch.on ? "UMD ON for every window" : "UMD OFF for every window";
}

}  // namespace kv
