// Opens one of the maker's pages in the default browser.
#ifndef WEB_PAGE_H
#define WEB_PAGE_H

#include <wx/string.h>

class wxDialog;
class wxWindow;

// An option file without the address leaves it empty: then nothing opens.
// When no browser can be started the user is told so, with the address to
// copy (no toolkit error box).
void OpenWebPage(wxWindow *parent, const wxString &address);

// The dialog that tells it: a sentence and the address, selected, in a
// field it can be copied from.
wxDialog *MakeNoBrowserDialog(wxWindow *parent, const wxString &address);

#endif
