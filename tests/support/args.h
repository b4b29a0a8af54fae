// Stands in for the command line: sets the argument vector the program
// reads (arg_count, arg_list) to given texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/m_argv.h"

namespace test_support {

// Sets the argument vector to these arguments, ended by a null pointer,
// for as long as the object lives.
struct Args {
    explicit Args(std::vector<std::string> values) : storage(std::move(values)) {
        for (std::string &s : storage) {
            pointers.push_back(s.data());
        }
        pointers.push_back(nullptr);
        arg_count = static_cast<int>(storage.size());
        arg_list = pointers.data();
    }
    std::vector<std::string> storage;
    std::vector<char *> pointers;
};

// Sets the argument vector to a copy of these arguments, kept until the
// next call (for a child that sets a game up, or a test's own process).
inline void SetArgs(const std::vector<std::string> &values) {
    static std::unique_ptr<Args> current;
    current = std::make_unique<Args>(values);
}

} // namespace test_support
