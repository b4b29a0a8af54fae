// A fixture with a directory of its own under the system's temporary
// directory, removed with all in it after the test. It takes no POSIX call,
// so that the tests of the Windows layers use it under Wine too.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

class TempRootTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("quillane-test-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
};
