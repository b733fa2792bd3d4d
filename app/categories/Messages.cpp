// Messages: a narrow list of conversations beside the conversation view;
// the page is a transcript per conversation, the CSV a record per message.
#include "CategoryParts.h"

#include "CsvFormat.h"
#include "Exporter.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "KindTable.h"
#include "MediaExport.h"
#include "MessageText.h"
#include "PlistText.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns chat records into Sms conversations and describes how they are listed, searched and
// exported. A long conversation may arrive in several records: MakeItem starts it with the first,
// AddTo appends the following ones, and GoesOn tells whether another is due. Message texts are
// made well-formed UTF-8 on the way in, and what lies beside the text goes into an optional
// MessageExtras. Page writes a transcript and uses AttachmentLinks to copy and link files, while
// CsvRecords writes a record per message. MessagesCategory binds the functions together, and the
// Conversation functions lend some of them to other categories.
const Sms &Chat(const ZvBase *item)
{
    return *static_cast<const Sms *>(item);
}

// A conversation is listed by its latest message.
wxString LatestDate(const ZvBase *item)
{
    // Compares the dates as text, so the latest is found whatever order the messages have,
    // provided that the stored form sorts by time. No messages give an empty text.
    std::string_view latest;
    for (const Message &m : Chat(item).messages)
        latest = std::max(latest, m.date());
    return ShownText(latest);
}

// Copies a message's attachments into Attachments/ once each and links them.
class AttachmentLinks {
public:
    // Files copied earlier are looked up in the context's map when there is one, so that several
    // pages can share it; otherwise the object's own map serves. The object keeps references and
    // pointers, so the context, the result and the photos must outlive it.
    AttachmentLinks(const PageContext &context, ExportResult &result)
        : context_(context), result_(result), copied_(context.copied ? *context.copied : own_)
    {
        if (context.attachments)
            for (const ZvBase *item : *context.attachments) {
                const auto *photo = static_cast<const Photo *>(item);
                // emplace keeps the first photo of a name; a later one with the same name is not
                // entered.
                byName_.emplace(Utf8(photo->fileName), photo);
            }
    }

    std::string Html(std::string_view name)
    {
        // The map leads from the attachment's name to the name of the copied file, as the two may
        // differ. An empty result is not remembered, so the next mention of that name goes through
        // Copy again.
        const std::string key(name);
        std::string file;
        auto done = copied_.find(key);
        if (done != copied_.end()) {
            file = done->second;
        } else {
            file = Copy(key);
            if (!file.empty())
                copied_[key] = file;
        }
        // Without a copied file there is nothing to link to, so the page shows the bare name.
        if (file.empty())
            return "<div class=\"attachment\">" + PageWord("Attachment") + ": " + EscapeHtml(key) + "</div>";
        // The folder name here must match the one Copy obtains from KindFileName, or the links
        // lead nowhere. The path is encoded for a URL first and then escaped for HTML, as it
        // stands inside an attribute.
        const std::string href = "Attachments/" + PageUrlPath(file);
        std::string html = "<div class=\"attachment\"><a href=\"" + EscapeHtml(href) + "\">";
        if (IsPageImageName(file))
            html += "<img src=\"" + EscapeHtml(href) + "\" alt=\"" + EscapeHtml(file) + "\" loading=\"lazy\"><br>";
        html += EscapeHtml(file) + "</a></div>";
        return html;
    }

private:
    // Returns the name of the copied file, or an empty string when copying is off, the name
    // belongs to no known photo, or the folder cannot be made. Of these, just the last is entered
    // in the result as a failure.
    std::string Copy(const std::string &key)
    {
        if (!context_.copyAttachments)
            return std::string();
        auto found = byName_.find(key);
        if (found == byName_.end())
            return std::string();
        // The folder is made when the first file needs it, so a page with nothing to copy leaves
        // no empty folder. EIO stands in when no error number came back: a nonzero folderError_ is
        // what keeps a failed attempt from being repeated.
        if (folder_.empty() && folderError_ == 0) {
            if (!MakeMediaFolder(context_.folder, KindFileName(KindMessageAttachments), folder_, folderError_)) {
                folder_.clear();
                if (folderError_ == 0)
                    folderError_ = EIO;
            }
        }
        // Each attachment that needed the folder is reported under its own name, with the reason
        // kept from the one attempt.
        if (folder_.empty()) {
            result_.Fail(ShownText(key), ReasonOfWriteError(folderError_));
            return std::string();
        }
        std::string finalName;
        CopyStoredFile(folder_, found->second->fileName, found->second->storedPath, found->second->modified, result_,
                       &finalName, context_.entry);
        return finalName;
    }

    const PageContext &context_;
    ExportResult &result_;
    std::map<std::string, const Photo *> byName_;
    std::map<std::string, std::string> own_;
    // Bound in the constructor to the context's map or to own_; the code reads and writes through
    // this name and need not know which.
    std::map<std::string, std::string> &copied_;
    // Empty until Copy has made the folder.
    std::string folder_;
    int folderError_ = 0;
};

void Page(const ExportRequest &r, const PageContext &context, std::string &out, ExportResult &result)
{
    AttachmentLinks links(context, result);
    for (const Sms *s : Chosen<Sms>(r)) {
        // The set holds views into the messages, which must stay unchanged while it is in use.
        std::set<std::string_view> senders;
        for (const Message &m : s->messages)
            if (m.type == 0 && !m.sender().empty())
                senders.insert(m.sender());
        // Two different senders among the received messages make a group even when the record did
        // not mark it as one. It decides below whether a message names its own sender or the
        // conversation.
        const bool group = s->group || senders.size() > 1;
        const wxString title = s->another.empty() ? s->phone : s->another;
        const std::string titleHtml = PageText(title);
        out += "<section class=\"chat\">\n<h2>" + titleHtml;
        if (!s->phone.empty() && s->phone != title)
            out += " <span class=\"address\">" + PageText(s->phone) + "</span>";
        out += "</h2>\n";
        // A heading is written when the day differs from that of the message before. Three
        // messages on two days, in order, give two headings.
        std::string day;
        for (const Message &m : s->messages) {
            const std::string thisDay = PageDate(m.date());
            if (thisDay != day) {
                day = thisDay;
                out += "<div class=\"day\">" + EscapeHtml(day) + "</div>\n";
            }
            const MessageExtras *x = m.extras();
            // Group events and unsent messages become a single line with a time and skip the
            // bubble, quote, attachments and reactions below. The day heading above has been
            // written by then, so they can open a day too.
            if (x && (!x->event.action.empty() || x->unsent)) {
                out += "<div class=\"chat-event\">" + EscapeHtml(MessageBodyText(m)) + " <span class=\"time\">" +
                    EscapeHtml(PageTime(m.date())) + "</span></div>\n";
                continue;
            }
            // Type 0 is a received message; any other value counts as sent.
            const bool sent = m.type != 0;
            out += sent ? "<div class=\"msg sent\">" : "<div class=\"msg received\">";
            // Holds HTML, not plain text: titleHtml has been through PageText already and must not
            // be escaped a second time.
            std::string who;
            if (sent)
                who = PageWord("Me");
            else if (group)
                who = EscapeHtml(std::string(MessageSenderText(m)));
            else
                who = titleHtml;
            out += "<div class=\"who\">" + who + " <span class=\"time\">" + EscapeHtml(PageTime(m.date())) +
                "</span></div>";
            // replyTo is a position in this conversation's messages, and a negative one means no
            // reply. With 5 messages, 0 to 4 are quoted; 5 would point past the end and is left
            // out.
            if (x && x->replyTo >= 0 && size_t(x->replyTo) < s->messages.size())
                out += "<div class=\"quote\">" +
                    PageText(ReplyQuote(ShownText(MessageBodyText(s->messages[size_t(x->replyTo)])))) + "</div>";
            // Attachments are linked below, so their placeholders leave the text.
            const std::string text = MessageBodyText(m, [](std::string_view) { return true; });
            // A message that consists of attachments alone has no text left here and gets no empty
            // block.
            if (!text.empty())
                out += "<div class=\"text\">" + LinkifiedText(text) + "</div>";
            if (m.hasAttachments())
                for (std::string_view name : m.attachments())
                    out += links.Html(name);
            if (x && !x->edited.empty()) {
                out += "<div class=\"edited\">" + PageText(EditedLabel()) + " " + EscapeHtml(x->edited);
                for (const std::string &earlier : x->edits)
                    out += "<br><s>" + EscapeHtml(earlier) + "</s>";
                out += "</div>";
            }
            if (x && !x->reactions.empty())
                out += "<div class=\"reactions\">" + EscapeHtml(ReactionsText(*x)) + "</div>";
            out += "</div>\n";
        }
        out += "</section>\n";
    }
}

void CsvRecords(const ExportRequest &r, std::string &out)
{
    // Values stay English, as the headers do, so that what reads the files
    // finds the same words in every language.
    const std::string sent = "Sent", received = "Received", yes = "Yes";
    // Accepts whatever name it is asked about, so the placeholders leave the text; the names have
    // a column of their own.
    const auto everyName = [](std::string_view) { return true; };
    for (const Sms *s : Chosen<Sms>(r)) {
        const std::string another = Utf8(s->another), phone = Utf8(s->phone);
        for (const Message &m : s->messages) {
            std::string names;
            if (m.hasAttachments())
                for (std::string_view a : m.attachments()) {
                    if (!names.empty())
                        names += "\n";
                    names += a;
                }
            const MessageExtras none;
            const MessageExtras &x = m.extras() ? *m.extras() : none;
            const bool event = !x.event.action.empty();
            std::string earlier;
            for (const std::string &text : x.edits)
                earlier += (earlier.empty() ? "" : "\n") + text;
            // The same bounds check as in Page; the column holds the text of the answered message
            // rather than its position.
            std::string replyTo;
            if (x.replyTo >= 0 && size_t(x.replyTo) < s->messages.size())
                replyTo = MessageBodyText(s->messages[size_t(x.replyTo)], everyName);
            // An event's row keeps its place, with its sentence in its own column.
            const std::string text = event || x.unsent ? std::string() : MessageBodyText(m, everyName);
            // The 14 values must keep the order of csvLabels in MessagesCategory, since nothing
            // but the position ties a value to its header.
            AppendCsvRecord(out,
                            {another, phone, std::string(m.date()), m.type != 0 ? sent : received,
                             std::string(m.sender()), std::string(m.service()), text, names, ReactionsText(x), x.edited,
                             earlier, x.unsent ? yes : std::string(), replyTo,
                             event ? Utf8OfText(EventText(x.event)) : std::string()});
        }
    }
}

// The last message's date, and how many messages (events aside) the
// conversation holds.
wxString MessageCount(const ZvBase *item)
{
    // IsEvent gives a bool, which adds 1 or 0: five messages with two events among them count as
    // 3.
    size_t count = 0;
    for (const Message &m : Chat(item).messages)
        count += !m.IsEvent();
    return wxString::Format("%zu", count);
}

// Every message's text and its earlier texts when edited; attachments are
// found by their own category.
void SearchTexts(const ZvBase *item, std::vector<SearchPiece> &out)
{
    const Sms &chat = Chat(item);
    // Stands in for the sender where a message names none, so that a hit always has the best name
    // at hand.
    const std::string conversation = Utf8(chat.another.empty() ? chat.phone : chat.another);
    const auto noLabels = [](std::string_view) { return true; };
    for (size_t i = 0; i < chat.messages.size(); ++i) {
        const Message &m = chat.messages[i];
        if (m.IsEvent())
            continue;
        SearchPiece piece;
        const std::string_view sender = MessageSenderText(m);
        piece.who = sender.empty() ? conversation : std::string(sender);
        piece.date = std::string(m.date());
        // The position in the whole vector, with skipped events counted, so that it can be used to
        // find the message again. In a conversation whose second entry is an event, the third
        // message gets part 2.
        piece.part = int(i);
        const MessageExtras *x = m.extras();
        // Earlier texts come out before the current one and share its sender, date and position.
        // The piece is copied here because it is used again, and moved at the end when it is done
        // with.
        if (x)
            for (const std::string &earlier : x->edits) {
                piece.text = earlier;
                out.push_back(piece);
            }
        piece.text = MessageDisplayText(m, noLabels);
        if (!piece.text.empty())
            out.push_back(std::move(piece));
    }
}

// A conversation the library handed over in several dictionaries (a long
// one read in pieces): true when this one says the next one goes on with it.
bool GoesOn(plist_t d)
{
    return RecordFlag(d, ZV_KEY_CHAT_CONTINUED);
}

// Texts are mended as they are read because wxString::FromUTF8 returns an empty string for
// malformed input, which would lose the whole text over one bad byte.
std::string Utf8Repaired(plist_t dict, const char *key)
{
    return RepairedUtf8(RecordUtf8(dict, key));
}

// A person as shown: the name from the contacts, else the address.
std::string PersonShown(plist_t dict, const char *address, const char *name)
{
    std::string shown = Utf8Repaired(dict, name);
    return shown.empty() ? Utf8Repaired(dict, address) : shown;
}

// What a newer device's message holds beside its text; null for none.
std::unique_ptr<MessageExtras> ReadExtras(plist_t m)
{
    // The object is filled first and handed over at the end if something worth keeping was found;
    // otherwise it is dropped and the message gets null.
    auto extras = std::make_unique<MessageExtras>();
    bool any = false;
    if (plist_t reactions = RecordItem(m, ZV_KEY_MESSAGE_REACTIONS);
        reactions && plist_get_node_type(reactions) == PLIST_ARRAY) {
        // An entry that is not a dictionary is passed over and does not count as a reaction.
        for (uint32_t i = 0; i < plist_array_get_size(reactions); ++i) {
            plist_t r = plist_array_get_item(reactions, i);
            if (!r || plist_get_node_type(r) != PLIST_DICT)
                continue;
            extras->reactions.push_back({Utf8Repaired(r, ZV_KEY_REACTION_KIND), Utf8Repaired(r, ZV_KEY_REACTION_EMOJI),
                                         Utf8Repaired(r, ZV_KEY_REACTION_SENDER),
                                         Utf8Repaired(r, ZV_KEY_REACTION_SENDER_NAME)});
            any = true;
        }
    }
    extras->edited = Utf8Repaired(m, ZV_KEY_MESSAGE_EDITED);
    if (plist_t edits = RecordItem(m, ZV_KEY_MESSAGE_EDITS); edits && plist_get_node_type(edits) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(edits); ++i)
            extras->edits.push_back(RepairedUtf8(Utf8Of(plist_array_get_item(edits, i))));
    }
    extras->unsent = RecordFlag(m, ZV_KEY_MESSAGE_UNSENT);
    extras->unsentParts = RecordUnsigned(m, ZV_KEY_MESSAGE_UNSENT_PARTS);
    // The type of the node is checked because 0 is a valid position, the first message; without
    // the check, a missing entry could not be told from a reply to that message.
    if (plist_t reply = RecordItem(m, ZV_KEY_MESSAGE_REPLY_TO); reply && plist_get_node_type(reply) == PLIST_UINT)
        extras->replyTo = int64_t(RecordUnsigned(m, ZV_KEY_MESSAGE_REPLY_TO));
    if (plist_t event = RecordItem(m, ZV_KEY_MESSAGE_EVENT); event && plist_get_node_type(event) == PLIST_DICT) {
        extras->event.action = Utf8Repaired(event, ZV_KEY_EVENT_ACTION);
        extras->event.actor = PersonShown(event, ZV_KEY_EVENT_ACTOR, ZV_KEY_EVENT_ACTOR_NAME);
        extras->event.target = PersonShown(event, ZV_KEY_EVENT_TARGET, ZV_KEY_EVENT_TARGET_NAME);
        extras->event.title = Utf8Repaired(event, ZV_KEY_EVENT_TITLE);
        // Page and CsvRecords recognise an event by its action not being empty, so an event that
        // names no action needs a word here or it would pass for an ordinary message.
        if (extras->event.action.empty())
            extras->event.action = "other";
    }
    extras->app = Utf8Repaired(m, ZV_KEY_MESSAGE_APP);
    extras->url = Utf8Repaired(m, ZV_KEY_MESSAGE_URL);
    extras->title = Utf8Repaired(m, ZV_KEY_MESSAGE_TITLE);
    extras->summary = Utf8Repaired(m, ZV_KEY_MESSAGE_SUMMARY);
    extras->amount = Utf8Repaired(m, ZV_KEY_MESSAGE_AMOUNT);
    extras->audio = RecordFlag(m, ZV_KEY_MESSAGE_AUDIO);
    extras->effect = Utf8Repaired(m, ZV_KEY_MESSAGE_EFFECT);
    // Reactions have set the mark above already; here the other fields get their say. A message
    // with nothing but an effect keeps its extras, a plain text message does not.
    any = any || !extras->edited.empty() || extras->unsent || extras->unsentParts > 0 || extras->replyTo >= 0 ||
        !extras->event.action.empty() || !extras->app.empty() || extras->audio || !extras->effect.empty();
    return any ? std::move(extras) : nullptr;
}

// A group without a name of its own is named by its members.
wxString MemberNames(plist_t d)
{
    plist_t members = RecordItem(d, ZV_KEY_CHAT_MEMBERS);
    plist_t names = RecordItem(d, ZV_KEY_CHAT_MEMBER_NAMES);
    if (!members || plist_get_node_type(members) != PLIST_ARRAY)
        return wxString();
    const uint32_t n = plist_array_get_size(members);
    // Names are used when there are exactly as many as members, because they are matched by
    // position; with lists of different lengths a name could land on the wrong person.
    const bool named = names && plist_get_node_type(names) == PLIST_ARRAY && plist_array_get_size(names) == n;
    wxString text;
    for (uint32_t i = 0; i < n; ++i) {
        std::string shown = named ? RepairedUtf8(Utf8Of(plist_array_get_item(names, i))) : std::string();
        // A member without a name is shown by the entry in the members list, so members "A" and
        // "B" with the names "Ann" and "" give "Ann, B".
        if (shown.empty())
            shown = RepairedUtf8(Utf8Of(plist_array_get_item(members, i)));
        if (!text.empty())
            text += ", ";
        text += wxString::FromUTF8(shown.data(), shown.size());
    }
    return text;
}

// Appends the record's messages to the conversation; the record that ends
// it also gives its number, name and group mark.
void AddTo(ZvBase &item, plist_t d)
{
    Sms &sms = static_cast<Sms &>(item);
    // While more records are to come, just the messages are taken over; phone, name, group mark
    // and members wait for the record that ends the conversation.
    const bool last = !GoesOn(d);
    if (last) {
        sms.phone = RecordText(d, ZV_KEY_CHAT_PHONE);
        sms.another = RecordText(d, ZV_KEY_CHAT_ANOTHER);
        sms.group = RecordText(d, ZV_KEY_CHAT_GROUP) == "YES";
        sms.members = MemberNames(d);
        // Fills in the name after the members are known. Without members it stays empty, and Page
        // and SearchTexts fall back to the phone number.
        if (sms.another.empty())
            sms.another = sms.members;
    }
    plist_t list = RecordItem(d, ZV_KEY_CHAT_MESSAGES);
    if (list && plist_get_node_type(list) == PLIST_ARRAY) {
        const uint32_t n = plist_array_get_size(list);
        // A conversation in several parts grows as vectors do, not by
        // exact steps that would copy it once per part.
        if (sms.messages.empty())
            sms.messages.reserve(n);
        // Holds views rather than strings, and is reused for the messages in turn; what it points
        // to must last until emplace_back below.
        Message::Texts texts;
        std::string repaired[6];  // malformed texts made well-formed, for this message
        // Mended attachment names, kept apart from `repaired` because their number varies from
        // message to message.
        std::vector<std::string> repairedNames;
        // Well-formed text passes through as the same view, without a copy. Malformed text is
        // mended into `spare`, and the result points there, so two fields of one message must not
        // share a spare: the second would overwrite what the first still points to.
        auto wellFormed = [&](std::string_view text, std::string &spare) {
            if (IsWellFormedUtf8(text))
                return text;
            spare = RepairedUtf8(text);
            return std::string_view(spare);
        };
        for (uint32_t i = 0; i < n; ++i) {
            plist_t m = plist_array_get_item(list, i);
            if (!m || plist_get_node_type(m) != PLIST_DICT)
                continue;
            // The bytes stay in the tree until the message has its own copy.
            texts.country = wellFormed(RecordUtf8(m, ZV_KEY_MESSAGE_COUNTRY), repaired[0]);
            texts.service = wellFormed(RecordUtf8(m, ZV_KEY_MESSAGE_SERVICE), repaired[1]);
            texts.text = wellFormed(RecordUtf8(m, ZV_KEY_MESSAGE_TEXT), repaired[2]);
            texts.date = wellFormed(RecordUtf8(m, ZV_KEY_MESSAGE_DATE), repaired[3]);
            texts.sender = wellFormed(RecordUtf8(m, ZV_KEY_MESSAGE_SENDER), repaired[4]);
            texts.senderName = wellFormed(RecordUtf8(m, ZV_KEY_MESSAGE_SENDER_NAME), repaired[5]);
            // Emptied before repairedNames is refilled, as the views from the message before may
            // point into it.
            texts.attachments.clear();
            plist_t names = RecordItem(m, ZV_KEY_MESSAGE_ATTACHMENTS);
            if (names && plist_get_node_type(names) == PLIST_ARRAY) {
                const uint32_t count = plist_array_get_size(names);
                repairedNames.clear();
                repairedNames.resize(count);  // not resized again: the views stay valid
                for (uint32_t k = 0; k < count; ++k)
                    texts.attachments.push_back(wellFormed(Utf8Of(plist_array_get_item(names, k)), repairedNames[k]));
            }
            // The message is built in place from the views, and the extras are then attached to
            // that newest element; for a message without any this passes null.
            sms.messages.emplace_back(texts, RecordUnsigned(m, ZV_KEY_MESSAGE_TYPE));
            sms.messages.back().SetExtras(ReadExtras(m));
        }
    }
    // Gives back the spare room left by the growth. Doing so after an earlier part would force the
    // vector to grow again with the next one.
    if (last)
        sms.messages.shrink_to_fit();
}

// Makes the conversation from its first record. If GoesOn is true for that record, name and phone
// are still empty until AddTo has taken the one that ends it.
ZvBase *MakeItem(plist_t d)
{
    auto *s = new Sms;
    AddTo(*s, d);
    return s;
}

}  // namespace

// The parts other conversation categories share (CategoryParts.h).
void AddConversationRecord(ZvBase &chat, plist_t record)
{
    AddTo(chat, record);
}

// LatestDate lies in the unnamed namespace and cannot be reached from other files, so this
// function passes the call on. The item must be an Sms, since Chat casts without a check; the same
// holds for the two functions below.
wxString ConversationLatestDate(const ZvBase *chat)
{
    return LatestDate(chat);
}

wxString ConversationMessageCount(const ZvBase *chat)
{
    return MessageCount(chat);
}

void ConversationSearchTexts(const ZvBase *chat, std::vector<SearchPiece> &out)
{
    SearchTexts(chat, out);
}

const Category &MessagesCategory()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Category category = [] {
        Category c;
        c.kind = KindMessages;
        c.name = wxTRANSLATE("Messages");
        c.fileName = "Messages";
        c.word = "messages";
        c.icon = "image/content/messages.png";
        c.scanOrder = 6;
        c.flags = CategoryConversation;
        // Media: the attachments, copied beside the page.
        c.formats = FormatHtml | FormatCsv | FormatMedia;
        // These three work as a set: makeItem opens a conversation, goesOn tells from a record
        // whether the next one belongs to it, and addTo appends that next one to the same item.
        c.makeItem = MakeItem;
        c.goesOn = GoesOn;
        c.addTo = AddTo;
        // The columns have no second function, as the CSV is written by csvRecords with a row per
        // message and not from this list of conversations.
        c.columns = {
            {wxTRANSLATE("Name"), SortAs::Text, false, [](const ZvBase *i) { return Chat(i).another; }, nullptr},
            {wxTRANSLATE("Phone Number"), SortAs::Text, false, [](const ZvBase *i) { return Chat(i).phone; }, nullptr},
            {wxTRANSLATE("Last Message"), SortAs::Date, false, LatestDate, nullptr},
            {wxTRANSLATE("Messages"), SortAs::Text, true, MessageCount, nullptr},
        };
        // A narrow list: the conversation view fills the rest of the grid's place.
        c.gridWidth = 280;
        // The list and the date function both use the latest message, so a conversation is dated
        // by its newest entry and not by its first.
        c.listDate = LatestDate;
        c.date = [](const ZvBase *i) { return Utf8(LatestDate(i)); };
        c.searchTexts = SearchTexts;
        c.page = Page;
        c.csvRecords = CsvRecords;
        // The order must match the values that CsvRecords passes to AppendCsvRecord; a new column
        // has to be added at the same place in both.
        c.csvLabels = {wxTRANSLATE("Conversation"), wxTRANSLATE("Phone Number"),  wxTRANSLATE("Date and Time"),
                       wxTRANSLATE("Type"),         wxTRANSLATE("Sender"),        wxTRANSLATE("Service"),
                       wxTRANSLATE("Text"),         wxTRANSLATE("Attachments"),   wxTRANSLATE("Reactions"),
                       wxTRANSLATE("Edited"),       wxTRANSLATE("Earlier Texts"), wxTRANSLATE("Unsent"),
                       wxTRANSLATE("Reply To"),     wxTRANSLATE("Event")};
        return c;
    }();
    return category;
}
