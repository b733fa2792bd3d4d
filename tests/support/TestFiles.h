// Test helpers every suite needs: a private temporary folder removed with
// everything inside, an environment variable set for one scope, a private
// home folder, and whole-file reads and writes.
#ifndef TESTS_SUPPORT_TEST_FILES_H
#define TESTS_SUPPORT_TEST_FILES_H

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace testsupport {

class TempFolder {
public:
    // `tag` goes into the folder's name, so a leftover shows which suite made it.
    explicit TempFolder(const std::string &tag = "test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / ("zvib-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
            path_ = pattern + "/";
        }
    }
    ~TempFolder()
    {
        if (dir_.empty())
            return;
        // A test may have made the folder unwritable; removal needs it back.
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Ends in "/" ("" when the folder could not be made).
    const std::string &path() const { return path_; }
    // No trailing slash.
    const std::string &dir() const { return dir_; }
    std::string operator/(const std::string &name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
    std::string path_;
};

// Sets an environment variable for one scope and puts the old value back.
// Time-zone rules are reread both ways, as TZ is one of the variables.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        tzset();
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    std::optional<std::string> old_;
};

// The user's own folders for one test process: a test that stores a setting
// (the language, the export formats, the window's place) must neither change
// the settings of the person running the suite nor read them.
class PrivateHome {
public:
    PrivateHome()
        : folder_("home"), config_(folder_ / ".config"), home_("HOME", folder_.dir().c_str()),
          xdgConfig_("XDG_CONFIG_HOME", config_.c_str())
    {
    }

private:
    TempFolder folder_;
    std::string config_;
    ScopedEnv home_;
    ScopedEnv xdgConfig_;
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

}  // namespace testsupport

#endif
