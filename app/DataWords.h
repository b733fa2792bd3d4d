// The fixed English words the library puts into the data ("Incoming", "YES",
// "bookmark"...), as the window shows them: in the chosen language.
#ifndef RESTAVIO_DATA_WORDS_H
#define RESTAVIO_DATA_WORDS_H

#include <wx/string.h>

// The shown form of a word the library returns; any other text comes back
// as it is. A label numbered by the library ("Home 2") keeps its number.
wxString ShownDataWord(const wxString &word);

#endif
