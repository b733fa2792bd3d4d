// CSV, vCard and iCalendar files, read back with real parsers of each format
// (Python's csv module, vobject, icalendar), and the escaping that keeps
// other people's texts from turning into formulas or broken lines.
#include "CsvFormat.h"
#include "Exporter.h"
#include "NoteText.h"
#include "TestSupport.h"
#include "VCardFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using Request = ExportTestRequest;

// Runs a Python script with the file as its argument; its standard output.
std::string Python(const std::string &script, const std::string &file, const TempFolder &tmp)
{
    // The script is written anew on each call, so one folder can serve several scripts. Both paths
    // are put in single quotes for the shell and so must not contain one. Error output is joined
    // to standard output, which makes a Python traceback appear in the failed comparison.
    WriteBytes(tmp / "check.py", script);
    // The parsers are Debian packages, installed for the system interpreter.
    const std::string command = "/usr/bin/python3 '" + (tmp / "check.py") + "' '" + file + "' 2>&1";
    std::string out;
    // If the shell cannot be started the result stays empty, which fails the caller's comparison.
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Adds one address book value to the contact. Simple values go into `value`; compound ones, such
// as a postal address, leave it empty and pass named parts instead. The contact's list keeps the
// pointer.
ContactProperty *AddValue(Contact *c, int64_t property, const char *label, const char *value,
                          std::vector<std::pair<std::string, const char *>> parts = {})
{
    auto *p = new ContactProperty;
    p->property = property;
    p->label = wxString::FromUTF8(label);
    p->value = wxString::FromUTF8(value);
    for (const auto &part : parts)
        p->parts.emplace_back(part.first, wxString::FromUTF8(part.second));
    c->properties.push_back(p);
    return p;
}

}  // namespace

// Two steps show in the results. A text that starts like a formula gets an apostrophe in front,
// and then a field with a comma, quote or line break is wrapped in quotes with its inner quotes
// doubled. The HYPERLINK case goes through both. A leading plus or minus alone is not enough: the
// phone number and -12.5 stay as they are, while "+cmd" is defused.
TEST(CsvFormat, FieldsAreQuotedAndFormulasDefused)
{
    const struct {
        const char *field;
        const char *written;
    } cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=HYPERLINK(\"http://evil.example\")", "\"'=HYPERLINK(\"\"http://evil.example\"\")\""},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"+1 (555) 010-0000", "+1 (555) 010-0000"},  // a number stays a number
        {"-12.5", "-12.5"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string out;
        // A record of one field, so what follows the field is just the CRLF that ends the record.
        AppendCsvRecord(out, {c.field});
        EXPECT_EQ(out, std::string(c.written) + "\r\n") << c.field;
    }
}

TEST(TextFormats, CsvOfEveryTextCategoryReadsBack)
{
    TempFolder out;
    Request q(KindMessages, out.dir(), FormatCsv);
    auto *chat = q.Add<Sms>();
    chat->another = wxString::FromUTF8("Zoë, \"Z\"");
    chat->phone = "+15550001";
    Message::Texts texts;
    texts.date = "2024-03-01 09:15:00";
    // Holds a comma, a semicolon, quotes and a CRLF at once; the line break must stay inside the
    // field and not start a new record.
    texts.text = "Grüße,\r\nzweite Zeile; \"zitiert\"";
    texts.attachments = {"IMG_1.JPG", "b.pdf"};
    chat->messages.emplace_back(texts, 0);
    EXPECT_EQ(ExportKind(q.r).written, 1);
    // newline='' hands the line breaks to the csv module unchanged, utf-8-sig drops a byte order
    // mark if there is one, and strict=True turns faulty quoting into an error.
    const std::string parsed = Python(
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig'), strict=True))\n"
        "print(len(rows), len(rows[0]), len(rows[1]))\n"
        "print(repr(rows[1][0]), repr(rows[1][6]), repr(rows[1][7]))\n",
        out / "Messages.csv", out);
    // The header and the single message make two rows of 14 columns. Column 0 is the other party,
    // column 6 the text and column 7 the attachment names, joined by a line break.
    EXPECT_EQ(parsed, "2 14 14\n'Zoë, \"Z\"' 'Grüße,\\r\\nzweite Zeile; \"zitiert\"' 'IMG_1.JPG\\nb.pdf'\n");
}

TEST(TextFormats, ContactsAsVCardKeepEveryValue)
{
    TempFolder out;
    Request q(KindContacts, out.dir(), FormatVcf);
    auto *anna = q.Add<Contact>();
    anna->name = wxString::FromUTF8("Anna Müller");
    anna->organization = "Acme, Inc.";
    anna->department = "R&D";
    anna->birthday = "1990-04-12 00:00:00";
    anna->note = "likes ; and , and \\ and\nnew lines";
    // The address book's property number decides each value's kind, never
    // its characters: a lettered number is a number, a date a date.
    AddValue(anna, 3, "Mobile", "+49 170 1234567");
    AddValue(anna, 3, "Mobile", "0170 7654321");
    AddValue(anna, 3, "Main", "1-800-MY-APPLE");
    AddValue(anna, 4, "home", "anna@example.org");
    AddValue(anna, 4, "work", "anna.mueller@acme.example");
    AddValue(anna, 3, "Dad's line", "+1 555 0100");
    // An address comes as named parts, since its components go to separate places in the ADR
    // value.
    AddValue(
        anna, 5, "home", "",
        {{"Street", "Hauptstraße 1"}, {"ZIP", "10115"}, {"City", "Berlin"}, {"CountryCode", "de"}, {"Country", "Germany"}});
    // The address alone has 82 characters, so its line has to be folded, and the parser must get
    // it back in one piece.
    AddValue(anna, 22, "HomePage", "https://anna.example/a-very-long-path/that/goes/on/and/on/until/the/line/must/fold");
    // The same property number leads to two places: the label "Anniversary" gives the ANNIVERSARY
    // property, another label gives X-ABDATE.
    AddValue(anna, 12, "Anniversary", "2011-08-18");
    AddValue(anna, 12, "Name day", "2011-07-26");
    AddValue(anna, 13, "work", "", {{"service", "Jabber"}, {"username", "anna@chat.example"}});
    AddValue(anna, 23, "Spouse", "Max Müller");
    AddValue(anna, 46, "", "", {{"service", "Twitter"}, {"username", "annam"}, {"url", "https://x.example/annam"}});
    // Not a well-formed address, yet it is written as an e-mail because its property number is 4.
    AddValue(anna, 4, "other", "not@an@address, but kept");
    // A number with no matching vCard property is not dropped; it becomes an extra note with its
    // label in front.
    AddValue(anna, 99, "other", "some value of no known kind");
    // A card needs a formatted name, so a contact without one takes its organisation's.
    q.Add<Contact>()->organization = "Only An Organisation";
    EXPECT_EQ(ExportKind(q.r).written, 2);

    // Lists are sorted before printing, so the test does not depend on the order in which values
    // of one kind are written.
    const std::string parsed = Python("import sys, vobject\n"
                                      "cards = list(vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()))\n"
                                      "print(len(cards))\n"
                                      "a = cards[0]\n"
                                      "print(a.version.value, a.fn.value)\n"
                                      "print(sorted(t.value for t in a.contents['tel']))\n"
                                      "print(sorted(e.value for e in a.contents['email']))\n"
                                      "print(len(a.contents['adr']))\n"
                                      "adr = a.adr.value\n"
                                      "print(adr.street, adr.city, adr.code, adr.country)\n"
                                      "print(a.bday.value, a.org.value)\n"
                                      "print(a.url.value)\n"
                                      "print(a.anniversary.value, a.contents['x-abdate'][0].value)\n"
                                      "print(a.impp.value, a.related.value, a.contents['x-socialprofile'][0].value)\n"
                                      "print(sorted(n.value for n in a.contents['note']))\n"
                                      "print(cards[1].fn.value)\n",
                                      out / "Contacts.vcf", out);
    EXPECT_EQ(parsed,
              "2\n"
              "4.0 Anna Müller\n"
              "['+1 555 0100', '+49 170 1234567', '0170 7654321', '1-800-MY-APPLE']\n"
              "['anna.mueller@acme.example', 'anna@example.org', 'not@an@address, but kept']\n"
              "1\n"
              "Hauptstraße 1 Berlin 10115 Germany\n"
              "19900412 ['Acme, Inc.', 'R&D']\n"
              "https://anna.example/a-very-long-path/that/goes/on/and/on/until/the/line/must/fold\n"
              "20110818 20110726\n"
              "xmpp:anna@chat.example Max Müller https://x.example/annam\n"
              "['likes ; and , and \\\\ and\\nnew lines', 'other: some value of no known kind']\n"
              "Only An Organisation\n")
        << parsed;
    // Lines are folded at 75 octets and end in CRLF.
    const std::string text = ReadBytes(out / "Contacts.vcf");
    // Measures the raw file, because the parser has already joined the folded lines. Lengths are
    // in bytes, so an umlaut counts as two. A last line without CRLF fails the ASSERT inside the
    // loop.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 75u);
        start = end + 2;
    }
}

TEST(TextFormats, CalendarAndRemindersAsICalendar)
{
    TempFolder out;
    // Has to be in force before the export, which turns local times into UTC. At UTC-3, 17:00
    // becomes 20:00 and 18:30 becomes 21:30.
    ScopedEnv tz("TZ", "America/Sao_Paulo");
    Request events(KindCalendar, out.dir(), FormatIcs);
    auto *meeting = events.Add<Calendar>();
    meeting->title = "Review; budget, Q1";
    meeting->startDate = "2015-03-10 17:00:00";  // local wall clock, UTC-3
    meeting->endDate = "2015-03-10 18:30:00";
    meeting->allDay = "NO";
    meeting->location = "Room 3B";
    auto *offsite = events.Add<Calendar>();
    offsite->title = "Offsite";
    offsite->startDate = "2015-03-21";  // an all-day item, as a date
    // The stored end names the last day of the event, whereas DTEND is exclusive, so 22 March is
    // written as 23 March. The holiday below, ending at 23:59:59 on 3 April, becomes 4 April by
    // the same rule.
    offsite->endDate = "2015-03-22";
    offsite->allDay = "YES";
    auto *holiday = events.Add<Calendar>();
    holiday->title = "Holiday";
    holiday->startDate = "2015-04-03 00:00:00";
    holiday->endDate = "2015-04-03 23:59:59";
    holiday->allDay = "YES";
    EXPECT_EQ(ExportKind(events.r).written, 3);

    Request todos(KindReminders, out.dir(), FormatIcs);
    auto *done = todos.Add<Calendar>();
    done->title = "Pay bill";
    // A reminder's start date is written as its due time: 09:00 local is 12:00 UTC.
    done->startDate = "2015-03-05 09:00:00";
    done->status = "Completed";
    // Has no date, so the entry must come without a DUE property, which the script prints as "-".
    auto *open = todos.Add<Calendar>();
    open->title = "Renew passport";
    open->status = "Uncompleted";
    EXPECT_EQ(ExportKind(todos.r).written, 2);

    // One script serves both files. isoformat() prints a plain date without a time, so the output
    // also shows whether an all-day event was written as a date.
    const std::string script =
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "for c in cal.walk():\n"
        "    if c.name == 'VEVENT':\n"
        "        print(c['summary'], c.decoded('dtstart').isoformat(), c.decoded('dtend').isoformat())\n"
        "    if c.name == 'VTODO':\n"
        "        due = c.decoded('due').isoformat() if 'due' in c else '-'\n"
        "        print(c['summary'], c['status'], due, bool(c.get('uid')))\n";
    EXPECT_EQ(Python(script, out / "Calendar.ics", out),
              "Review; budget, Q1 2015-03-10T20:00:00+00:00 2015-03-10T21:30:00+00:00\n"
              "Offsite 2015-03-21 2015-03-23\n"
              "Holiday 2015-04-03 2015-04-04\n");
    EXPECT_EQ(Python(script, out / "Reminders.ics", out),
              "Pay bill COMPLETED 2015-03-05T12:00:00+00:00 True\n"
              "Renew passport NEEDS-ACTION - True\n");
}

// A note's body as its text, line for line, in both stored shapes: current
// stores write each break as "<br>\n", older ones a <div> per line.
TEST(NoteBodyText, GivesTheNoteLineForLine)
{
    // A break followed by its newline counts once, a closing div and the next opening one make one
    // line change, and a div holding just a break gives one blank line. A break at the very end
    // adds no line, but the blank before it is kept.
    const struct {
        const char *body;
        const char *text;
    } cases[] = {
        {"My iOS 17 Note<br>\nTest note 1", "My iOS 17 Note\nTest note 1"},
        {"Title<br>\n<br>\nafter a blank line. <br>\n", "Title\n\nafter a blank line. "},
        {"Title<br>\r\nnext", "Title\nnext"},
        {"Parking<div>Level P2, bay 214</div>", "Parking\nLevel P2, bay 214"},
        {"Plan<div>one</div><div><br></div><div>two</div>", "Plan\none\n\ntwo"},
        {"<div>Shopping</div>\n<div>Milk &amp; eggs</div>", "Shopping\nMilk & eggs"},
        {"a <b>bold</b> word &lt;3 &#233;t&#xE9; &quot;q&quot; &#39;s&#39;", "a bold word <3 été \"q\" 's'"},
        {"two\nlines", "two\nlines"},
        {"&bogus; & &#; &#99999999;", "&bogus; & &#; &#99999999;"},
        {"cut <b", "cut <b"},
        {"", ""},
    };
    // Decimal and hexadecimal references both decode, so 233 and E9 give the same letter. What
    // cannot be decoded stays as written: an unknown name, a reference without digits, a number
    // beyond Unicode's last code point, and a tag that is not closed.
    for (const auto &c : cases)
        EXPECT_EQ(NoteBodyText(c.body), c.text) << c.body;
}

// Reactions, edits, unsending, replies and events have columns of their own;
// an event keeps its row, with its sentence in the last column.
TEST(TextFormats, CsvOfMessagesNamesReactionsEditsRepliesAndEvents)
{
    TempFolder out;
    Request q(KindMessages, out.dir(), FormatCsv);
    auto *chat = q.Add<Sms>();
    chat->another = "Trip";
    Message::Texts texts;
    texts.date = "2024-03-01 09:15:00";
    texts.text = "See you at 8";
    chat->messages.emplace_back(texts, 0);
    auto hello = std::make_unique<MessageExtras>();
    // Each reaction holds a kind, an emoji, an address and a name. The sender is shown by name,
    // failing that by address, and as "me" when both are empty. The kind "emoji" takes its sign
    // from the second field.
    hello->reactions = {{"love", "", "+15550101", "Anna"}, {"like", "", "", ""}, {"emoji", "\xF0\x9F\x8E\x89", "x@y", ""}};
    // Extras attach to the message added last, so this must come before the next emplace_back.
    chat->messages.back().SetExtras(std::move(hello));
    texts.text = "Meet at the station";
    chat->messages.emplace_back(texts, 1);
    auto edited = std::make_unique<MessageExtras>();
    edited->edited = "2024-03-01 09:20:00";
    edited->edits = {"Meet at 7", "Meet at the park"};
    // An index into the conversation's messages; 0 is the first one, whose text "See you at 8"
    // then appears in the reply column.
    edited->replyTo = 0;
    chat->messages.back().SetExtras(std::move(edited));
    // `texts` is reused, so the event and the unsent message below keep the date but have no text
    // of their own.
    texts.text = "";
    chat->messages.emplace_back(texts, 0);
    auto event = std::make_unique<MessageExtras>();
    event->event = {"renamed", "Anna", "", "Trip"};
    chat->messages.back().SetExtras(std::move(event));
    chat->messages.emplace_back(texts, 1);
    auto unsent = std::make_unique<MessageExtras>();
    unsent->unsent = true;
    chat->messages.back().SetExtras(std::move(unsent));
    // Counts conversations, not messages: four messages in one chat give 1.
    EXPECT_EQ(ExportKind(q.r).written, 1);
    // The header row is skipped, and the first six columns are cut off, leaving the text,
    // attachments, reactions, time of the edit, earlier texts, unsent mark, replied-to text and
    // event sentence.
    const std::string parsed = Python("import csv, sys\n"
                                      "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))\n"
                                      "for row in rows[1:]: print(repr(row[6:]))\n",
                                      out / "Messages.csv", out);
    EXPECT_EQ(parsed,
              "['See you at 8', '', '\xE2\x9D\xA4\xEF\xB8\x8F Anna; \xF0\x9F\x91\x8D me; \xF0\x9F\x8E\x89 x@y', '', '', '', "
              "'', '']\n"
              "['Meet at the station', '', '', '2024-03-01 09:20:00', 'Meet at 7\\nMeet at the park', '', 'See you at "
              "8', '']\n"
              "['', '', '', '', '', '', '', 'Anna named the conversation \"Trip\"']\n"
              "['', '', '', '', '', 'Yes', '', '']\n");
}
