// Install records read from the system's registry.
#include "platform/p_registry.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#ifdef _WIN32
#include "platform/p_charset.h"
#endif

namespace {

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

std::string Read(const char *key, const char *value) {
    std::unique_ptr<char, FreeDeleter> text(
        P_ReadRegistryText(RegistryRoot::local_machine, key, value));
    return text ? text.get() : "<null>";
}

#ifdef _WIN32

// Runs the system's own registry tool, as an installer's records would be
// made; its exit status.
int Reg(const std::string &arguments) {
    return _wsystem(P_Utf8ToWide("reg " + arguments + " >NUL 2>NUL").c_str());
}

// Each test plants its values under a key of its own, since the tests run
// side by side in one prefix.
class Registry : public testing::Test {
  protected:
    void SetUp() override {
        key_ = std::string("Software\\Quillane\\Registry Test\\") +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        TearDown();
    }
    void TearDown() override {
        for (const char *view : {"/reg:32", "/reg:64"}) {
            Reg("delete \"HKLM\\" + key_ + "\" /f " + view);
        }
    }
    void Plant(const char *name, const char *type, const std::string &data, const char *view) {
        ASSERT_EQ(Reg("add \"HKLM\\" + key_ + "\" /v \"" + name + "\" /t " + type + " /d \"" +
                      data + "\" /f " + view),
                  0)
            << name;
    }
    std::string Read(const char *value) const { return ::Read(key_.c_str(), value); }

    std::string key_;
};

TEST_F(Registry, ReadsTextValuesOfThe32BitView) {
    Plant("InstallPath", "REG_SZ", "C:\\Games\\Vorl", "/reg:32");
    Plant("Accented", "REG_SZ", "C:\\Spiele\\V\xc3\xb6rl \xd0\x98\xd0\xb3\xd1\x80\xd0\xb0",
          "/reg:32");
    Plant("Empty", "REG_SZ", "", "/reg:32");
    Plant("Number", "REG_DWORD", "7", "/reg:32");
    Plant("Expandable", "REG_EXPAND_SZ", "%SystemRoot%\\vorl", "/reg:32");
    struct Case {
        const char *value, *expected;
    } cases[] = {
        {"InstallPath", "C:\\Games\\Vorl"},
        // Text beyond the ANSI code page arrives as UTF-8.
        {"Accented", "C:\\Spiele\\V\xc3\xb6rl \xd0\x98\xd0\xb3\xd1\x80\xd0\xb0"},
        {"Empty", ""},
        // Only plain text values count.
        {"Number", "<null>"},
        {"Expandable", "<null>"},
        {"Missing", "<null>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Read(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(::Read("Software\\Quillane\\No Such Key", "InstallPath"), "<null>");
}

// What a 64-bit installer wrote to the other view is no install record of
// these 32-bit games.
TEST_F(Registry, The64BitViewIsNotRead) {
    Plant("InstallPath", "REG_SZ", "C:\\Games\\Native", "/reg:64");
    EXPECT_EQ(Read("InstallPath"), "<null>");
    Plant("InstallPath", "REG_SZ", "C:\\Games\\Vorl", "/reg:32");
    EXPECT_EQ(Read("InstallPath"), "C:\\Games\\Vorl");
}

#else

TEST(Registry, LinuxHasNoRegistry) {
    EXPECT_EQ(Read("Software\\Quillane\\Store Client", "InstallPath"), "<null>");
}

#endif

} // namespace
