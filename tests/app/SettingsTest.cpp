// Paths, the language file, the option file and size texts.
#include "DomainOption.h"
#include "Paths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <wx/intl.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the documents folder (XDG user dirs) into a private folder.
class UserFolders {
public:
    // Both variables are overridden in the initialiser list, so they already point into the
    // temporary folder when the body runs. A test has to create this object before its first call
    // that looks up a settings path, or that call would see the real user's folders.
    UserFolders() : home_("HOME", tmp_.dir().c_str()), config_("XDG_CONFIG_HOME", (tmp_ / ".config").c_str())
    {
        std::filesystem::create_directories(tmp_ / ".config");
        std::filesystem::create_directories(tmp_ / "Docs");
        // $HOME stays unexpanded in the file; with HOME overridden it comes out as the Docs folder
        // made above.
        WriteBytes(tmp_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    }
    std::string Documents() const { return tmp_ / "Docs"; }
    std::string Settings() const { return tmp_ / ".config/restavio"; }
    // The constructor does not create this folder, so a test that wants settings carried over has
    // to make and fill it before the first read.
    std::string OldSettings() const { return Documents() + "/Kelvarin files/Restavio"; }
    std::string LanguageFile() const { return Settings() + "/language.txt"; }
    std::string Home() const { return tmp_.dir(); }

private:
    // Must stay the first member: members are initialised in declaration order, and both overrides
    // below take their paths from it.
    TempFolder tmp_;
    ScopedEnv home_;
    ScopedEnv config_;
};

}  // namespace

// The unit follows from the byte count before rounding. 1048575 is still below 1024 * 1024, so it
// is divided by 1024 to 1023.999 and printed with one decimal as "1024.0 KB". UINT64_MAX divided
// by 2^30 rounds to 2^34, which is 17179869184.
TEST(SizeText, UsesUnitsOf1024WithOneDecimal)
{
    const struct {
        uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},  // below the MB threshold; the fraction rounds up
        {1048576, "1.0 MB"},
        {5ull << 30, "5.0 GB"},
        {2048ull << 30, "2048.0 GB"},  // no unit above GB
        {UINT64_MAX, "17179869184.0 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(ProgramFolder, IsTheParentOfTheExecutablesFolder)
{
    const wxString exe = GetExecutableFolder();
    EXPECT_FALSE(exe.EndsWith("/"));
    // Joining the program folder and the last path component gives back the executable's folder
    // only if the two are exactly one level apart: /opt/x/bin has to give /opt/x. The check above
    // matters here, since a trailing slash would leave AfterLast with an empty string.
    EXPECT_EQ(GetProgramFolder() + "/" + exe.AfterLast('/'), exe);
    EXPECT_EQ(GetOptionFilePath(), GetProgramFolder() + "/option.cfg");
    EXPECT_EQ(GetTemplatePath(), GetProgramFolder() + "/template.html");
}

// Regression: a folder cut from argv[0] is wrong when the program is started
// by a relative path or through a symbolic link; the real path is what counts.
TEST(ProgramFolder, IsFoundThroughARelativeSymbolicLink)
{
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "elsewhere");
    // The real path of the running test program, which becomes the link's target, so the child
    // runs the same binary under another name.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::filesystem::create_symlink(self, tmp / "elsewhere/link");

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The child starts this same program again through the link and sends its output into the
    // pipe. The parent then compares that text with its own idea of the program folder.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        // The relative path given to execl below resolves only from inside the temporary folder.
        if (chdir(tmp.dir().c_str()) != 0)
            _exit(2);
        // Has to make the restarted program print its program folder and a newline and exit with
        // 0, since that is what the parent checks for.
        setenv("RESTAVIO_TEST_PRINT_PROGRAM_FOLDER", "1", 1);
        execl("elsewhere/link", "elsewhere/link", (char *)nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the different codes 2 and 3 tell a failed chdir from a failed
        // start.
        _exit(3);
    }
    // Without this the parent would itself hold a write end open, and the read loop would wait
    // forever for the end of the data.
    close(out[1]);
    std::string printed;
    char buf[512];
    ssize_t n;
    // The pipe is emptied before waitpid, so a child that writes more than the pipe holds cannot
    // block while the parent waits for it to end.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        printed.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(printed, std::string(GetProgramFolder().utf8_str()) + "\n");
}

// Reading has a side effect: when no file exists, the default is written as decimal text and also
// returned. 175 is the number of kEnglishLanguage.
TEST(LanguageSetting, MissingFileIsCreatedWithEnglish)
{
    UserFolders folders;
    EXPECT_EQ(ReadLanguageSetting(), kEnglishLanguage);
    EXPECT_EQ(ReadBytes(folders.LanguageFile()), "175");
    EXPECT_EQ(GetLanguageSettingPath(), wxString::FromUTF8(folders.LanguageFile().c_str()));

    // Deleting the file makes the next read recreate it.
    WriteLanguageSetting(wxLANGUAGE_GERMAN);
    EXPECT_EQ(ReadLanguageSetting(), wxLANGUAGE_GERMAN);
    std::filesystem::remove(folders.LanguageFile());
    EXPECT_EQ(ReadLanguageSetting(), kEnglishLanguage);
    EXPECT_TRUE(Exists(folders.LanguageFile()));
}

TEST(LanguageSetting, ReadsTheFirstEightBytesAsANumber)
{
    UserFolders folders;
    // The return value is not needed; without this call WriteBytes below would have no settings
    // folder to write into.
    ReadLanguageSetting();  // creates the folders
    const struct {
        // A std::string with its own length, because one case holds a zero byte with two more
        // digits behind it; a C string would lose them and the case would prove nothing.
        std::string bytes;
        int language;
    } cases[] = {
        {"373", wxLANGUAGE_GERMAN},
        {" 301", wxLANGUAGE_FRENCH},     // leading blank skipped
        {"428\n", wxLANGUAGE_JAPANESE},  // digits up to the first other character
        {std::string("130\0"
                     "99",
                     6),
         wxLANGUAGE_CHINESE_SIMPLIFIED},  // stops at a zero byte
        {"abc", 0},                       // no digits: the toolkit's default language
        {"", 0},
        {"00000423999", wxLANGUAGE_ITALIAN},  // only eight bytes are read: 00000423
        {"175", kEnglishLanguage},
        {"999999", kEnglishLanguage},  // unknown to the toolkit: English
        {"1", kEnglishLanguage},       // "unknown language" is not a language
    };
    // Two kinds of fallback are kept apart. Text without digits reads as 0, which is passed on as
    // the toolkit's default language, while a number that names no language becomes English.
    for (const auto &c : cases) {
        WriteBytes(folders.LanguageFile(), c.bytes);
        EXPECT_EQ(ReadLanguageSetting(), c.language) << "file holds \"" << c.bytes << "\"";
    }
}

TEST(LanguageSetting, WritesDecimalDigitsOnly)
{
    UserFolders folders;
    WriteLanguageSetting(137);
    EXPECT_EQ(ReadBytes(folders.LanguageFile()), "137");
    // If the old content were not cut off, writing 5 over 137 would leave 537 in the file.
    WriteLanguageSetting(5);  // truncates the longer number
    EXPECT_EQ(ReadBytes(folders.LanguageFile()), "5");
}

TEST(WindowPlacement, IsKeptBesideTheLanguageAndAnythingElseReadsAsNone)
{
    UserFolders folders;
    WindowPlacement read;
    EXPECT_FALSE(ReadWindowPlacement(read)) << "no file yet";
    WindowPlacement written;
    // A negative position is valid and has to survive the round trip, unlike a zero or negative
    // size.
    written.x = -20;  // left of the first display's edge, on a second one
    written.y = 40;
    written.width = 1400;
    written.height = 1000;
    written.maximized = true;
    WriteWindowPlacement(written);
    EXPECT_TRUE(Exists(folders.Settings() + "/window.txt"));
    ASSERT_TRUE(ReadWindowPlacement(read));
    EXPECT_EQ(std::tie(read.x, read.y, read.width, read.height, read.maximized),
              std::tie(written.x, written.y, written.width, written.height, written.maximized));
    // Each text breaks a different rule: nothing at all, three numbers instead of five, a width of
    // zero, a negative height, a maximized flag that is neither 0 nor 1, and words in place of
    // numbers.
    for (const char *bytes : {"", "10 20 900", "10 20 0 640 0", "10 20 900 -640 0", "10 20 900 640 2", "a b c d e"}) {
        WriteBytes(folders.Settings() + "/window.txt", bytes);
        EXPECT_FALSE(ReadWindowPlacement(read)) << "file holds \"" << bytes << "\"";
    }
}

TEST(UserDataFolder, FollowsXdgConfigHomeOnlyWhenItIsAbsolute)
{
    UserFolders folders;
    const std::string elsewhere = folders.Home() + "/elsewhere/deeper";
    const struct {
        const char *value;  // nullptr: unset
        std::string folder;
    } cases[] = {
        {nullptr, folders.Home() + "/.config/restavio"},
        {"", folders.Home() + "/.config/restavio"},
        {"relative/config", folders.Home() + "/.config/restavio"},
        {elsewhere.c_str(), elsewhere + "/restavio"},
    };
    for (const auto &c : cases) {
        // Lasts for one pass of the loop and covers the value set by UserFolders. HOME still
        // points into the temporary folder, so the fallback stays there too.
        ScopedEnv config("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(GetUserDataFolder(), wxString::FromUTF8(c.folder.c_str())) << (c.value ? c.value : "unset");
        EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
    }
    // Made private to the user, missing levels included.
    EXPECT_EQ(std::filesystem::status(folders.Home() + "/elsewhere").permissions(), std::filesystem::perms::owner_all);
}

TEST(UserDataFolder, NothingIsCreatedInTheDocumentsFolder)
{
    UserFolders folders;
    ReadLanguageSetting();
    WriteLanguageSetting(wxLANGUAGE_GERMAN);
    EXPECT_EQ(GetDocumentsFolder(), wxString::FromUTF8(folders.Documents().c_str()));
    EXPECT_TRUE(std::filesystem::is_empty(folders.Documents()));
    EXPECT_EQ(ReadBytes(folders.LanguageFile()), std::to_string(wxLANGUAGE_GERMAN));
}

TEST(UserDataFolder, FirstStartCarriesTheOldSettingsOver)
{
    UserFolders folders;
    std::filesystem::create_directories(folders.OldSettings() + "/a folder");
    WriteBytes(folders.OldSettings() + "/language.txt", "373");
    WriteBytes(folders.OldSettings() + "/backup-folders.txt", "/media/one\n/media/two\n");
    // The target is a readable file, so code that followed the link would produce a plain copy of
    // it in the new folder.
    std::filesystem::create_symlink("/etc/passwd", folders.OldSettings() + "/linked.txt");

    // The first read does the carrying over: it finds no new folder, brings the old files across
    // and then reads German, 373, from the copy.
    EXPECT_EQ(ReadLanguageSetting(), wxLANGUAGE_GERMAN);
    EXPECT_EQ(ReadBytes(folders.Settings() + "/backup-folders.txt"), "/media/one\n/media/two\n");
    // Only plain files come over, and nothing is left beside the new folder.
    EXPECT_FALSE(std::filesystem::exists(folders.Settings() + "/a folder"));
    EXPECT_FALSE(std::filesystem::is_symlink(folders.Settings() + "/linked.txt"));
    // Both checks are needed: exists() follows a link, so it would miss a dangling one, while
    // is_symlink() would miss a copied target.
    EXPECT_FALSE(std::filesystem::exists(folders.Settings() + "/linked.txt"));
    // Counts the names that start with "restavio", so a half-made folder with a suffix would raise
    // the count to two.
    size_t beside = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folders.Home() + "/.config"))
        beside += entry.path().filename().string().rfind("restavio", 0) == 0;
    EXPECT_EQ(beside, 1u);

    // The old folder is left as it was, and once the new one exists the old
    // one is read no more.
    WriteLanguageSetting(wxLANGUAGE_FRENCH);
    EXPECT_EQ(ReadBytes(folders.OldSettings() + "/language.txt"), "373");
    // Changes the old file to a third language. The result below stays French, so the old folder
    // is not consulted a second time.
    WriteBytes(folders.OldSettings() + "/language.txt", "428");
    EXPECT_EQ(ReadLanguageSetting(), wxLANGUAGE_FRENCH);
}

TEST(UserDataFolder, ExistingNewFolderIsNotFilledFromTheOldOne)
{
    UserFolders folders;
    std::filesystem::create_directories(folders.OldSettings());
    WriteBytes(folders.OldSettings() + "/backup-folders.txt", "/media/old\n");
    // The mere existence of the new folder, even empty, stops the carry-over.
    std::filesystem::create_directories(folders.Settings());
    EXPECT_EQ(ReadLanguageSetting(), kEnglishLanguage);
    EXPECT_FALSE(std::filesystem::exists(folders.Settings() + "/backup-folders.txt"));
}

namespace {

struct OptionCase {
    const char *name;
    std::string xml;
    bool result;
    std::vector<std::string> entries;  // help, 2, support, 4, update, download, 7
};

// Lists the fields in the order of the XML children, so a case can compare by position and a
// shifted entry shows up.
std::vector<std::string> Entries(const DomainOption &o)
{
    return {std::string(o.helpPage.utf8_str()),      std::string(o.unused2.utf8_str()),
            std::string(o.supportPage.utf8_str()),   std::string(o.unused4.utf8_str()),
            std::string(o.updateAddress.utf8_str()), std::string(o.downloadPage.utf8_str()),
            std::string(o.unused7.utf8_str())};
}

}  // namespace

TEST(DomainOption, ReadsSevenEntriesOfTheRootsFirstChild)
{
    const std::string seven =
        "<a><b>h</b><c>2</c><d>s</d><e>4</e><f>https://x.example/u</f><g>p</g><h>7</h><i>ignored</i></a>";
    // Entries are taken by position, not by tag name, and the fifth gets "-update.xml" appended. A
    // comment takes up a position, so "4" moves to fifth place and becomes "4-update.xml". An
    // empty fifth entry still gets the suffix, a missing one stays empty. With fewer than seven
    // entries loading fails, but those found are kept.
    const OptionCase cases[] = {
        {"typical",
         "<?xml version=\"1.0\"?>\n<o>\n  " + seven + "\n</o>\n",
         true,
         {"h", "2", "s", "4", "https://x.example/u-update.xml", "p", "7"}},
        {"cdata entry",
         "<o><a><b><![CDATA[c&d]]></b><c/><d/><e/><f/><g/><h/></a></o>",
         true,
         {"c&d", "", "", "", "-update.xml", "", ""}},
        {"comment counts as an entry",
         "<o><a><!-- note --><b>h</b><c>2</c><d>s</d><e>4</e><f>u</f><g>p</g></a></o>",
         true,
         {"", "h", "2", "s", "4-update.xml", "u", "p"}},
        {"five entries",
         "<o><a><b>h</b><c>2</c><d>s</d><e>4</e><f>u</f></a></o>",
         false,
         {"h", "2", "s", "4", "u-update.xml", "", ""}},
        {"no container",
         "<o><b>h</b><c>2</c><d>s</d><e>4</e><f>u</f><g>p</g><h>7</h></o>",
         false,
         {"", "", "", "", "", "", ""}},
        {"empty root", "<o/>", false, {"", "", "", "", "", "", ""}},
        {"not XML", "help=https://x.example\n", false, {"", "", "", "", "", "", ""}},
    };
    for (const OptionCase &c : cases) {
        TempFolder tmp;
        WriteBytes(tmp / "option.cfg", c.xml);
        DomainOption options(wxString::FromUTF8((tmp / "option.cfg").c_str()));
        EXPECT_EQ(options.LoadOptions(), c.result) << c.name;
        EXPECT_EQ(Entries(options), c.entries) << c.name;
    }
}

TEST(DomainOption, MissingFileLeavesEverythingEmpty)
{
    TempFolder tmp;
    DomainOption options(wxString::FromUTF8((tmp / "absent.cfg").c_str()));
    EXPECT_FALSE(options.LoadOptions());
    // No suffix is added when nothing was loaded, so callers can test the address for emptiness.
    EXPECT_TRUE(options.updateAddress.empty());
    EXPECT_EQ(options.optionPath, wxString::FromUTF8((tmp / "absent.cfg").c_str()));
}

TEST(DomainOption, InstalledFileHasAllSevenAddresses)
{
    DomainOption options(RESTAVIO_PAGES_DIR "/option.cfg");
    ASSERT_TRUE(options.LoadOptions());
    for (const wxString &address : {options.helpPage, options.supportPage, options.downloadPage})
        EXPECT_TRUE(address.StartsWith("https://www.kelvarin.example/")) << address;
    // Checked apart from the loop because this address also carries the suffix added on loading.
    EXPECT_TRUE(options.updateAddress.StartsWith("https://www.kelvarin.example/"));
    EXPECT_TRUE(options.updateAddress.EndsWith("-update.xml"));
}
