// Shared pieces of the multiplayer window tests: the options put back to
// their start between tests, a started toolkit with Vorl chosen, and what a
// writer puts into a fresh response file.
#pragma once

#include <cstdlib>
#include <string>

#include "common/d_game.h"
#include "glyphdeck/gd_editing_support.h"
#include "launch/launch.h"
#include "multiplayer/mp_options.h"
#include "support/test_support.h"

namespace mptest {

// Frees the texts the options own and puts every option back to its start.
inline void ResetOptions() {
    for (char *&slot : mp_options.extra_params) {
        std::free(slot);
    }
    for (char *&slot : mp_options.extra_wads) {
        std::free(slot);
    }
    std::free(mp_options.connect_address);
    mp_options = MultiplayerOptions{};
}

// A copy of the text the options can own (null stays null).
inline char *Heap(const char *text) {
    return text != nullptr ? gdedit::HeapText(text) : nullptr;
}

// What a writer (taking the launch request) puts into a fresh response file.
template <typename Writer> std::string Written(Writer writer) {
    test_support::TempDir temp;
    test_support::ScopedEnv env("TEMP", temp.path().c_str());
    LaunchRequest *request = EX_NewLaunch();
    writer(request);
    fclose(request->file);
    std::string text = test_support::ReadFile(request->path);
    delete request;
    return text;
}

// A started toolkit, the options at their start and Vorl chosen, with its
// executable and no data files; the same again afterwards, without a game.
class MultiplayerTest : public gdtest::ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ResetOptions();
        current_family = vorl;
        MP_SetGame(nullptr, "quillane-vorl");
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        ResetOptions();
        current_family = vorl;
        MP_SetGame(nullptr, "");
    }
};

} // namespace mptest
