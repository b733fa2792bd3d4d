// One place that turns the library's fixed words into shown words.
#include "DataWords.h"

#include <wx/intl.h>

namespace {

struct DataWord {
    const char *fixed;         // as the library returns it
    const char *shown;         // English msgid of the catalogues
    const char *context = "";  // msgctxt, where the same English word means another thing elsewhere
};

// Address book labels have a context: "Home" is also the toolbar's button.
constexpr const char *kLabel = "address book label";

// clang-format off
const DataWord kWords[] = {
    // Call types and services
    {"Incoming", wxTRANSLATE("Incoming")},
    {"Outgoing", wxTRANSLATE("Outgoing")},
    {"Missed", wxTRANSLATE("Missed")},
    {"Unknown", wxTRANSLATE("Unknown")},
    {"Phone", wxTRANSLATE("Phone")},
    {"FaceTime Audio", wxTRANSLATE("FaceTime Audio")},
    {"FaceTime Video", wxTRANSLATE("FaceTime Video")},
    // Yes/no values (all-day events)
    {"YES", wxTRANSLATE("Yes")},
    {"NO", wxTRANSLATE("No")},
    // Reminder states
    {"Completed", wxTRANSLATE("Completed")},
    {"Uncompleted", wxTRANSLATE("Not completed")},
    // Browser entries
    {"history", wxTRANSLATE("History")},
    {"bookmark", wxTRANSLATE("Bookmark")},
    // Address book labels
    {"Mobile", wxTRANSLATE_IN_CONTEXT("address book label", "Mobile"), kLabel},
    {"iPhone", wxTRANSLATE_IN_CONTEXT("address book label", "iPhone"), kLabel},
    {"Home", wxTRANSLATE_IN_CONTEXT("address book label", "Home"), kLabel},
    {"Work", wxTRANSLATE_IN_CONTEXT("address book label", "Work"), kLabel},
    {"Main", wxTRANSLATE_IN_CONTEXT("address book label", "Main"), kLabel},
    {"Other", wxTRANSLATE_IN_CONTEXT("address book label", "Other"), kLabel},
    {"HomeFAX", wxTRANSLATE_IN_CONTEXT("address book label", "Home fax"), kLabel},
    {"WorkFAX", wxTRANSLATE_IN_CONTEXT("address book label", "Work fax"), kLabel},
    {"OtherFAX", wxTRANSLATE_IN_CONTEXT("address book label", "Other fax"), kLabel},
    {"Pager", wxTRANSLATE_IN_CONTEXT("address book label", "Pager"), kLabel},
    {"HomePage", wxTRANSLATE_IN_CONTEXT("address book label", "Home page"), kLabel},
    {"School", wxTRANSLATE_IN_CONTEXT("address book label", "School"), kLabel},
    {"Anniversary", wxTRANSLATE_IN_CONTEXT("address book label", "Anniversary"), kLabel},
};
// clang-format on

const DataWord *Find(const wxString &word)
{
    for (const DataWord &w : kWords)
        if (word == w.fixed)
            return &w;
    return nullptr;
}

// The word's entry, also for a label the library numbered ("Home 2"), whose
// " 2" goes into `number`.
const DataWord *FindNumbered(const wxString &word, wxString &number)
{
    if (const DataWord *w = Find(word))
        return w;
    const int space = word.Find(' ', true);
    if (space != wxNOT_FOUND && word.Mid(space + 1).IsNumber()) {
        number = word.Mid(space);
        return Find(word.Left(space));
    }
    return nullptr;
}

}  // namespace

wxString ShownDataWord(const wxString &word)
{
    wxString number;
    if (const DataWord *w = FindNumbered(word, number))
        return wxGetTranslation(w->shown, "", w->context) + number;
    return word;
}

std::string EnglishDataWord(const wxString &word)
{
    wxString number;
    if (const DataWord *w = FindNumbered(word, number))
        return w->shown + number.utf8_string();
    return word.utf8_string();
}
