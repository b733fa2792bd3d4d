// What the recovery screen adds to the categories' descriptions (Category.h):
// a grid row's texts from the description's columns, how shown texts sort,
// and the conversation view of the categories flagged as conversations.
#ifndef RESTAVIO_KIND_SCREEN_TABLE_H
#define RESTAVIO_KIND_SCREEN_TABLE_H

#include "Category.h"
#include "SkKindMessageWindow.h"

#include <wx/string.h>

#include <vector>

class ZvBase;

// The texts of one grid row of the kind, in column order, as shown (library
// words translated); empty for an unknown kind or no item.
std::vector<wxString> KindRowTexts(int kind, const ZvBase *item);
std::vector<wxString> KindRowTexts(const Category &category, const ZvBase *item);

// The messages of a conversation (an item of a CategoryConversation
// category) for the conversation view beside the grid.
std::vector<ChatLine> ConversationLines(const ZvBase *item);

// -1, 0 or 1 as `a` sorts before, with or after `b` in a column of that kind
// (ascending; a Date column lists newest first by sorting descending).
int CompareShownTexts(const wxString &a, const wxString &b, SortAs sort);

#endif
