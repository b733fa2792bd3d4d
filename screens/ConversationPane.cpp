// A chat as speech bubbles, with the pictures sent in it.
#include "ConversationPane.h"

#include <algorithm>
#include <iterator>

#include "FaceValues.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "MessageText.h"
#include "Thumbnail.h"

// Must run before the other members that use the view, since they use `view_` without a null
// check. With a room at x = 10, 900 wide, and a chat list of 300, the view starts at 310 and is
// 600 wide.
void ConversationPane::Create(wxWindow *parent, const wxRect &gridRoom)
{
    // The chats' grid keeps the left of the room.
    const int chatList = FaceAt("/face/kindwindow/grid/chat-list").width;
    view_ = new SkKindMessageWindow;
    view_->Create(wxSize(gridRoom.width - chatList, gridRoom.height), parent, wxPoint(gridRoom.x + chatList, gridRoom.y));
    view_->Hide();
}

void ConversationPane::Place(const wxRect &gridRoom)
{
    const int chatList = FaceAt("/face/kindwindow/grid/chat-list").width;
    view_->SetSize(gridRoom.x + chatList, gridRoom.y, gridRoom.width - chatList, gridRoom.height);
}

void ConversationPane::Show(bool show)
{
    view_->Show(show);
}

void ConversationPane::Clear()
{
    view_->ClearConversation();
}

// `item` must be an Sms whenever the category has the conversation flag, as it is cast without a
// check; other categories leave the view unchanged.
void ConversationPane::ShowChat(const Category &screen, const ZvBase *item, const Device *device, const DateRange &range)
{
    if (!screen.Has(CategoryConversation))
        return;
    std::vector<ChatLine> lines = ConversationLines(item);
    // Chats that carry their files name them among their own; others
    // among the device's attachments.
    const ItemList *files = screen.chatFiles ? screen.chatFiles(item)
        : device                             ? device->kindItems[KindMessageAttachments]
                                             : nullptr;
    const Sms &chat = *static_cast<const Sms *>(item);
    // Pictures go in before the range is applied, because AddChatPictures pairs lines with
    // messages by position.
    AddChatPictures(chat, files, lines);
    // Dates are looked up by position too, so the range is applied only when there is exactly one
    // line per message.
    if (!range.Empty() && lines.size() == chat.messages.size()) {
        size_t kept = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (range.Contains(chat.messages[i].date()))
                lines[kept++] = std::move(lines[i]);
        lines.resize(kept);
    }
    view_->ShowConversation(lines);
}

// Counts the messages before `index` that the range lets through. For index 4 with messages 0 and
// 2 outside the range, the place is 2. The message at `index` itself is not tested.
size_t ConversationPane::ShownPlace(const ZvBase *item, size_t index, const DateRange &range)
{
    const Sms &chat = *static_cast<const Sms *>(item);
    size_t place = 0;
    for (size_t i = 0; i < index && i < chat.messages.size(); ++i)
        place += range.Contains(chat.messages[i].date());
    return place;
}

void ConversationPane::AddChatPictures(const Sms &chat, const ItemList *files, std::vector<ChatLine> &lines)
{
    // The list names each file once.
    std::map<wxString, const Photo *> byName;
    if (files)
        for (const ZvBase *item : *files)
            byName.emplace(static_cast<const Photo *>(item)->fileName, static_cast<const Photo *>(item));
    if (byName.empty())
        return;
    // The view keeps pointers into the cache until the next chat: it is only
    // trimmed here, before a layout.
    constexpr size_t kKeptPictures = 400;
    // Checked before this chat adds its own pictures, so the cache can grow past the limit until a
    // later call. Clearing it inside the loop below would free bitmaps the lines already point to.
    if (pictures_.size() > kKeptPictures)
        pictures_.clear();
    auto picture = [&](const wxString &name) -> const wxBitmap * {
        auto found = byName.find(name);
        if (found == byName.end() || found->second->path.empty())
            return nullptr;
        // Films and documents are named, not decoded.
        static const wxString kPictures[] = {"jpg", "jpeg", "png", "gif", "heic", "heif", "bmp", "tif", "tiff", "webp"};
        const wxString ext = name.AfterLast('.').Lower();
        // AfterLast returns the whole name when there is no dot, so a file called just "png" would
        // otherwise pass as a picture.
        if (name.Find('.') == wxNOT_FOUND ||
            std::find(std::begin(kPictures), std::end(kPictures), ext) == std::end(kPictures))
            return nullptr;
        std::unique_ptr<wxBitmap> &slot = pictures_[found->second->path];
        if (!slot) {
            const wxImage image = MakeThumbnailImage(found->second->storedPath);
            // A failed thumbnail is stored as an invalid bitmap, so the file is not decoded again
            // each time the chat is shown.
            slot = std::make_unique<wxBitmap>(image.IsOk() ? wxBitmap(image) : wxBitmap());
        }
        return slot->IsOk() ? slot.get() : nullptr;
    };
    size_t line = 0;
    for (const Message &m : chat.messages) {
        if (line >= lines.size())
            break;
        // The line advances for messages without attachments as well, which keeps both lists in
        // step.
        ChatLine &shown = lines[line++];
        if (!m.hasAttachments())
            continue;
        // The text is built again because the callback's answer, true for a name whose picture was
        // found, decides which names the picture replaces.
        const std::string text = MessageBodyText(m, [&](std::string_view name) {
            const wxBitmap *bitmap = picture(ShownText(name));
            if (bitmap)
                shown.pictures.push_back(bitmap);
            return bitmap != nullptr;
        });
        shown.text = ShownText(text, SkKindMessageWindow::kShownCharacters, shown.moreCharacters);
    }
}
