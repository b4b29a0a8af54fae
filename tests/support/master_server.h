// The master server the query engine asks, as the network tests set it.
#pragma once

#include <memory>
#include <string>

#include "support/test_support.h"

namespace test_support {

// Points the query engine at a master server (QUILLANE_MASTER_SERVER) until
// the next call, or until ClearMasterServer puts the variable back as it
// was.
inline std::unique_ptr<ScopedEnv> &MasterServerSetting() {
    static std::unique_ptr<ScopedEnv> setting;
    return setting;
}
inline void ClearMasterServer() {
    MasterServerSetting().reset();
}
inline void SetMasterServer(const std::string &text) {
    ClearMasterServer();
    MasterServerSetting() = std::make_unique<ScopedEnv>("QUILLANE_MASTER_SERVER", text.c_str());
}

} // namespace test_support
