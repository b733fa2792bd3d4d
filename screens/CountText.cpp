// The separator comes from the language's catalogue rather than the system
// locale, which is often missing (only C.UTF-8) where the program runs.
#include "CountText.h"

#include <wx/intl.h>

wxString CountText(long count)
{
    const wxString digits = wxString::Format("%ld", count < 0 ? -count : count);
    // TRANSLATORS: the separator of thousands in counts ("2,000"); a narrow no-break space is U+202F.
    const wxString separator = _(",");
    wxString text;
    const size_t n = digits.length();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return count < 0 ? "-" + text : text;
}
