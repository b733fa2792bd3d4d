// Shared by the skin and control suites: a toolkit started without a main
// loop, a collector for theme reports, and small throw-away themes.
#ifndef RESTAVIO_SKIN_TEST_SUPPORT_H
#define RESTAVIO_SKIN_TEST_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/string.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "SkinPicture.h"

namespace skintest {

// Collects theme reports instead of showing message boxes; restores the
// default reporter when it goes out of scope.
class ReportCollector {
public:
    ReportCollector()
    {
        SetSkinReporter([this](const wxString &m) { messages.push_back(m); });
    }
    ~ReportCollector() { SetSkinReporter(nullptr); }
    std::vector<wxString> messages;
};

// Points the skin at another installation folder for the life of the object.
class SkinFolderScope {
public:
    explicit SkinFolderScope(const wxString &folder) : m_old(GetSkinFolder()) { SetSkinFolder(folder); }
    ~SkinFolderScope() { SetSkinFolder(m_old); }

private:
    wxString m_old;
};

inline std::string PngBytes(const wxImage &image)
{
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

inline wxImage SolidImage(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}

// A fresh installation folder whose Themes/default.zip holds the given entries.
class TempTheme {
public:
    // `suffix` is appended to the folder's name (spaces, accents...).
    explicit TempTheme(const std::map<std::string, std::string> &entries, const wxString &suffix = wxString())
    {
        m_base = wxFileName::CreateTempFileName("skin-theme");
        wxRemoveFile(m_base);
        m_folder = m_base + suffix;
        wxFileName::Mkdir(m_folder + "/Themes", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFFileOutputStream file(m_folder + "/Themes/default.zip");
        wxZipOutputStream zip(file);
        for (const auto &[name, bytes] : entries) {
            zip.PutNextEntry(wxString::FromUTF8(name));
            zip.Write(bytes.data(), bytes.size());
        }
        zip.Close();
    }
    ~TempTheme()
    {
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
        if (m_base != m_folder && wxFileName::DirExists(m_base))
            wxFileName::Rmdir(m_base, wxPATH_RMDIR_RECURSIVE);
    }
    const wxString &Folder() const { return m_folder; }

private:
    wxString m_base;
    wxString m_folder;
};

}  // namespace skintest

#endif
