// Opens one of the maker's pages in the default browser.
#ifndef WEB_PAGE_H
#define WEB_PAGE_H

#include <wx/log.h>
#include <wx/string.h>
#include <wx/utils.h>

// An option file without the address leaves it empty: then nothing opens,
// and no toolkit error box pops up either.
inline void OpenWebPage(const wxString &address)
{
    if (address.empty())
        return;
    wxLogNull quiet;
    wxLaunchDefaultBrowser(address);
}

#endif
