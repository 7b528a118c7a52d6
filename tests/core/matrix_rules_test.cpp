/*
 * Checks how clicks on the matrix page change its state and which pictures they redraw. The tests
 * call the rule functions with a page state and a recording view, then compare the state and the
 * exact, ordered list of calls. Taking the list also empties it, so set-up clicks are taken first
 * to keep them out of the final comparison. Selection, pending outputs, lock and function pictures
 * share one state, so the order of clicks decides the result.
 */
#include <gtest/gtest.h>

#include "matrix/matrix_rules.h"
#include "matrix_support.h"
#include "protocol/matrix_texts.h"
#include "state/switcher_state.h"
#include "support/recorders.h"

namespace kv {
namespace {

using test::joined;
using test::kFunctionsGrey;
using test::whole_row;
using Calls = std::vector<std::string>;

class MatrixRules : public testing::Test {
protected:
    // In m_matrix_pending and m_matrix_applied the index is the output number less one and the
    // value is the input for it, with 0 for none. GoogleTest builds a new fixture for each test,
    // so every test starts unlocked, with no input selected and both rows empty.
    MatrixPageState state;
    test::RecordingMatrixView view;
};

TEST_F(MatrixRules, PickingAnInputStartsAnEditAndGreysTheFunctionButtons) {
    // The entries for input 2 show that picking an input clears the pending row. Input 3 is
    // applied at indexes 1 and 5, so outputs 2 and 6 are drawn on.
    state.m_matrix_pending = {2, 2, 0, 0, 0, 0, 0, 2};
    state.m_matrix_applied = {0, 3, 0, 0, 0, 3, 0, 0};
    on_input_click(state, view, 3, /*panel_shown=*/true);
    EXPECT_EQ(state.m_matrix_input, 3);
    EXPECT_EQ(state.m_eMatrixState, 1);
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{}));
    EXPECT_EQ(view.take(), joined({{"input 3 on"},
                                   {"output 1 off", "output 2 on", "output 3 off", "output 4 off",
                                    "output 5 off", "output 6 on", "output 7 off", "output 8 off"},
                                   kFunctionsGrey}));
}

TEST_F(MatrixRules, PickingAnotherInputGreysTheOldOneAndDropsEveryPendingOutput) {
    on_input_click(state, view, 3, false);
    on_output_click(state, view, 1, false);
    on_output_click(state, view, 4, false);
    view.take();
    on_input_click(state, view, 5, false);
    EXPECT_EQ(state.m_matrix_input, 5);
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{}));
    EXPECT_EQ(view.take(), joined({{"input 3 off", "input 5 on"}, whole_row("output", false)}));
}

TEST_F(MatrixRules, TheInputAlreadySelectedChangesNothingButTheFunctionPictures) {
    on_input_click(state, view, 4, false);
    on_output_click(state, view, 2, false);
    view.take();
    on_input_click(state, view, 4, true);
    // Output 2 stays pending, since picking the same input again starts no new edit. The output
    // row is not redrawn either.
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{0, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(view.take(), kFunctionsGrey);
}

TEST_F(MatrixRules, AnOutputClickTogglesItsPendingEntryForTheSelectedInput) {
    on_input_click(state, view, 6, false);
    view.take();
    on_output_click(state, view, 2, true);
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{0, 6, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(view.take(), joined({{"output 1 off", "output 2 on", "output 3 off", "output 4 off",
                                    "output 5 off", "output 6 off", "output 7 off", "output 8 off"},
                                   kFunctionsGrey}));
    on_output_click(state, view, 2, false);
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{}));
    EXPECT_EQ(view.take(), whole_row("output", false));
}

TEST_F(MatrixRules, AnOutputAppliedToTheInputStaysGreenWhenItIsNoLongerPending) {
    state.m_matrix_applied = {0, 0, 0, 0, 0, 0, 0, 7};
    on_input_click(state, view, 7, false);
    on_output_click(state, view, 8, false);
    // Stops here if the first click did not mark the output, because the second would then mark
    // it, not clear it.
    ASSERT_EQ(state.m_matrix_pending[7], 7);
    view.take();
    on_output_click(state, view, 8, false);
    EXPECT_EQ(state.m_matrix_pending[7], 0);
    // The row is drawn from output 1 to 8 and the panel is hidden, so the last call is for output
    // 8. It stays on because the applied entry still matches input 7.
    EXPECT_EQ(view.take().back(), "output 8 on");
    EXPECT_EQ(state.m_matrix_applied[7], 7);
}

TEST_F(MatrixRules, AnOutputClickWithNoInputSelectedChangesNothing) {
    on_output_click(state, view, 5, false);
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{}));
    EXPECT_TRUE(view.take().empty());
    on_output_click(state, view, 5, true);
    EXPECT_EQ(view.take(), kFunctionsGrey);
}

TEST_F(MatrixRules, WhileLockedClicksChangeNothingAndTheFunctionPicturesStay) {
    on_input_click(state, view, 2, false);
    on_output_click(state, view, 3, false);
    on_lock_click(state, view);
    view.take();
    on_input_click(state, view, 5, true);
    // Output 3 is already pending, so a click that got past the lock would clear it, and one on
    // output 4 would add an entry.
    on_output_click(state, view, 3, true);
    on_output_click(state, view, 4, true);
    EXPECT_EQ(state.m_matrix_input, 2);
    EXPECT_EQ(state.m_matrix_pending, (MatrixRow{0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(view.take().empty());
}

TEST_F(MatrixRules, KeysOutsideOneToEightAreIgnored) {
    // The panel is passed as shown, so the empty list also proves that a key out of range does not
    // grey the function pictures.
    for (int key : {0, 9, -1, 200}) {
        on_input_click(state, view, key, true);
        on_output_click(state, view, key, true);
    }
    EXPECT_EQ(state.m_matrix_input, 0);
    EXPECT_EQ(state.m_eMatrixState, 0);
    EXPECT_TRUE(view.take().empty());
}

TEST_F(MatrixRules, LockFlipsItsPictureAndEveryBitOfTheFlag) {
    on_lock_click(state, view);
    // The flag is complemented bit by bit, not set to 1: 0 becomes ~0, and the next click turns
    // that back into 0.
    EXPECT_EQ(state.m_matrix_lock, ~0);
    on_lock_click(state, view);
    EXPECT_EQ(state.m_matrix_lock, 0);
    EXPECT_EQ(view.take(), (Calls{"lock on", "lock off"}));
    // Any nonzero value counts as locked.
    state.m_matrix_lock = 1;
    on_lock_click(state, view);
    EXPECT_EQ(state.m_matrix_lock, ~1);
    EXPECT_EQ(view.take(), Calls{"lock off"});
}

TEST_F(MatrixRules, SelectInputWithNoKeyGreysTheSelectionAndSelectsNothing) {
    select_input(state, view, 4);
    select_input(state, view, kNoKey);
    EXPECT_EQ(state.m_matrix_input, kNoKey);
    EXPECT_EQ(view.take(), (Calls{"input 4 on", "input 4 off"}));
    select_input(state, view, 1);
    EXPECT_EQ(view.take(), Calls{"input 1 on"}) << "200 names no key to grey";
}

TEST_F(MatrixRules, RefreshingOutputsForNoKeyGreysTheWholeRow) {
    // No entry in either row equals kNoKey, so no output matches. For input 1 the same rows would
    // light outputs 1 to 4.
    state.m_matrix_applied = {1, 2, 3, 4, 5, 6, 7, 8};
    state.m_matrix_pending = {1, 1, 1, 1, 0, 0, 0, 0};
    refresh_output_images(state, view, kNoKey);
    EXPECT_EQ(view.take(), whole_row("output", false));
}

TEST_F(MatrixRules, TheStatusRowShowsInputsOneToEightAndSkipsEveryOtherValue) {
    SwitcherState switcher;
    // Outputs 2, 3 and 5 hold 0, 9 and 255, so they get no call at all, not an off call.
    switcher.routes = {2, 0, 9, 8, 255, 1, 3, 3};
    refresh_status_images(switcher.routes, view);
    EXPECT_EQ(view.take(), (Calls{"status 1 = 2", "status 4 = 8", "status 6 = 1", "status 7 = 3",
                                  "status 8 = 3"}));
}

TEST_F(MatrixRules, SelectingAFunctionButtonGreysTheLastOneAndTracesItsIndex) {
    test::TraceCapture traces;
    // Each selection traces the index it replaces: the one the state held before.
    EXPECT_EQ(state.m_function_btn_index, 0);
    select_function_button(state, view, 3);
    EXPECT_EQ(state.m_function_btn_index, 3);
    select_function_button(state, view, 1);
    EXPECT_EQ(state.m_function_btn_index, 1);
    // Choosing button 1 again still sends off and then on: the old index is greyed even when it
    // equals the new one.
    select_function_button(state, view, 1);
    EXPECT_EQ(state.m_function_btn_index, 1);
    EXPECT_EQ(view.take(), (Calls{"function 3 on", "function 3 off", "function 1 on",
                                  "function 1 off", "function 1 on"}));
    EXPECT_EQ(traces.lines(), (Calls{"m_function_btn_index = 0 \n", "m_function_btn_index = 3 \n",
                                     "m_function_btn_index = 1 \n"}));
}

TEST_F(MatrixRules, ResettingTheFunctionPicturesKeepsTheIndexAndWaitsWhileLocked) {
    select_function_button(state, view, 2);
    view.take();
    reset_function_images(state, view);
    EXPECT_EQ(view.take(), kFunctionsGrey);
    // The index is kept, so a later selection would still grey button 2 first.
    EXPECT_EQ(state.m_function_btn_index, 2);
    state.m_matrix_lock = ~0;
    reset_function_images(state, view);
    EXPECT_TRUE(view.take().empty());
}

}  // namespace
}  // namespace kv
