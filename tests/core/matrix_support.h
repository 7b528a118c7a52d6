/*
 * Gives the matrix tests a view that turns each call into a line of text, plus helpers that build
 * the expected lines. The rules under test call the MatrixView overrides, which append to one
 * shared list; a test then takes that list and compares it with lists made by whole_row, joined
 * and kFunctionsGrey. The wording here and in the helpers must match, since the comparison is on
 * whole strings.
 */
#pragma once

#include <string>
#include <vector>

#include "matrix/matrix_view.h"

namespace kv::test {

// Writes down every picture change the matrix rules ask for, in order:
// "input 3 on", "output 1 off", "status 4 = 2", "function 3 on", "lock on".
class RecordingMatrixView final : public MatrixView {
public:
    void show_input_key(int key, bool on) override { add("input", key, on); }
    void show_output_key(int key, bool on) override { add("output", key, on); }
    void show_status_key(int output, int input) override {
        calls.push_back("status " + std::to_string(output) + " = " + std::to_string(input));
    }
    void show_function_button(int button, bool on) override { add("function", button, on); }
    void show_lock(bool locked) override { calls.push_back(locked ? "lock on" : "lock off"); }
    // "mark 4 refused 3/2": output 4 wanted input 3, the switcher reports 2.
    void show_route_mark(int output, RouteMark mark, int wanted, int reported) override {
        // A mark other than Refused or Unconfirmed is written as "none".
        const char* name = mark == RouteMark::Refused       ? "refused"
                           : mark == RouteMark::Unconfirmed ? "unconfirmed"
                                                            : "none";
        calls.push_back("mark " + std::to_string(output) + " " + name + " " +
                        std::to_string(wanted) + "/" + std::to_string(reported));
    }

    // Swapping with an empty vector returns the calls in order and leaves the list empty for the
    // next step.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;

private:
    void add(const char* what, int number, bool on) {
        calls.push_back(std::string(what) + " " + std::to_string(number) + (on ? " on" : " off"));
    }
};

// Every key of a row, each with the same state.
inline std::vector<std::string> whole_row(const char* what, bool on) {
    std::vector<std::string> calls;
    // Keys are numbered from 1, as in the view calls, not from 0 as in the rows.
    for (int k = 1; k <= 8; ++k) {
        calls.push_back(std::string(what) + " " + std::to_string(k) + (on ? " on" : " off"));
    }
    return calls;
}

// Keeps the order of the parts, because the tests compare call order as well as content.
inline std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline const std::vector<std::string> kFunctionsGrey = {"function 1 off", "function 2 off",
                                                        "function 3 off"};

}  // namespace kv::test
