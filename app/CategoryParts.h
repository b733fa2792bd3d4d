// What several category descriptions share: the photo categories' column
// and date, the calendar's and the reminders' page and file.
#ifndef RESTAVIO_CATEGORY_PARTS_H
#define RESTAVIO_CATEGORY_PARTS_H

#include "Category.h"
#include "DataWords.h"
#include "ExportItems.h"

#include <cstdint>
#include <string>
#include <vector>

// A column of one text field of the item class T, shown and written as it is.
template <class T, wxString T::*field>
CategoryColumn FieldColumn(const char *label, SortAs sort = SortAs::Text, bool fill = false)
{
    return {label, sort, fill, [](const ZvBase *item) { return static_cast<const T *>(item)->*field; },
            [](const ZvBase *item) { return Utf8(static_cast<const T *>(item)->*field); }};
}

// A column of a field that holds one of the library's fixed words: the grid
// shows it translated, the CSV the same word in English.
template <class T, wxString T::*field>
CategoryColumn WordColumn(const char *label, bool fill = false)
{
    return {label, SortAs::Text, fill,
            [](const ZvBase *item) { return ShownDataWord(static_cast<const T *>(item)->*field); },
            [](const ZvBase *item) { return EnglishDataWord(static_cast<const T *>(item)->*field); }};
}

// The date of an item of class T held in one of its text fields.
template <class T, wxString T::*field>
std::string FieldDate(const ZvBase *item)
{
    return Utf8(static_cast<const T *>(item)->*field);
}

// Adds a text for the search to read; empty texts are left out.
void AddSearchText(std::vector<SearchPiece> &out, const wxString &text, const wxString &who = wxString());

// The search texts of calendar events and reminders: title and place.
void CalendarSearchTexts(const ZvBase *item, std::vector<SearchPiece> &out);

// A picture's file name, shown with its thumbnail, and the note a photo the
// backup does not hold carries, shown greyed in place of the picture.
std::vector<CategoryColumn> PhotoColumns();
// A picture's file time as a text that sorts like the other dates.
wxString PhotoListDate(const ZvBase *item);

// The item of a picture's record (a Photo), which every picture category
// makes.
ZvBase *MakePhoto(plist_t record);
// The item of a calendar event's or a reminder's record (a Calendar).
ZvBase *MakeCalendar(plist_t record);

// What conversation categories share with messages: a chat record's
// messages appended to a chat (an Sms; the record that ends it also gives
// its number, name and group mark), a chat's latest date, how many messages
// it holds (events aside), and the texts a search reads of it.
void AddConversationRecord(ZvBase &chat, plist_t record);
wxString ConversationLatestDate(const ZvBase *chat);
wxString ConversationMessageCount(const ZvBase *chat);
void ConversationSearchTexts(const ZvBase *chat, std::vector<SearchPiece> &out);

// A category of pictures (Photo items as thumbnails, exported as copies);
// the caller sets its words, icon and place in the scan.
Category PictureCategory(RecoveryKind kind);

// The page body and the iCalendar file of calendar events or reminders.
void CalendarPageBody(const ExportRequest &request, std::string &out, bool reminders);
std::string CalendarIcsFile(const ExportRequest &request, int64_t exportTime, bool reminders);

#endif
