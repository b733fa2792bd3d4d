// The fixed English words the library puts into the data ("Incoming", "YES",
// "bookmark"...), as the window shows them: in the chosen language.
#ifndef RESTAVIO_DATA_WORDS_H
#define RESTAVIO_DATA_WORDS_H

#include <wx/string.h>

#include <string>

// The shown form of a word the library returns; any other text comes back
// as it is. A label numbered by the library ("Home 2") keeps its number.
wxString ShownDataWord(const wxString &word);

// The same word in English, as the CSV files write it in every language
// ("Uncompleted" gives "Not completed", "HomePage" "Home page"); UTF-8.
std::string EnglishDataWord(const wxString &word);

#endif
