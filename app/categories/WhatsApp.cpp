// WhatsApp: the chats beside the conversation view, like messages, but each
// chat carries its own media; the page is a transcript per chat with the
// media copied beside it, the CSV a record per message.
#include "CategoryParts.h"

#include "CsvFormat.h"
#include "Exporter.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "KindTable.h"
#include "MediaExport.h"
#include "MessageText.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <memory>

namespace {

// A chat with its messages' type words and its media as photo items.
class WhatsAppChat : public Sms {
public:
    // Declaring the copy constructor below suppresses the implicit default constructor, so it is
    // asked for here.
    WhatsAppChat() = default;
    // A copy would hold the same raw pointers in files, and both destructors would delete them;
    // chats are therefore passed by pointer.
    WhatsAppChat(const WhatsAppChat &) = delete;
    WhatsAppChat &operator=(const WhatsAppChat &) = delete;
    ~WhatsAppChat() override
    {
        for (ZvBase *file : files)
            delete file;
    }

    // Entry i of kinds and of coordinates belongs to messages[i]. MakeChat sets this up, and
    // CsvRecords indexes all three with one counter, without checking.
    std::vector<std::string> kinds;        // beside `messages`: "text", "image", ... (English)
    std::vector<std::string> coordinates;  // beside `messages`: "lat, lon" of a location, else ""
    ItemList files;                        // Photo items, owned
};

const WhatsAppChat &Chat(const ZvBase *item)
{
    return *static_cast<const WhatsAppChat *>(item);
}

// Writes six decimals, so 52.5 becomes "52.500000". The value must be small enough for the buffer:
// Real limits it to 180 either way, and the longest text, "-180.000000", takes 11 of the 32
// characters.
std::string Coordinate(double value)
{
    char text[32];
    // The C locale's form whatever the language: a map address takes points.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, end.ptr);
}

// An address of the place on a map, made of the two numbers alone.
std::string MapAddress(double latitude, double longitude)
{
    // Each number is used twice, in the query for the marker and after the zoom level for the
    // map's centre, so the marker sits in the middle.
    const std::string lat = Coordinate(latitude), lon = Coordinate(longitude);
    return "https://www.openstreetmap.org/?mlat=" + lat + "&mlon=" + lon + "#map=16/" + lat + "/" + lon;
}

// Succeeds only for a node of type real within 180 either way; an integer node is refused, and NaN
// fails both comparisons. The value may already be overwritten when this returns false, so use it
// only after true.
bool Real(plist_t dict, const char *key, double &value)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_REAL)
        return false;
    plist_get_real_val(node, &value);
    return value >= -180 && value <= 180;
}

std::string Words(plist_t dict, const char *key)
{
    return RepairedUtf8(RecordUtf8(dict, key));
}

// The message with another text; everything else stays.
Message WithText(const Message &old, const std::string &text)
{
    Message::Texts texts;
    texts.country = old.country();
    texts.service = old.service();
    texts.text = text;
    texts.date = old.date();
    texts.sender = old.sender();
    texts.senderName = old.senderName();
    // The attachments are read only after hasAttachments() has said yes, as in Page and
    // CsvRecords.
    if (old.hasAttachments())
        texts.attachments = old.attachments();
    Message shown(texts, old.type);
    // The extras are copied because old is const and keeps its own. Without them an event message
    // would lose its event, which CsvRecords reads through extras().
    if (old.extras())
        shown.SetExtras(std::make_unique<MessageExtras>(*old.extras()));
    return shown;
}

// Works in two passes over the same record: AddConversationRecord fills the messages, then the
// loop walks the stored list again to add type words, titles, places and files. The unique_ptr
// frees a half-built chat if something throws; release() hands the finished one to the caller.
ZvBase *MakeChat(plist_t d)
{
    auto chat = std::make_unique<WhatsAppChat>();
    AddConversationRecord(*chat, d);
    plist_t list = plist_dict_get_item(d, ZV_KEY_CHAT_MESSAGES);
    // A missing list, or a node that is not an array, counts as empty, so the loop is skipped.
    const uint32_t n = list && plist_get_node_type(list) == PLIST_ARRAY ? plist_array_get_size(list) : 0;
    size_t index = 0;  // the chat keeps the dictionaries only
    // Two counters run here: i over the stored list, index over the messages. An entry that is not
    // a dictionary advances only i, so in a list of dictionary, string, dictionary the entries 0
    // and 2 meet messages 0 and 1. The second condition stops the loop when the messages run out.
    for (uint32_t i = 0; i < n && index < chat->messages.size(); ++i) {
        plist_t m = plist_array_get_item(list, i);
        if (!m || plist_get_node_type(m) != PLIST_DICT)
            continue;
        chat->kinds.push_back(Words(m, ZV_KEY_WA_KIND));
        const Message &old = chat->messages[index];
        std::string text(old.text());
        // The title is added on a line of its own unless the text already contains it: "See
        // report.pdf" stays as it is, while an empty text becomes just "report.pdf".
        const std::string title = Words(m, ZV_KEY_WA_TITLE);
        // A document or a place reads with its title ...
        if (!title.empty() && text.find(title) == std::string::npos)
            text += (text.empty() ? "" : "\n") + title;
        std::string where;
        double latitude = 0, longitude = 0;
        // Both numbers are needed; with one missing or out of range, the text gets no place and
        // the coordinates entry stays empty.
        if (Real(m, ZV_KEY_WA_LATITUDE, latitude) && Real(m, ZV_KEY_WA_LONGITUDE, longitude)) {
            // ... and a place with its numbers and its map address.
            where = Coordinate(latitude) + ", " + Coordinate(longitude);
            text += (text.empty() ? "" : "\n") + std::string("\xF0\x9F\x93\x8D ") + where + "\n" +
                MapAddress(latitude, longitude);
        }
        // The message is rebuilt only if something was added. Since old refers to this very
        // element, it shows the new message after the assignment.
        if (text != old.text())
            chat->messages[index] = WithText(old, text);
        chat->coordinates.push_back(where);
        // Unlike kinds and coordinates, files has no entry for a message without a file name, so
        // its positions do not match the messages; MediaLinks::Html searches it by name.
        if (RecordItem(m, ZV_KEY_WA_FILE_NAME))
            chat->files.push_back(MakePhoto(m));  // a media message has a photo's keys
        ++index;
    }
    // Pads both lists with empty strings when the stored list had fewer dictionaries than there
    // are messages, so that every message index stays valid.
    chat->kinds.resize(chat->messages.size());
    chat->coordinates.resize(chat->messages.size());
    return chat.release();
}

// Lends the chat's own list; the pointer is good only while the item lives.
const ItemList *ChatFiles(const ZvBase *item)
{
    return &Chat(item).files;
}

// Copies a chat's files into WhatsApp/ once each and links them.
class MediaLinks {
public:
    // Only references are kept, so the context and the result must outlive this object; Page
    // creates it on its stack for one export.
    MediaLinks(const PageContext &context, ExportResult &result) : context_(context), result_(result) {}

    std::string Html(const WhatsAppChat &chat, std::string_view name)
    {
        const Photo *file = nullptr;
        // The search does not stop at the first match, so if several files in a chat share the
        // name, the last one is linked.
        for (const ZvBase *item : chat.files)
            if (Utf8(static_cast<const Photo *>(item)->fileName) == name)
                file = static_cast<const Photo *>(item);
        // An empty name here covers an attachment with no matching file, copying switched off, and
        // a copy that failed; each case ends in a plain label without a link.
        const std::string written = file ? Copy(*file) : std::string();
        if (written.empty())
            return "<div class=\"attachment\">" + PageWord("Attachment") + ": " + EscapeHtml(std::string(name)) +
                "</div>";
        // Link and caption use the name the copy was given, not the name in the message. The
        // address is relative, so the folder has to stay beside the page, and it is encoded as a
        // URL first and escaped for the HTML attribute after that.
        const std::string href = std::string(KindFileName(KindWhatsApp)) + "/" + PageUrlPath(written);
        std::string html = "<div class=\"attachment\"><a href=\"" + EscapeHtml(href) + "\">";
        if (IsPageImageName(written))
            html += "<img src=\"" + EscapeHtml(href) + "\" alt=\"" + EscapeHtml(written) + "\" loading=\"lazy\"><br>";
        return html + EscapeHtml(written) + "</a></div>";
    }

private:
    std::string Copy(const Photo &file)
    {
        // Results are remembered per Photo object, failures included as an empty name, so a file
        // linked twice is neither copied nor reported twice.
        auto done = copied_.find(&file);
        if (done != copied_.end())
            return done->second;
        std::string written;
        if (!context_.copyAttachments)
            return written;
        // The folder is made when the first file needs it, so a page without media leaves no empty
        // folder. After one failure folderError_ is set and no further attempt is made.
        if (folder_.empty() && folderError_ == 0 &&
            !MakeMediaFolder(context_.folder, KindFileName(KindWhatsApp), folder_, folderError_)) {
            // An empty folder_ is the sign of failure, hence the clear. EIO stands in when no
            // error code came back, because a zero would let the next file try again.
            folder_.clear();
            if (folderError_ == 0)
                folderError_ = EIO;
        }
        // With no folder, each file is reported as failed on its own, with the stored reason.
        if (folder_.empty())
            result_.Fail(file.fileName, ReasonOfWriteError(folderError_));
        else  // a file the backup lacks is listed as skipped
            CopyStoredFile(folder_, file.fileName, file.storedPath, file.modified, result_, &written, context_.entry);
        copied_[&file] = written;
        return written;
    }

    const PageContext &context_;
    ExportResult &result_;
    std::map<const Photo *, std::string> copied_;
    std::string folder_;
    int folderError_ = 0;
};

void Page(const ExportRequest &r, const PageContext &context, std::string &out, ExportResult &result)
{
    // One object serves all chosen chats, so they share the folder, its error state and the record
    // of copies.
    MediaLinks links(context, result);
    for (const WhatsAppChat *chat : Chosen<WhatsAppChat>(r)) {
        // A chat without a name is headed by its phone, and the test below then leaves the address
        // out, so the number does not appear twice.
        const wxString title = chat->another.empty() ? chat->phone : chat->another;
        const std::string titleHtml = PageText(title);
        out += "<section class=\"chat\">\n<h2>" + titleHtml;
        if (!chat->phone.empty() && chat->phone != title)
            out += " <span class=\"address\">" + PageText(chat->phone) + "</span>";
        out += "</h2>\n";
        // Starts empty for each chat, so the first dated message brings a day heading; after that,
        // one appears whenever the date differs from that of the message before.
        std::string day;
        for (const Message &m : chat->messages) {
            const std::string thisDay = PageDate(m.date());
            if (thisDay != day) {
                day = thisDay;
                out += "<div class=\"day\">" + EscapeHtml(day) + "</div>\n";
            }
            // Events take a line of their own without sender or attachments, so the sent or
            // received test below never sees them.
            if (m.IsEvent()) {
                out += "<div class=\"chat-event\">" + EscapeHtml(MessageBodyText(m)) + " <span class=\"time\">" +
                    EscapeHtml(PageTime(m.date())) + "</span></div>\n";
                continue;
            }
            const bool sent = m.type != 0;
            out += sent ? "<div class=\"msg sent\">" : "<div class=\"msg received\">";
            // In a chat of two, the other side is the chat's title. The titleHtml text is already
            // escaped and must not be escaped again.
            const std::string who = sent ? PageWord("Me")
                : chat->group            ? EscapeHtml(std::string(MessageSenderText(m)))
                                         : titleHtml;
            out += "<div class=\"who\">" + who + " <span class=\"time\">" + EscapeHtml(PageTime(m.date())) +
                "</span></div>";
            // Files are linked below, so their labels leave the text.
            const std::string text = MessageBodyText(m, [](std::string_view) { return true; });
            if (!text.empty())
                out += "<div class=\"text\">" + LinkifiedText(text) + "</div>";
            if (m.hasAttachments())
                for (std::string_view name : m.attachments())
                    out += links.Html(*chat, name);
            out += "</div>\n";
        }
        out += "</section>\n";
    }
}

void CsvRecords(const ExportRequest &r, std::string &out)
{
    // Values stay English, as the headers do.
    for (const WhatsAppChat *chat : Chosen<WhatsAppChat>(r)) {
        const std::string name = Utf8(chat->another), address = Utf8(chat->phone);
        for (size_t i = 0; i < chat->messages.size(); ++i) {
            const Message &m = chat->messages[i];
            // Several attachments share one CSV field, a name per line: "a.jpg" and "b.jpg" become
            // "a.jpg\nb.jpg".
            std::string files;
            if (m.hasAttachments())
                for (std::string_view a : m.attachments())
                    files += (files.empty() ? "" : "\n") + std::string(a);
            const std::string text = m.IsEvent() ? Utf8OfText(EventText(m.extras()->event))
                                                 : MessageBodyText(m, [](std::string_view) { return true; });
            // The ten values must keep the order of csvLabels in WhatsAppCategory(), since nothing
            // here ties a value to its heading.
            AppendCsvRecord(out,
                            {name, address, std::string(m.date()), m.type != 0 ? "Sent" : "Received",
                             std::string(m.sender()), std::string(m.senderName()), chat->kinds[i], text, files,
                             chat->coordinates[i]});
        }
    }
}

}  // namespace

const Category &WhatsAppCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindWhatsApp;
        // TRANSLATORS: a category of the tree: the chats of the messaging app of this name
        c.name = wxTRANSLATE("WhatsApp");
        c.fileName = "WhatsApp";
        c.word = "whatsapp";
        c.icon = "image/content/whatsapp.png";
        c.scanOrder = 11;
        c.flags = CategoryConversation;
        // Media: the chats' files, copied beside the page.
        c.formats = FormatHtml | FormatCsv | FormatMedia;
        c.makeItem = MakeChat;
        c.chatFiles = ChatFiles;
        // The grid has a row per chat but the CSV a record per message, so these columns carry no
        // CSV function, and csvRecords with csvLabels supplies the file instead.
        c.columns = {
            {wxTRANSLATE("Name"), SortAs::Text, false, [](const ZvBase *i) { return Chat(i).another; }, nullptr},
            {wxTRANSLATE("Last Message"), SortAs::Date, false, ConversationLatestDate, nullptr},
            {wxTRANSLATE("Messages"), SortAs::Text, true, ConversationMessageCount, nullptr},
        };
        c.gridWidth = 280;
        c.listDate = ConversationLatestDate;
        c.date = [](const ZvBase *i) { return Utf8(ConversationLatestDate(i)); };
        c.searchTexts = ConversationSearchTexts;
        c.page = Page;
        c.csvRecords = CsvRecords;
        c.csvLabels = {wxTRANSLATE("Conversation"), wxTRANSLATE("Address"), wxTRANSLATE("Date and Time"),
                       wxTRANSLATE("Type"),         wxTRANSLATE("Sender"),  wxTRANSLATE("Name"),
                       wxTRANSLATE("Message Type"), wxTRANSLATE("Text"),    wxTRANSLATE("Attachments"),
                       wxTRANSLATE("Location")};
        return c;
    }();
    return category;
}
