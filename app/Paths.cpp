// Paths, product constants, the language setting and size texts.
#include "Paths.h"

#include "ZVTool.h"

#include <wx/intl.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The data folder of an installed tree, relative to its prefix; the build
// passes the one it installs to.
#ifndef RESTAVIO_INSTALL_DATA_DIR
#define RESTAVIO_INSTALL_DATA_DIR "share/restavio"
#endif

namespace {

// Stored with '+' for blanks so that the name survives tools that split at blanks.
const char kProductNameStored[] = "Restavio";

wxString CutAtLastSlash(const wxString &path)
{
    int slash = path.Find('/', true);
    return slash == wxNOT_FOUND ? wxString() : path.Left(slash);
}

bool IsFolder(const wxString &path)
{
    struct stat info;
    return ::stat(path.utf8_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every missing level, private to the user (mode 0700, as XDG folders are
// made); already there or not permitted, the callers go on.
void MakeFolders(const wxString &path)
{
    const std::string folder(path.utf8_str());
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
}

// The settings files of the old folder go into a fresh private folder
// beside the new one, which is then renamed into place: an interrupted copy
// leaves no half-filled settings folder, and a second process starting at
// the same moment just finds the folder made. The old folder stays as it is.
void CarryOverOldSettings(const wxString &oldFolder, const wxString &folder)
{
    namespace fs = std::filesystem;
    const std::string target(folder.utf8_str());
    std::error_code error;
    if (!fs::is_directory(std::string(oldFolder.utf8_str()), error)) {
        ::mkdir(target.c_str(), 0700);
        return;
    }
    std::string fresh = target + ".new-XXXXXX";
    if (!::mkdtemp(&fresh[0])) {
        ::mkdir(target.c_str(), 0700);
        return;
    }
    for (fs::directory_iterator it(std::string(oldFolder.utf8_str()), error), end; !error && it != end;
         it.increment(error)) {
        // Only plain files are settings; anything else is not ours to copy.
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::copy_file(it->path(), fs::path(fresh) / it->path().filename(), ignored);
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        fs::remove_all(fresh, error);
        ::mkdir(target.c_str(), 0700);
    }
}

}  // namespace

wxString GetCompanyName()
{
    return "Kelvarin";
}

wxString GetProductName()
{
    wxString name = wxString::FromUTF8(kProductNameStored);
    name.Replace("+", " ");
    return name;
}

wxString GetProductVersion()
{
    return "2.1.35";
}

wxString GetExecutableFolder()
{
    // The kernel's link names the real file even when the program was started
    // by a relative path or through a symbolic link; argv[0] does neither.
    std::string exe(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", &exe[0], exe.size() - 1);
    wxString path;
    if (n > 0) {
        exe.resize(size_t(n));
        path = wxString::FromUTF8(exe.c_str());
    } else {
        path = wxStandardPaths::Get().GetExecutablePath();
    }
    path.Replace("\\", "/");
    return CutAtLastSlash(path);
}

wxString GetProgramFolder()
{
    const wxString prefix = CutAtLastSlash(GetExecutableFolder());
    // A staged or unpacked program folder keeps its data beside bin/; an
    // installed tree keeps it in its own folder under <prefix>/share.
    if (IsFolder(prefix + "/Themes"))
        return prefix;
    const wxString installed = prefix + "/" + RESTAVIO_INSTALL_DATA_DIR;
    if (IsFolder(installed + "/Themes"))
        return installed;
    return prefix;
}

wxString GetOptionFilePath()
{
    return GetProgramFolder() + "/option.cfg";
}

wxString GetTemplatePath()
{
    return GetProgramFolder() + "/" + "template.html";
}

wxString GetDocumentsFolder()
{
    return wxStandardPaths::Get().GetDocumentsDir();
}

wxString GetConfigBaseFolder()
{
    // XDG_CONFIG_HOME counts only when absolute; a relative value is ignored.
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return wxString::FromUTF8(config);
    const char *home = std::getenv("HOME");
    const wxString base = home && home[0] == '/' ? wxString::FromUTF8(home) : wxGetHomeDir();
    return base + "/.config";
}

wxString GetOldUserDataFolder()
{
    wxString folder = GetDocumentsFolder();
    folder.Replace("\\", "/");
    return folder + "/" + GetCompanyName() + " files/" + GetProductName();
}

wxString GetUserDataFolder()
{
    const wxString base = GetConfigBaseFolder();
    const wxString folder = base + "/restavio";
    if (IsFolder(folder))
        return folder;
    MakeFolders(base);
    CarryOverOldSettings(GetOldUserDataFolder(), folder);
    return folder;
}

wxString GetLanguageSettingPath()
{
    return GetUserDataFolder() + "/language.txt";
}

int ReadLanguageSetting()
{
    const wxString path = GetLanguageSettingPath();
    const wxScopedCharBuffer utf8 = path.utf8_str();
    if (!ZVIsFileExists(utf8.data())) {
        WriteLanguageSetting(kEnglishLanguage);
        return kEnglishLanguage;
    }
    char text[9] = {0};
    if (ZVFile f{ZVOpenFile(utf8.data(), "rb")})
        (void)std::fread(text, 1, 8, f.get());

    // Leading blanks, then the digits up to the first other character.
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');

    // 0 is the toolkit's "default language"; any other number must be one
    // this toolkit version knows, or the locale set-up would fail.
    if (value != 0 &&
        (value == wxLANGUAGE_UNKNOWN || value >= wxLANGUAGE_USER_DEFINED || !wxLocale::GetLanguageInfo(value)))
        return kEnglishLanguage;
    return value;
}

void WriteLanguageSetting(int language)
{
    const wxString path = GetLanguageSettingPath();
    if (ZVFile f{ZVOpenFile(path.utf8_str(), "wb")})
        std::fprintf(f.get(), "%d", language);
}

namespace {

wxString WindowPlacementPath()
{
    return GetUserDataFolder() + "/window.txt";
}

}  // namespace

bool ReadWindowPlacement(WindowPlacement &placement)
{
    char text[128] = {0};
    if (ZVFile f{ZVOpenFile(WindowPlacementPath().utf8_str(), "rb")})
        (void)std::fread(text, 1, sizeof text - 1, f.get());
    WindowPlacement read;
    int maximized = 0;
    if (std::sscanf(text, "%d %d %d %d %d", &read.x, &read.y, &read.width, &read.height, &maximized) != 5 ||
        read.width <= 0 || read.height <= 0 || (maximized != 0 && maximized != 1))
        return false;
    read.maximized = maximized == 1;
    placement = read;
    return true;
}

void WriteWindowPlacement(const WindowPlacement &placement)
{
    if (ZVFile f{ZVOpenFile(WindowPlacementPath().utf8_str(), "wb")})
        std::fprintf(f.get(), "%d %d %d %d %d\n", placement.x, placement.y, placement.width, placement.height,
                     placement.maximized ? 1 : 0);
}

wxString SizeText(uint64_t bytes)
{
    const double k = 1.0 / 1024.0;
    const double b = double(bytes);
    if (b * k < 1.0)
        return wxString::Format("%.1f B", b);
    if (b * k * k < 1.0)
        return wxString::Format("%.1f KB", b * k);
    if (b * k * k * k < 1.0)
        return wxString::Format("%.1f MB", b * k * k);
    return wxString::Format("%.1f GB", b * k * k * k);
}

void OpenInFileBrowser(const std::string &folder)
{
    // The file-name conversion keeps bytes that are not UTF-8, so the
    // launcher gets back the very folder; nothing is opened in its place.
    const wxString path(folder.c_str(), *wxConvFileName);
    if (folder.empty() || path.empty())
        return;
    // The desktop's default handler for a folder is its file browser.
    wxLaunchDefaultApplication(path);
}
