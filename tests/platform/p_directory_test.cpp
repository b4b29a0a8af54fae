// Directory listings, whatever the names' letters.
#include "platform/p_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;

class DirectoryList : public TempRootTest {
  protected:
    // In C++20 `u8string()` yields `char8_t` text, so the bytes are copied one by one into the
    // plain string that `P_ListDirectory` takes.
    std::string Utf8(const fs::path &path) const {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
};

TEST_F(DirectoryList, ListsEveryNameInUtf8) {
    const std::string cyrillic = "\xd0\x92\xd0\xb0\xd1\x81\xd1\x8f.wad";
    for (const std::string &name : {std::string("VORL.WAD"), cyrillic}) {
        // Going through `std::u8string` makes the path read the bytes as UTF-8; a plain
        // `std::string` would be read in the platform's narrow encoding.
        std::ofstream(root_ / fs::path(std::u8string(name.begin(), name.end()))) << "data";
    }
    fs::create_directories(root_ / "sarvane");
    std::vector<std::string> names;
    ASSERT_EQ(P_ListDirectory(Utf8(root_), &names), DirectoryListing::read);
    std::sort(names.begin(), names.end());
    // Sorting compares bytes as unsigned: '.' (0x2e), 'V' (0x56), 's' (0x73), then 0xd0. The
    // listing includes the "." and ".." entries.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "VORL.WAD", "sarvane", cyrillic}));
}

TEST_F(DirectoryList, WhatIsNoDirectoryIsMissing) {
    std::ofstream(root_ / "vorl.wad") << "data";
    // An absent name, an absent parent and a regular file must all give the same result.
    for (const fs::path &path :
         {root_ / "nowhere", root_ / "nowhere" / "below", root_ / "vorl.wad"}) {
        std::vector<std::string> names;
        EXPECT_EQ(P_ListDirectory(Utf8(path), &names), DirectoryListing::missing) << path;
        EXPECT_TRUE(names.empty());
    }
}

} // namespace
