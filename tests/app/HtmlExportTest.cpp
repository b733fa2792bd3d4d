// HTML pages: documents with a header, a transcript per conversation,
// attachments beside the page, links that work, and texts from other people
// that stay text.
#include "Exporter.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "Paths.h"
#include "TestSupport.h"

#include "Images.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <filesystem>
#include <wx/translation.h>

namespace fs = std::filesystem;

namespace {

// Pages carry a device name that needs escaping.
struct Request : ExportTestRequest {
    // One name covers both kinds of escaping, as it holds an apostrophe as well as angle brackets.
    Request(int kind, const std::string &folder) : ExportTestRequest(kind, folder) { r.deviceName = "Anna's <iPhone>"; }
};

// The texts are passed as views, which need to last only until emplace_back has built the message,
// since a message keeps its own bytes. Sent becomes type 1 and received type 0.
void AddMessage(Sms *chat, const char *date, const char *text, bool sent, const char *sender = "",
                std::vector<std::string_view> attachments = {}, const char *senderName = "")
{
    Message::Texts texts;
    texts.date = date;
    texts.text = text;
    texts.sender = sender;
    texts.senderName = senderName;
    texts.attachments = std::move(attachments);
    chat->messages.emplace_back(texts, sent ? 1 : 0);
}

// The search resumes one character after each hit, so overlapping hits count: "aa" is found twice
// in "aaa". An empty `part` would give the length of the text plus one.
size_t Count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(HtmlEscape, CellTextsAreNeverMarkup)
{
    // Quotes are replaced as well as brackets and ampersands, so the result also fits inside a
    // quoted attribute.
    EXPECT_EQ(EscapeHtml(std::string("<script>alert('x')</script> & \"q\"")),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
    // The wxString form gives UTF-8 and leaves letters outside ASCII as they are instead of
    // turning them into character references.
    EXPECT_EQ(EscapeHtml(wxString::FromUTF8("Grüße <b>東京</b>")), "Grüße &lt;b&gt;東京&lt;/b&gt;");
}

TEST(HtmlEscape, NoteBodiesKeepOnlyHarmlessFormatting)
{
    // Allowed tags are written anew in lower case and without attributes, so styles and handlers
    // vanish; other tags become visible text. Nesting is repaired: a stray closing tag is dropped
    // and an open one is closed at the end. Numeric references and the known named one stay, while
    // "&bogus" gets its ampersand escaped. In the last row the bracket inside the quoted title
    // already ends the tag, so the remainder, from the b on, comes out as text.
    const struct {
        const char *body;
        const char *html;
    } cases[] = {
        {"<div>Shopping</div><div><br></div><ul><li>milk</li><li>eggs</li></ul>",
         "<div>Shopping</div><div><br></div><ul><li>milk</li><li>eggs</li></ul>"},
        {"<B>bold</B> <i>it</i><br/>x", "<b>bold</b> <i>it</i><br>x"},
        {"<div style=\"background:url(https://evil.example/p)\" onclick=\"x()\">t</div>", "<div>t</div>"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"<a href=\"javascript:x()\">link</a>", "&lt;a href=&quot;javascript:x()&quot;&gt;link&lt;/a&gt;"},
        {"<iframe src=\"https://evil.example\"></iframe>",
         "&lt;iframe src=&quot;https://evil.example&quot;&gt;&lt;/iframe&gt;"},
        {"<!-- c --><style>*{}</style>", "&lt;!-- c --&gt;&lt;style&gt;*{}&lt;/style&gt;"},
        {"<b>open <i>nested</b> after", "<b>open <i>nested</i></b> after"},  // closes what is inside
        {"</div>stray", "stray"},
        {"<p>unclosed", "<p>unclosed</p>"},
        {"1 < 2 && 3 > 2", "1 &lt; 2 &amp;&amp; 3 &gt; 2"},
        {"&amp; &#39; &#x1F600; &bogus", "&amp; &#39; &#x1F600; &amp;bogus"},
        {"<b", "&lt;b"},
        {"<bx>no</bx>", "&lt;bx&gt;no&lt;/bx&gt;"},
        {"<div title=\"a>b\">t</div>", "<div>b&quot;&gt;t</div>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SanitizeNoteHtml(c.body), c.html) << c.body;
}

// The test framework builds a new fixture for each test, so `out` starts out fresh and pages of
// one test are not seen by another.
class ExportPages : public ::testing::Test {
protected:
    TempFolder out;
    // Reads the page as raw bytes, so the expected texts in the tests are compared as UTF-8.
    // `name` is relative to the export folder.
    std::string Page(const char *name) { return ReadBytes(out / name); }
};

TEST_F(ExportPages, PageIsADocumentWithDeviceAndExportTime)
{
    // The test program sits in a staged bin/ folder with the real template beside it.
    ASSERT_TRUE(Exists(std::string(GetTemplatePath().utf8_str())));
    // The page shows the export time in local time, so the zone is pinned; elsewhere the expected
    // 22:13, and perhaps the date, would differ.
    ScopedEnv tz("TZ", "UTC");
    Request q(KindCallHistory, out.dir());
    q.Add<CallHistory>()->name = "Anna";
    // Limits the export to the page, which the check for a missing CSV at the end relies on.
    q.r.formats = FormatHtml;
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(result.written, 1);
    const std::string page = Page("Call History.html");
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("Content-Security-Policy"), std::string::npos);
    EXPECT_NE(page.find("<title>\nCall History\n</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>Call History</h1>"), std::string::npos);
    EXPECT_NE(page.find("Anna&#39;s &lt;iPhone&gt;"), std::string::npos);
    EXPECT_NE(page.find("2023-11-14 22:13"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    // Long words wrap only where they must: never broken anywhere.
    EXPECT_EQ(page.find("overflow-wrap: anywhere"), std::string::npos);
    // This marker is where the content goes in the template; finding it in the result would mean
    // the page was not filled in.
    EXPECT_EQ(page.find("<!-- page -->"), std::string::npos);
    EXPECT_FALSE(Exists(out / "Call History.csv"));  // only the chosen format
}

TEST_F(ExportPages, ConversationIsATranscriptWithDaysSendersAndAttachments)
{
    TempFolder backup;
    // A real JPEG, while the PDF is just a few bytes: the copies are compared with these contents
    // further down.
    const std::string jpg = sample::MakeJpeg(64, 48, 1);
    WriteBytes(backup / "stored-photo", jpg);
    WriteBytes(backup / "stored-doc", "%PDF-1.4");
    ItemList attachments;
    // Each pair is the name a message uses and the name of the stored file. The empty second name
    // makes an attachment that the backup lists but has no file for.
    for (const auto &a : {std::make_pair("IMG_0001.JPG", "stored-photo"), std::make_pair("plan b.pdf", "stored-doc"),
                          std::make_pair("gone.png", "")}) {
        auto *p = new Photo;
        p->fileName = a.first;
        p->storedPath = *a.second ? backup / a.second : std::string();
        p->path = wxString::FromUTF8(p->storedPath.c_str());
        attachments.push_back(p);
    }
    // The user's own file of the same name stays; the copy gets a number.
    fs::create_directory(out / "Attachments");
    WriteBytes(out / "Attachments/IMG_0001.JPG", "mine");

    Request q(KindMessages, out.dir());
    // The request only points at the list. The items stay with this test, which deletes them after
    // the export has used them.
    q.r.attachments = &attachments;
    auto *group = q.Add<Sms>();
    group->another = "Climbing crew";
    AddMessage(group, "2024-03-01 09:15:00", "see https://example.com/route?a=1&b=2.", false, "+15550001");
    AddMessage(group, "2024-03-01 09:16:00", "ok", false, "+15550002");
    // A sender the address book knows is named; the placeholder character of
    // an attachment leaves the text.
    AddMessage(group, "2024-03-01 09:17:00", "\xEF\xBF\xBClook", false, "+15550004", {}, "Emma Hartley");
    // Messages refer to attachments by file name, which is how the page finds the stored files in
    // the list above. This one covers a picture, another document and a file that is gone.
    AddMessage(group, "2024-03-02 18:00:00", "photos", true, "", {"IMG_0001.JPG", "plan b.pdf", "gone.png"});
    auto *single = q.Add<Sms>();
    single->another = "Ben";
    single->phone = "+15550003";
    AddMessage(single, "2024-03-02 07:00:00", "<script>alert(1)</script>", false, "+15550003");
    // The picture appears a second time, from another conversation, to show that the copy already
    // made is used again.
    AddMessage(single, "2024-03-02 07:01:00", "same picture", false, "", {"IMG_0001.JPG"});

    const ExportResult result = ExportKind(q.r);
    const std::string page = Page("Messages.html");
    // Two conversations, three day separators (two in the group, one for Ben).
    EXPECT_EQ(Count(page, "<section class=\"chat\">"), 2u);
    EXPECT_EQ(Count(page, "<div class=\"day\">"), 3u);
    // The group has three received messages and one sent, and Ben's chat two received ones, which
    // makes 1 and 5.
    EXPECT_EQ(Count(page, "class=\"msg sent\""), 1u);
    EXPECT_EQ(Count(page, "class=\"msg received\""), 5u);
    // Group members are named by their address; a one-to-one chat by its name.
    EXPECT_NE(page.find("<div class=\"who\">+15550001 "), std::string::npos);
    EXPECT_NE(page.find("<div class=\"who\">+15550002 "), std::string::npos);
    EXPECT_NE(page.find("<div class=\"who\">Ben "), std::string::npos);
    EXPECT_NE(page.find("<div class=\"who\">Emma Hartley "), std::string::npos);
    EXPECT_NE(page.find("<div class=\"text\">look</div>"), std::string::npos);
    // Clickable, escaped, without the sentence's full stop.
    EXPECT_NE(page.find("<a href=\"https://example.com/route?a=1&amp;b=2\">https://example.com/route?a=1&amp;b=2</a>."),
              std::string::npos);
    // The whole page is searched, so this also requires that the template has no plain script
    // element of its own.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Attachments are copied once, linked, and images shown inline.
    EXPECT_EQ(ReadBytes(out / "Attachments/IMG_0001.JPG"), "mine");
    EXPECT_EQ(ReadBytes(out / "Attachments/IMG_0001 (2).JPG"), jpg);
    EXPECT_EQ(ReadBytes(out / "Attachments/plan b.pdf"), "%PDF-1.4");
    // A third name would mean that the picture was copied again for Ben's chat.
    EXPECT_FALSE(Exists(out / "Attachments/IMG_0001 (3).JPG"));
    // The link is percent-encoded: in "IMG_0001 (2).JPG" the space becomes %20 and the brackets
    // %28 and %29. It appears twice, once in each conversation.
    EXPECT_EQ(Count(page, "<img src=\"Attachments/IMG_0001%20%282%29.JPG\""), 2u);
    EXPECT_NE(page.find("<a href=\"Attachments/plan%20b.pdf\">plan b.pdf</a>"), std::string::npos);
    EXPECT_NE(page.find("gone.png"), std::string::npos);  // named, not linked
    // Two conversations and two copied attachments written; the missing one skipped.
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.failed, 0);
    // The items were made with new above and are deleted through their base class; the list itself
    // holds bare pointers.
    for (ZvBase *p : attachments)
        delete p;
}

TEST_F(ExportPages, EveryTextCategoryReadsAsADocument)
{
    // `part` is a piece of the category's own layout, so a page that fell back to a plain table
    // would fail.
    const struct {
        int kind;
        const char *file;
        const char *part;
    } cases[] = {
        {KindContacts, "Contacts.html", "<section class=\"card\">"},
        {KindNotes, "Notes.html", "<article class=\"note\">"},
        {KindSafari, "Safari.html", "<a href=\"https://example.org/a\">"},
        {KindCalendar, "Calendar.html", "<div class=\"day\">2024-05-01</div>"},
        {KindReminders, "Reminders.html", "&#9745; "},
    };
    for (const auto &c : cases) {
        Request q(c.kind, out.dir());
        // Calendar and reminder entries share one item type, so the default branch serves both.
        // The calendar row looks for the day taken from startDate, the reminder row for the ticked
        // box that goes with the status "Completed".
        switch (c.kind) {
        case KindContacts: {
            auto *p = q.Add<Contact>();
            p->name = "Anna";
            auto *v = new ContactProperty;
            v->label = "home";
            v->value = "https://anna.example";
            p->properties.push_back(v);
            break;
        }
        // The script element is there for the check below, which requires that it does not reach
        // the page as markup.
        case KindNotes: q.Add<Note>()->body = "<b>bold</b><script>x</script>"; break;
        case KindSafari: q.Add<SafariHistory>()->url = "https://example.org/a"; break;
        default: {
            auto *e = q.Add<Calendar>();
            e->title = "Picnic";
            e->startDate = "2024-05-01 12:00:00";
            e->status = "Completed";
        }
        }
        q.r.formats = FormatHtml;
        ExportKind(q.r);
        const std::string page = Page(c.file);
        EXPECT_NE(page.find(c.part), std::string::npos) << c.file;
        EXPECT_EQ(page.find("<script>x"), std::string::npos) << c.file;
    }
    // The pages stay in the fixture's folder until the test ends, so the contact page can be read
    // again here. A property value that is a web address becomes a link.
    EXPECT_NE(Page("Contacts.html").find("<a href=\"https://anna.example\">"), std::string::npos);
}

TEST(LinkifiedText, OnlyWebAddressesBecomeLinks)
{
    const struct {
        const char *text;
        const char *html;
    } cases[] = {
        {"plain", "plain"},
        {"go to www.example.com, now", "go to <a href=\"https://www.example.com\">www.example.com</a>, now"},
        {"(http://a.example/x)", "(<a href=\"http://a.example/x\">http://a.example/x</a>)"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"xhttp://no", "xhttp://no"},
        {"http://a.example/\"onmouseover=\"x",
         "<a href=\"http://a.example/\">http://a.example/</a>&quot;onmouseover=&quot;x"},
        {"line\nbreak", "line<br>break"},
        {"http://", "http://"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkifiedText(c.text), c.html) << c.text;
}

// The page of a German export is German throughout, and keeps its English
// file name so that a folder of exports reads the same in every language.
TEST_F(ExportPages, GermanExportIsGermanThroughout)
{
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(RESTAVIO_TEST_CATALOGUES);
    auto *translations = new wxTranslations;
    // The global slot takes ownership of the object, so it is not deleted here.
    wxTranslations::Set(translations);
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("language"));

    Request q(KindCallHistory, out.dir());
    q.Add<CallHistory>()->name = "Anna";
    // Both formats come from one export, so the translated page and the untranslated CSV are made
    // under the same language setting.
    q.r.formats = FormatHtml | FormatCsv;
    ExportKind(q.r);
    // Reset before the checks, so that a failed assertion below cannot leave German active for
    // later tests. The files are already written by now.
    wxTranslations::Set(nullptr);

    ASSERT_TRUE(Exists(out / "Call History.html"));
    const std::string page = Page("Call History.html");
    EXPECT_NE(page.find("<h1>Anrufliste</h1>"), std::string::npos);
    EXPECT_NE(page.find("<th>Telefonnummer</th>"), std::string::npos);
    EXPECT_NE(page.find("Gerät: "), std::string::npos);
    EXPECT_NE(page.find("Exportiert: "), std::string::npos);
    // The English heading has to be gone, not just joined by the German one. The 20 bytes compared
    // below are the three of the byte order mark and the 17 of "Name,Phone Number".
    EXPECT_EQ(page.find("<th>Phone Number</th>"), std::string::npos);
    // The CSV keeps its English header in every language.
    EXPECT_EQ(ReadBytes(out / "Call History.csv").substr(0, 20), "\xEF\xBB\xBFName,Phone Number");
}
