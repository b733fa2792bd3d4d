// A private temporary folder per test, removed with everything inside.
#ifndef TESTS_BACKUP_TEMP_FOLDER_H
#define TESTS_BACKUP_TEMP_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Ties a fresh directory's lifetime to an object and adds helpers that write and read whole files
// as raw bytes.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X's in place, so the pattern must be writable and end with
        // them.
        std::string pattern = (std::filesystem::temp_directory_path() / "zvib-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        path_ += "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // Without owner access to the folder, remove_all could not list or unlink its contents;
        // subfolders keep their modes.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder while the original still uses it.
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Ends in "/".
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string &path, const std::string &bytes)
{
    // Replaces existing content; the parent folder must already exist.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif
