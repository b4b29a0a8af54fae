// The data-file search's places on Windows: after the current directory and
// the variables, the install records of the classic editions, the
// anthology's folders and the store client's, as the registry's 32-bit view
// holds them, then the classic folders at the drive's root.
#include "app/d_iwad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "common/d_mode.h"
#include "platform/p_charset.h"
#include "support/test_support.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempDir;

// Runs the system's own registry tool in the 32-bit view, where the
// editions' installers write their records; its exit status.
int Reg(const std::string &arguments) {
    return _wsystem(P_Utf8ToWide("reg " + arguments + " /reg:32 >NUL 2>NUL").c_str());
}

const char uninstall_key[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvane Classic Edition";
const char anthology_key[] = "Software\\Quillane\\Anthology\\Tamsk";
const char store_key[] = "Software\\Quillane\\Store Client";

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

std::string Found(const char *name) {
    std::unique_ptr<char, FreeDeleter> found(D_FindDataFile(name));
    return found ? found.get() : "<not found>";
}

std::vector<std::string> Installed(int mask) {
    std::vector<std::string> names;
    const DataFileInfo **list = D_FindInstalledDataFiles(mask);
    for (const DataFileInfo **row = list; *row != nullptr; ++row) {
        names.push_back((*row)->name);
    }
    free(list);
    return names;
}

// A temporary tree for the install folders, no search variables, and the
// records this test plants removed before and after it. The records are
// the machine's, and the tests run side by side: one test at a time holds
// them, under a mutex of the session.
class DataFileSearchOnWindows : public testing::Test {
  protected:
    void SetUp() override {
        records_lock_ = CreateMutexW(nullptr, FALSE, L"Local\\quillane-test-install-records");
        ASSERT_NE(records_lock_, nullptr);
        const DWORD taken = WaitForSingleObject(records_lock_, INFINITE);
        ASSERT_TRUE(taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED);
        RemoveRecords();
        D_ResetSearchPathForTests();
    }
    void TearDown() override {
        RemoveRecords();
        D_ResetSearchPathForTests();
        if (records_lock_ != nullptr) {
            ReleaseMutex(records_lock_);
            CloseHandle(records_lock_);
        }
    }
    static void RemoveRecords() {
        for (const char *key : {uninstall_key, anthology_key, store_key}) {
            Reg(std::string("delete \"HKLM\\") + key + "\" /f");
        }
    }
    static void Plant(const char *key, const char *name, const std::string &data) {
        ASSERT_EQ(Reg(std::string("add \"HKLM\\") + key + "\" /v \"" + name + "\" /t REG_SZ /d \"" +
                      data + "\" /f"),
                  0)
            << key;
    }
    // A folder of the tree, made on first use.
    std::string Dir(const std::string &name) const {
        const std::string path = tree_.path() + "\\" + name;
        std::filesystem::create_directories(P_Utf8ToWide(path));
        return path;
    }

    HANDLE records_lock_ = nullptr;
    TempDir tree_;
    ScopedEnv no_dir_{"VORLWADDIR", nullptr};
    ScopedEnv no_path_{"VORLWADPATH", nullptr};
};

TEST_F(DataFileSearchOnWindows, TheRegistrysPlacesComeAfterTheVariablesAndBeforeTheRoots) {
    ScopedEnv waddir("VORLWADDIR", Dir("waddir").c_str());
    Plant(uninstall_key, "UninstallString",
          "C:\\Program Files\\Classic\\uninstl.exe /S " + Dir("classic"));
    Plant(anthology_key, "InstallPath", Dir("anthology"));
    Plant(store_key, "InstallPath", Dir("store"));
    D_BuildSearchPath();

    std::vector<std::string> expected = {".", Dir("waddir"), Dir("classic")};
    for (const char *sub : {".", "vorl", "vorl2", "finalvorl", "sarvane", "tamsk"}) {
        expected.push_back(Dir("anthology") + "\\" + sub);
    }
    for (const char *folder :
         {"vorl", "vorl2", "morvessa", "oxa", "bimm", "sarvane", "tamsk", "orvene"}) {
        expected.push_back(Dir("store") + "\\games\\" + folder);
    }
    for (const char *root : {"vorl2", "morvessa", "oxa", "vorl_se", "vorl", "vorls", "vorlsw",
                             "sarvane", "sarvn_se", "tamsk", "tamskdk", "orvene"}) {
        expected.push_back(std::string("\\") + root);
    }
    EXPECT_EQ(D_SearchPath(), expected);
}

// A data file in an installed edition's folder is found there, the
// anthology's before the store client's, and listed among the installed.
TEST_F(DataFileSearchOnWindows, AFileOfAnInstalledEditionIsFoundInTheEarliestPlace) {
    Plant(anthology_key, "InstallPath", Dir("anthology"));
    Plant(store_key, "InstallPath", Dir("store"));
    const std::string in_store = Dir("store\\games\\tamsk") + "\\tamsk.wad";
    test_support::WriteFile(in_store, "IWAD");
    EXPECT_EQ(Found("tamsk.wad"), in_store);
    EXPECT_EQ(Installed(TAMSK_FAMILY_MASK), std::vector<std::string>{"tamsk.wad"});

    D_ResetSearchPathForTests();
    const std::string in_anthology = Dir("anthology\\tamsk") + "\\tamsk.wad";
    test_support::WriteFile(in_anthology, "IWAD");
    EXPECT_EQ(Found("tamsk.wad"), in_anthology);
    EXPECT_EQ(Installed(TAMSK_FAMILY_MASK), std::vector<std::string>{"tamsk.wad"});
    EXPECT_EQ(Installed(SARVANE_FAMILY_MASK), std::vector<std::string>{});
}

} // namespace
