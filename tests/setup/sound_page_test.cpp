// The sound page: device numbers shown as kinds and stored back, the music
// panel, and the OPL option text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/m_misc.h"
#include "config/m_config.h"
#include "setup/page_support.h"
#include "setup/sound.h"

using pagetest::CountKind;
using pagetest::FindKind;
using pagetest::Isolated;
using pagetest::Press;

namespace {

// Opens the sound page in child processes and checks how it translates between stored device
// numbers, drop-down entries and the OPL option text. Drop-down 0 holds the effects device and 1
// the music device; 2 is the OPL type, present only while the music kind is OPL. Tests set the
// globals, open the page, pick entries through Choose and read the result from the globals or
// through Shown. Widgets are looked up afresh for each choice, because a new music kind changes
// the panel below. The word handling for the option text is also tested directly, without a page.
Dropdown *DropdownAt(int n) {
    return static_cast<Dropdown *>(FindKind(GD_TopWindow(), &gd_dropdown_kind, n));
}

// Chooses entry `index` of a drop-down as a user does: Enter opens the
// pop-up, Up from the current entry and Down to the wanted one, Enter.
void Choose(Dropdown *list, int index) {
    GD_FocusWidget(GD_TopWindow(), list);
    Press(SDLK_RETURN);
    // Relies on Up stopping at the first entry. The highest entry chosen here is 4, so six presses
    // reach the top from any of them; a list of more than seven entries would need more.
    for (int i = 0; i < 6; ++i) {
        Press(SDLK_UP);
    }
    for (int i = 0; i < index; ++i) {
        Press(SDLK_DOWN);
    }
    Press(SDLK_RETURN);
}

std::string Shown(Dropdown *list) {
    const int i = *list->variable;
    return i >= 0 && i < list->num_values ? list->values[i] : "???";
}

TEST(SoundPage, DeviceNumbersAreShownAsKinds) {
    struct Case {
        int sfx, music;
        const char *sfx_shown, *music_shown;
    };
    // Several numbers share one kind: music 2, 3 and 9 all show as OPL, and effects 3 and 7 as
    // digital. Numbers without a kind, such as effects -4 or music 11, show as disabled.
    const Case cases[] = {
        {3, 3, "Digital", "OPL (Adlib/SB)"},  {1, 2, "PC speaker", "OPL (Adlib/SB)"},
        {0, 9, "Disabled", "OPL (Adlib/SB)"}, {2, 5, "Disabled", "GUS (emulated)"},
        {-4, 8, "Disabled", "Native MIDI"},   {7, 0, "Digital", "Disabled"},
        {3, 4, "Digital", "Disabled"},        {3, 11, "Digital", "Disabled"},
    };
    // One child serves all the cases, so the page must read the device numbers anew each time it
    // opens.
    Isolated(vorl, [&] {
        for (const Case &c : cases) {
            snd_sfxdevice = c.sfx;
            snd_musicdevice = c.music;
            M_ReplaceString(&snd_dmxoption, "-opl3 -reverse");
            SU_OpenSoundPage();
            EXPECT_EQ(Shown(DropdownAt(0)), c.sfx_shown) << c.sfx;
            EXPECT_EQ(Shown(DropdownAt(1)), c.music_shown) << c.music;
            // Opening and closing changes nothing, also outside the tables.
            GD_DismissWindow(GD_TopWindow());
            EXPECT_EQ(snd_sfxdevice, c.sfx);
            // Writing the shown kind back on closing would lose the number: music 2 shows as OPL,
            // and choosing OPL stores 3.
            EXPECT_EQ(snd_musicdevice, c.music);
            EXPECT_STREQ(snd_dmxoption, "-opl3 -reverse");
        }
    });
}

TEST(SoundPage, ChoicesAreStoredAsDeviceNumbers) {
    // This family's music list has a fifth entry, index 4, stored as device 10; the vorl list
    // below ends at index 3.
    Isolated(tamsk, [] {
        snd_sfxdevice = 3;
        snd_musicdevice = 3;
        M_ReplaceString(&snd_dmxoption, "");
        SU_OpenSoundPage();
        for (auto [index, device] : {std::pair{0, 0}, {1, 3}}) {
            Choose(DropdownAt(0), index);
            EXPECT_EQ(snd_sfxdevice, device);
        }
        for (auto [index, device] : {std::pair{0, 0}, {1, 3}, {2, 5}, {3, 8}, {4, 10}}) {
            Choose(DropdownAt(1), index);
            EXPECT_EQ(snd_musicdevice, device);
        }
    });
    Isolated(vorl, [] {
        snd_sfxdevice = 3;
        SU_OpenSoundPage();
        EXPECT_EQ(DropdownAt(1)->num_values, 4); // no CD audio
        // The PC speaker comes third in the list although its device number is 1, so index and
        // number must not be mixed up.
        Choose(DropdownAt(0), 2);
        EXPECT_EQ(snd_sfxdevice, 1);
    });
}

TEST(SoundPage, ASarvanePcSpeakerShowsUnknown) {
    Isolated(sarvane, [] {
        snd_sfxdevice = 1;
        SU_OpenSoundPage();
        // With two entries there is none for the PC speaker. Device 1 is then shown as unknown,
        // and closing the page must still keep it.
        EXPECT_EQ(DropdownAt(0)->num_values, 2);
        EXPECT_NE(pagetest::Screen().find("???"), std::string::npos);
        GD_DismissWindow(GD_TopWindow());
        EXPECT_EQ(snd_sfxdevice, 1);
    });
}

TEST(SoundPage, TheMusicPanelFollowsTheMusicKind) {
    Isolated(vorl, [] {
        snd_musicdevice = 3;
        M_ReplaceString(&snd_dmxoption, "-opl3 -reverse");
        SU_OpenSoundPage();
        std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("OPL type"), std::string::npos);
        Dropdown *type = DropdownAt(2);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Shown(type), "OPL3");
        // The other drop-downs leave the text alone; the OPL type changes
        // only its word.
        Choose(DropdownAt(0), 1);
        EXPECT_STREQ(snd_dmxoption, "-opl3 -reverse");
        Choose(DropdownAt(2), 0);
        EXPECT_STREQ(snd_dmxoption, "-reverse");
        // The word was removed in the step before, so it now goes to the end: "-opl3 -reverse"
        // became "-reverse" and then "-reverse -opl3".
        Choose(DropdownAt(2), 1);
        EXPECT_STREQ(snd_dmxoption, "-reverse -opl3");
        Choose(DropdownAt(1), 0);
        EXPECT_STREQ(snd_dmxoption, "-reverse -opl3");
        Choose(DropdownAt(1), 1);
        // The panel was gone while music was disabled; the type comes back as OPL3 because it is
        // read from the option text, which kept its word.
        EXPECT_EQ(Shown(DropdownAt(2)), "OPL3");

        Choose(DropdownAt(1), 2);
        screen = pagetest::Screen();
        EXPECT_EQ(screen.find("OPL type"), std::string::npos);
        EXPECT_NE(screen.find("GUS patch path:"), std::string::npos);
        EXPECT_EQ(CountKind(GD_TopWindow(), &gd_fileselector_kind), 1);

        Choose(DropdownAt(1), 3);
        screen = pagetest::Screen();
        EXPECT_NE(screen.find("Timidity configuration file:"), std::string::npos);
        EXPECT_EQ(screen.find("GUS patch path:"), std::string::npos);

        Choose(DropdownAt(1), 0);
        screen = pagetest::Screen();
        EXPECT_EQ(screen.find("Timidity configuration file:"), std::string::npos);
        EXPECT_EQ(CountKind(GD_TopWindow(), &gd_fileselector_kind), 0);
        // Only the effects and music drop-downs remain, as disabled music has no panel.
        EXPECT_EQ(CountKind(GD_TopWindow(), &gd_dropdown_kind), 2);
    });
}

TEST(SoundOplWord, OnlyTheWordIsAddedOrRemoved) {
    struct Case {
        const char *text;
        bool on;
        const char *result;
    };
    // Adding a word already there changes nothing, and removing takes out every copy. One
    // neighbouring space goes with a removed word and other spacing stays: "-a -opl3  -b" keeps
    // the two spaces before "-b".
    const Case cases[] = {
        {"", true, "-opl3"},
        {"", false, ""},
        {"-reverse", true, "-reverse -opl3"},
        {"-opl3 -reverse", true, "-opl3 -reverse"},
        {"-opl3 -reverse", false, "-reverse"},
        {"-reverse -opl3", false, "-reverse"},
        {"-a -opl3  -b", false, "-a  -b"},
        {"-opl3", false, ""},
        {"-opl3x", true, "-opl3x -opl3"}, // a longer word is not the word
        {"-opl3x", false, "-opl3x"},
        {"x-opl3 -opl3", false, "x-opl3"},
        {"-opl3 -opl3", false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SU_WithOpl3Word(c.text, c.on), c.result) << c.text << " " << c.on;
        // Reading the result back must agree with the request, also for "-opl3x", which does not
        // count as having the word.
        EXPECT_EQ(SU_HasOpl3Word(SU_WithOpl3Word(c.text, c.on)), c.on) << c.text;
    }
}

TEST(SoundPage, OplThreeThatDoesNotFitTheFileLeavesTheTextAndTheChoice) {
    Isolated(vorl, [] {
        snd_musicdevice = 3;
        // Adding " -opl3" takes six characters and only three are left, so the result would be
        // three over the limit.
        const std::string full(M_CONFIG_STRING_MAX - 3, 'x');
        M_ReplaceString(&snd_dmxoption, full.c_str());
        SU_OpenSoundPage();
        Choose(DropdownAt(2), 1);
        EXPECT_EQ(std::string(snd_dmxoption), full);
        // The drop-down must fall back to what the unchanged text says, not stay on the entry just
        // picked.
        EXPECT_EQ(Shown(DropdownAt(2)), "OPL2");
    });
}

TEST(SoundPage, PathsStopAtWhatTheFilesHold) {
    Isolated(vorl, [] {
        snd_musicdevice = 5;
        M_ReplaceString(&gus_patch_path, "");
        SU_OpenSoundPage();
        auto *selector =
            static_cast<FileSelector *>(FindKind(GD_TopWindow(), &gd_fileselector_kind));
        ASSERT_NE(selector, nullptr);
        GD_FocusWidget(GD_TopWindow(), selector);
        Press(SDLK_RETURN);
        // Must exceed M_CONFIG_STRING_MAX, or the limit is never reached; raise the count if that
        // constant grows to 150 or more.
        for (int i = 0; i < 150; ++i) {
            Press(SDLK_a, 'a');
        }
        Press(SDLK_RETURN);
        EXPECT_EQ(std::strlen(gus_patch_path), static_cast<size_t>(M_CONFIG_STRING_MAX));
    });
}

TEST(SoundPage, RowsPerFamily) {
    struct Case {
        GameVariant family;
        bool pitch, voice;
    };
    // The pitch row and the two voice rows exclude each other: orvene has the voice rows, the
    // other three families the pitch row.
    for (const Case c : {Case{vorl, true, false}, Case{sarvane, true, false},
                         Case{tamsk, true, false}, Case{orvene, false, true}}) {
        Isolated(c.family, [c] {
            SU_OpenSoundPage();
            const std::string screen = pagetest::Screen();
            EXPECT_EQ(screen.find("Pitch-shifted sounds") != std::string::npos, c.pitch);
            EXPECT_EQ(screen.find("Voice volume") != std::string::npos, c.voice);
            EXPECT_EQ(screen.find("Show text with voices") != std::string::npos, c.voice);
            EXPECT_EQ(GD_TopWindow()->anchor_y, 5);
        });
    }
}

} // namespace
