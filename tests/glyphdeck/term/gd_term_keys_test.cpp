// The terminal's input decoder on its own, fed bytes no terminal would send.
#include "glyphdeck/term/gd_term_keys.h"

#include "glyphdeck/gd_keys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Whatever arrives, every byte is taken sooner or later and no input is
// read from outside the bytes fed: each call takes at least one byte once
// the escape wait has passed.
TEST(TerminalDecoder, ArbitraryBytesAreAllTakenAndNothingHangs) {
    TermDecoder decoder;
    decoder.SetSequences({{"\x1bOA", KEY_UP, 0}, {"\x1b[[A", KEY_F1, 0}, {"\x7f", KEY_BKSP, 0}});
    std::mt19937 random(22);
    // Bytes that start or continue sequences, often.
    const std::string alphabet = "\x1b[O<;M~m0123456789AZ\xc3\xa9\xe2\x82\xac\xff\x80 a\x7f";
    uint64_t now = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string chunk;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            chunk += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % alphabet.size()];
        }
        decoder.Feed(chunk.data(), chunk.size(), now);
        TermInput in;
        int taken = 0;
        while (decoder.Next(&in, now) && taken < 1000) {
            ++taken;
            if (in.kind == TermInput::Kind::Mouse && in.code != 0) {
                EXPECT_GE(in.code, GD_MOUSE_FIRST);
                EXPECT_LE(in.code, GD_MOUSE_LAST);
            }
        }
        ASSERT_LT(taken, 1000);
        now += random() % 3 == 0 ? 100 : 1;
    }
    now += 1000;
    TermInput in;
    for (int i = 0; i < 100000 && decoder.Next(&in, now); ++i) {
    }
    EXPECT_FALSE(decoder.Incomplete());
}

} // namespace
