// The export formats the user chose last in the window, remembered for the
// next export in the user's data folder.
#ifndef RESTAVIO_EXPORT_SETTINGS_H
#define RESTAVIO_EXPORT_SETTINGS_H

#include <wx/string.h>

// The remembered ExportFormat bits; every format when nothing was stored or
// the file cannot be read.
unsigned ReadExportFormats(const wxString &path = wxString());
// Stores the bits (as "html,csv,..."); errors are ignored: the choice is a
// convenience, and the export itself does not depend on it.
void WriteExportFormats(unsigned formats, const wxString &path = wxString());

// user data folder + "/export-formats.txt"
wxString GetExportFormatsPath();

#endif
