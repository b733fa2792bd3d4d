// Where the program's own files and the per-user data live, the product
// constants, the language setting and the text form of a file size.
#ifndef RESTAVIO_PATHS_H
#define RESTAVIO_PATHS_H

#include <wx/string.h>

#include <cstdint>
#include <string>

wxString GetCompanyName();     // "Kelvarin"
wxString GetProductName();     // "Restavio"
wxString GetProductVersion();  // "2.1.35"

// The folder of the running executable (its real path, symbolic links
// resolved), forward slashes, no trailing slash. Safe on any thread.
wxString GetExecutableFolder();
// The folder that holds Themes/, Language/, template.html and option.cfg:
// the parent of the executable's folder when that holds Themes/ (the staged
// program folder), else <parent>/share/restavio when that does (an installed
// tree, /usr/bin next to /usr/share/restavio), else the parent.
wxString GetProgramFolder();

wxString GetOptionFilePath();  // program folder + "/option.cfg"
wxString GetTemplatePath();    // program folder + "/template.html"

// The user's documents folder (XDG on Linux); empty when unknown. Nothing is
// created there.
wxString GetDocumentsFolder();
// $XDG_CONFIG_HOME, or $HOME/.config when that is unset or not absolute.
wxString GetConfigBaseFolder();
// Where earlier versions kept the settings: documents + "/Kelvarin files/Restavio".
wxString GetOldUserDataFolder();
// The settings folder, config base + "/restavio". When it does not exist it
// is made, with a copy of the old folder's files if there is one (the old
// folder is left as it is); errors are ignored.
wxString GetUserDataFolder();
wxString GetLanguageSettingPath();  // user data folder + "/language.txt"

// The toolkit language number of this toolkit version for English.
constexpr int kEnglishLanguage = 175;

// The stored language. A missing file is created with English. A number the
// toolkit does not know is read as English; no digits at all read as 0 (the
// toolkit's default language).
int ReadLanguageSetting();
void WriteLanguageSetting(int language);

// Where and how large the main window was when the program last ended.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;  // the size it has when not maximized
    bool maximized = false;
};
// The stored placement, beside the language setting; false when there is
// none or it is not four numbers and a flag.
bool ReadWindowPlacement(WindowPlacement &placement);
void WriteWindowPlacement(const WindowPlacement &placement);

// "%.1f" of the count in B, KB, MB or GB (units of 1024).
wxString SizeText(uint64_t bytes);

// Opens the folder (as the file system names it) in the desktop's file
// browser; the result is not looked at.
void OpenInFileBrowser(const std::string &folder);

#endif
