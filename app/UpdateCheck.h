// The update check: fetch the maker's small XML description, find the version
// offered for this product and queue it to the caller's receiver as
// EVT_UPDATE_RESULT.
#ifndef RESTAVIO_UPDATE_CHECK_H
#define RESTAVIO_UPDATE_CHECK_H

#include <wx/string.h>

#include <string>

class wxEvtHandler;
class wxXmlDocument;

// Starts the check of the settings' update address (window thread). An
// address that does not parse does nothing. Otherwise the download runs on a
// worker thread, so the window stays live, and the result reaches `target`
// as a queued EVT_UPDATE_RESULT (empty string: failed or not found). A null
// `target` does nothing.
void CheckForUpdate(wxEvtHandler *target);

// Same, for a given address and receiver; false when the address does not
// parse as an http or https address (nothing is then sent).
bool CheckForUpdateAt(const wxString &address, wxEvtHandler *target);

// Downloads, parses and queues the result event (id 0) to `target`; blocks
// the calling thread for the download.
void FetchUpdateInfo(const std::string &url, wxEvtHandler *target);

// The value of the attribute that follows an attribute equal to the product
// name, on a child of the root; the last such child wins. Empty when none,
// and when that value is not a plain release number (IsPlainVersion).
wxString FindOfferedVersion(const wxString &productName, const wxXmlDocument &document);

// True for a plain release number: digits in one to four dotted parts,
// at most 20 characters ("2.1.35"). Nothing else the server sends is shown.
bool IsPlainVersion(const wxString &text);

// The comparison key of a version text: its first three dotted numbers,
// three digits each (larger numbers count as 999), so "2.1.35" is
// "002001035". Nine characters; byte order is release order.
std::string VersionKey(const wxString &version);

// True when `current` is an older release than `offered`.
bool IsOlderVersion(const wxString &current, const wxString &offered);

#endif
