// What an export did: how many items it wrote, skipped and failed, with the
// reasons, so that neither the window nor the command line can show a
// failure as success.
#ifndef RESTAVIO_EXPORT_RESULT_H
#define RESTAVIO_EXPORT_RESULT_H

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

struct ExportIssue {
    wxString item;       // the file or item it concerns
    wxString reason;     // translated
    bool failed = true;  // false: skipped
};

struct ExportResult {
    std::string folder;  // as the file system names it (need not be UTF-8)
    int written = 0;
    int skipped = 0;
    int failed = 0;
    std::vector<ExportIssue> issues;  // in the order they happened

    int Total() const { return written + skipped + failed; }
    void Skip(const wxString &item, const wxString &reason, int count = 1);
    void Fail(const wxString &item, const wxString &reason, int count = 1);
    void Add(const ExportResult &other);
};

// The translated reason for an errno of a write or copy ("no space left", ...).
wxString ReasonOfError(int error);
// The same for an error of the target side: a missing path there is the
// output folder that went away, not a file the backup lost.
wxString ReasonOfWriteError(int error);
// The reason a stored file could not be opened (the errno OpenStoredFile
// sets): not in the backup, no room to decrypt it, cannot be decrypted.
wxString ReasonOfReadError(int error);
// Why a category was read only in part (a ReadProblem), in a few words.
wxString ReasonOfReadProblem(int32_t problem);

// "12 of 14 items written to <folder>" (translated).
wxString SummaryLine(const ExportResult &result);

#endif
