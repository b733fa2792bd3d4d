// Shared by the fuzz targets: readers that take a file get the input
// written to a scratch folder of the process first.
#ifndef TESTS_FUZZ_FUZZ_SUPPORT_H
#define TESTS_FUZZ_FUZZ_SUPPORT_H

#include "TestFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

// The library checks a list's nesting before libplist parses it, so these
// caps only keep each run quick.
constexpr size_t kPlistInputCap = 256 * 1024;
constexpr size_t kDatabaseInputCap = 64 * 1024;

// The folder lives as long as the process, ends in "/", and is removed at exit.
inline const std::string &ScratchFolder()
{
    static testsupport::TempFolder folder("fuzz");
    if (folder.path().empty())
        std::abort();  // a fuzz run without its scratch folder would test nothing
    return folder.path();
}

// Writes the input to ScratchFolder() + name and gives back the full path.
inline std::string WriteScratch(const std::string &name, const uint8_t *data, size_t size)
{
    const std::string path = ScratchFolder() + name;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        std::abort();
    return path;
}

}  // namespace fuzzsupport

#endif
