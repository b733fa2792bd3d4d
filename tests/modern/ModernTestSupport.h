// Shared helpers of the modern-backup tests: a private temporary folder and
// the location of the real device files.
#ifndef TESTS_MODERN_SUPPORT_H
#define TESTS_MODERN_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace modern_test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvib-modern-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Ends in "/".
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder of one set of real device files ("" when they are not here).
inline std::string RealData(const std::string &name)
{
    const std::string path = std::string(RESTAVIO_REALDATA_DIR) + "/" + name + "/";
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? path : std::string();
}

}  // namespace modern_test

// Skips the test when the real device files are not on this machine.
#define REQUIRE_REALDATA(var, name)                                                         \
    const std::string var = modern_test::RealData(name);                                   \
    if (var.empty())                                                                        \
    GTEST_SKIP() << "real device files '" << name << "' not found under " RESTAVIO_REALDATA_DIR

#endif
