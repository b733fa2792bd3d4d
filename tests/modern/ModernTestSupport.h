// Shared helpers of the modern-backup tests: the location of the real device
// files, and the common test helpers under their suite names.
#ifndef TESTS_MODERN_SUPPORT_H
#define TESTS_MODERN_SUPPORT_H

#include "TestFiles.h"

#include <filesystem>
#include <string>

namespace modern_test {

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// The folder of one set of real device files ("" when they are not here).
inline std::string RealData(const std::string &name)
{
    const std::string path = std::string(RESTAVIO_REALDATA_DIR) + "/" + name + "/";
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? path : std::string();
}

}  // namespace modern_test

// Skips the test when the real device files are not on this machine.
#define REQUIRE_REALDATA(var, name)                                                                                    \
    const std::string var = modern_test::RealData(name);                                                               \
    if (var.empty())                                                                                                   \
    GTEST_SKIP() << "real device files '" << name << "' not found under " RESTAVIO_REALDATA_DIR

#endif
