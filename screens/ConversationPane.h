// The conversation view beside the grid of a conversation category, and the
// thumbnails of the pictures sent in its chats.
#ifndef CONVERSATION_PANE_H
#define CONVERSATION_PANE_H

#include <map>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "DateRange.h"
#include "ItemModel.h"
#include "SkKindMessageWindow.h"

struct Category;

class ConversationPane {
public:
    // Makes the view in `parent`, over the right part of the grids' room.
    void Create(wxWindow *parent, const wxRect &gridRoom);
    // Over the right part of the grids' room.
    void Place(const wxRect &gridRoom);
    void Show(bool show);
    void Clear();
    // Shows the chat `item` of a conversation category; a picture sent
    // in it that the chat's files hold (its own, or else `device`'s
    // attachments) is shown in place of its name.
    // With a range, only the messages within it are shown.
    void ShowChat(const Category &screen, const ZvBase *item, const Device *device, const DateRange &range = DateRange());
    // Where the message at `index` of the chat is in the view under `range`.
    static size_t ShownPlace(const ZvBase *item, size_t index, const DateRange &range);

    SkKindMessageWindow *View() const { return view_; }

private:
    // Puts the thumbnails of a chat's pictures among `files` (Photo items)
    // into its lines, in place of their names.
    void AddChatPictures(const Sms &chat, const ItemList *files, std::vector<ChatLine> &lines);

    SkKindMessageWindow *view_ = nullptr;
    // Thumbnails of pictures sent in messages, by stored file; made when a
    // chat first shows them ("" entries: not a picture).
    std::map<wxString, std::unique_ptr<wxBitmap>> pictures_;
};

#endif
