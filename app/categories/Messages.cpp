// Messages: a narrow list of conversations beside the conversation view;
// the page is a transcript per conversation, the CSV a record per message.
#include "CategoryParts.h"

#include "CsvFormat.h"
#include "Exporter.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "ItemMakers.h"
#include "ItemModel.h"
#include "KindTable.h"
#include "MediaExport.h"
#include "MessageText.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>

namespace {

const Sms &Chat(const ZvBase *item)
{
    return *static_cast<const Sms *>(item);
}

// A conversation is listed by its latest message.
wxString LatestDate(const ZvBase *item)
{
    std::string_view latest;
    for (const Message &m : Chat(item).messages)
        latest = std::max(latest, m.date());
    return ShownText(latest);
}

// Copies a message's attachments into Attachments/ once each and links them.
class AttachmentLinks {
public:
    AttachmentLinks(const PageContext &context, ExportResult &result)
        : context_(context), result_(result), copied_(context.copied ? *context.copied : own_)
    {
        if (context.attachments)
            for (const ZvBase *item : *context.attachments) {
                const auto *photo = static_cast<const Photo *>(item);
                byName_.emplace(Utf8(photo->fileName), photo);
            }
    }

    std::string Html(std::string_view name)
    {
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
        if (file.empty())
            return "<div class=\"attachment\">" + PageWord("Attachment") + ": " + EscapeHtml(key) + "</div>";
        const std::string href = "Attachments/" + PageUrlPath(file);
        std::string html = "<div class=\"attachment\"><a href=\"" + EscapeHtml(href) + "\">";
        if (IsPageImageName(file))
            html += "<img src=\"" + EscapeHtml(href) + "\" alt=\"" + EscapeHtml(file) + "\" loading=\"lazy\"><br>";
        html += EscapeHtml(file) + "</a></div>";
        return html;
    }

private:
    std::string Copy(const std::string &key)
    {
        if (!context_.copyAttachments)
            return std::string();
        auto found = byName_.find(key);
        if (found == byName_.end())
            return std::string();
        if (folder_.empty() && folderError_ == 0) {
            if (!MakeMediaFolder(context_.folder, KindFileName(KindMessageAttachments), folder_, folderError_)) {
                folder_.clear();
                if (folderError_ == 0)
                    folderError_ = EIO;
            }
        }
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
    std::map<std::string, std::string> &copied_;
    std::string folder_;
    int folderError_ = 0;
};

void Page(const ExportRequest &r, const PageContext &context, std::string &out, ExportResult &result)
{
    AttachmentLinks links(context, result);
    for (const Sms *s : Chosen<Sms>(r)) {
        std::set<std::string_view> senders;
        for (const Message &m : s->messages)
            if (m.type == 0 && !m.sender().empty())
                senders.insert(m.sender());
        const bool group = s->group || senders.size() > 1;
        const wxString title = s->another.empty() ? s->phone : s->another;
        const std::string titleHtml = PageText(title);
        out += "<section class=\"chat\">\n<h2>" + titleHtml;
        if (!s->phone.empty() && s->phone != title)
            out += " <span class=\"address\">" + PageText(s->phone) + "</span>";
        out += "</h2>\n";
        std::string day;
        for (const Message &m : s->messages) {
            const std::string thisDay = PageDate(m.date());
            if (thisDay != day) {
                day = thisDay;
                out += "<div class=\"day\">" + EscapeHtml(day) + "</div>\n";
            }
            const MessageExtras *x = m.extras();
            if (x && (!x->event.action.empty() || x->unsent)) {
                out += "<div class=\"chat-event\">" + EscapeHtml(MessageBodyText(m)) + " <span class=\"time\">" +
                    EscapeHtml(PageTime(m.date())) + "</span></div>\n";
                continue;
            }
            const bool sent = m.type != 0;
            out += sent ? "<div class=\"msg sent\">" : "<div class=\"msg received\">";
            std::string who;
            if (sent)
                who = PageWord("Me");
            else if (group)
                who = EscapeHtml(std::string(MessageSenderText(m)));
            else
                who = titleHtml;
            out += "<div class=\"who\">" + who + " <span class=\"time\">" + EscapeHtml(PageTime(m.date())) +
                "</span></div>";
            if (x && x->replyTo >= 0 && size_t(x->replyTo) < s->messages.size())
                out += "<div class=\"quote\">" +
                    PageText(ReplyQuote(ShownText(MessageBodyText(s->messages[size_t(x->replyTo)])))) + "</div>";
            // Attachments are linked below, so their placeholders leave the text.
            const std::string text = MessageBodyText(m, [](std::string_view) { return true; });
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
            std::string replyTo;
            if (x.replyTo >= 0 && size_t(x.replyTo) < s->messages.size())
                replyTo = MessageBodyText(s->messages[size_t(x.replyTo)], everyName);
            // An event's row keeps its place, with its sentence in its own column.
            const std::string text = event || x.unsent ? std::string() : MessageBodyText(m, everyName);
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
    size_t count = 0;
    for (const Message &m : Chat(item).messages)
        count += !m.IsEvent();
    return wxString::Format("%zu", count);
}

void GoOn(ZvBase &item, plist_t record)
{
    AddToSms(static_cast<Sms &>(item), record);
}

}  // namespace

const Category &MessagesCategory()
{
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
        c.makeItem = MakeSms;
        c.goesOn = SmsGoesOn;
        c.addTo = GoOn;
        c.columns = {
            {wxTRANSLATE("Name"), SortAs::Text, false, [](const ZvBase *i) { return Chat(i).another; }, nullptr},
            {wxTRANSLATE("Phone Number"), SortAs::Text, false, [](const ZvBase *i) { return Chat(i).phone; }, nullptr},
            {wxTRANSLATE("Last Message"), SortAs::Date, false, LatestDate, nullptr},
            {wxTRANSLATE("Messages"), SortAs::Text, true, MessageCount, nullptr},
        };
        // A narrow list: the conversation view fills the rest of the grid's place.
        c.gridWidth = 280;
        c.listDate = LatestDate;
        c.page = Page;
        c.csvRecords = CsvRecords;
        c.csvLabels = {wxTRANSLATE("Conversation"), wxTRANSLATE("Phone Number"),  wxTRANSLATE("Date and Time"),
                       wxTRANSLATE("Type"),         wxTRANSLATE("Sender"),        wxTRANSLATE("Service"),
                       wxTRANSLATE("Text"),         wxTRANSLATE("Attachments"),   wxTRANSLATE("Reactions"),
                       wxTRANSLATE("Edited"),       wxTRANSLATE("Earlier Texts"), wxTRANSLATE("Unsent"),
                       wxTRANSLATE("Reply To"),     wxTRANSLATE("Event")};
        return c;
    }();
    return category;
}
