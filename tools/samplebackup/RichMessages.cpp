// The rich messages database: each row names its columns, and only the
// columns the table of that iOS version has are written.
#include "RichMessages.h"

#include "BackupBuilder.h"
#include "DeviceDatabases.h"
#include "ModernEncoders.h"
#include "SampleSql.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace sample {

// Builds a sample messages database with reactions, edits, replies, group events, link previews
// and send effects, and puts it into a backup together with a matching address book and two
// attachment files. AddRichMessages hands the builder the files and databases, and
// CreateRichMessages fills the messages one. That function makes the tables, adds the columns of
// the wanted version, then inserts handles and chats, and last the messages that Rows() lists. The
// order matters, because messages refer to handle and chat row ids, and InsertKnown silently drops
// a value whose column does not exist yet.
const char kRichAnna[] = "+15550101";
const char kRichBen[] = "Ben.Carter@Example.com";
const char kRichCleo[] = "+15550103";
// Used both as the display name of chat 1 and as the title in the rename event E-RENAMED, which
// keeps the two in agreement.
const char kRichGroupName[] = "Trip";

namespace {

constexpr int64_t kStart = 700000000;  // 2023-03-08 20:26:40 UTC, seconds since 2001
// A 64-bit constant, so that the products in At() are computed in 64 bits; 700000000 seconds in
// nanoseconds is far beyond a 32-bit int.
constexpr int64_t kNanos = 1000000000;

// Columns added by later versions, each with the first version that has it.
struct AddedColumn {
    int since;
    const char *table;
    const char *definition;
};
// The entries must not repeat a column that CreateSmsTables already makes, because SQLite refuses
// to add an existing column. The defaults also matter: a row that does not name a column gets its
// default, such as item_type 0 for an ordinary message.
const AddedColumn kAddedColumns[] = {
    {10, "message", "associated_message_guid TEXT DEFAULT NULL"},
    {10, "message", "associated_message_type INTEGER DEFAULT 0"},
    {10, "message", "item_type INTEGER DEFAULT 0"},
    {10, "message", "other_handle INTEGER DEFAULT 0"},
    {10, "message", "group_title TEXT"},
    {10, "message", "group_action_type INTEGER DEFAULT 0"},
    {10, "message", "balloon_bundle_id TEXT DEFAULT NULL"},
    {10, "message", "payload_data BLOB DEFAULT NULL"},
    {10, "message", "expressive_send_style_id TEXT DEFAULT NULL"},
    {10, "message", "is_audio_message INTEGER DEFAULT 0"},
    {10, "attachment", "is_sticker INTEGER DEFAULT 0"},
    {14, "message", "thread_originator_guid TEXT DEFAULT NULL"},
    {14, "message", "thread_originator_part TEXT DEFAULT NULL"},
    {16, "message", "date_edited INTEGER DEFAULT 0"},
    {16, "message", "date_retracted INTEGER DEFAULT 0"},
    {16, "message", "message_summary_info BLOB DEFAULT NULL"},
    {17, "message", "associated_message_emoji TEXT DEFAULT NULL"},
};

// The values index the people, services and handles arrays in CreateRichMessages, and its loops
// run from kAnna to kCleo. Keep the owner first and the others contiguous, and extend those arrays
// and loop ends when adding a person.
enum Person { kOwner, kAnna, kBen, kCleo };

using Columns = std::vector<std::pair<const char *, Value>>;

// One message before its handle ids are known: the sender is a Person, which CreateRichMessages
// turns into a row id when it inserts the row.
struct RichRow {
    // Rows whose whole content sits in later columns need that later version here. G-UNSENT has no
    // text, so it starts at 16, while G-EDIT starts at 10 and on older versions is a plain message
    // with its final text.
    int since;  // the first version that can hold the row
    int chat;
    // An empty string, not null, asks CreateRichMessages for a numbered guid; the first character
    // is read without a null check.
    const char *guid;
    Person from;
    // nullptr stores NULL, as the reactions and group events here have no text of their own.
    Value text;
    int64_t offset;  // seconds after kStart
    // May name columns that the chosen version lacks; InsertKnown leaves those out, so one row
    // serves several versions.
    Columns extra;
};

// The table name is pasted into the SQL, so it must be a plain name without quotes; the column
// name is bound. A table that does not exist has no columns, so the answer is then false rather
// than an error.
bool HasColumn(sqlite3 *db, const char *table, const char *column)
{
    return QueryInt(db, ("SELECT count(*) FROM pragma_table_info('" + std::string(table) + "') WHERE name = ?1").c_str(),
                    {std::string(column)}) > 0;
}

// Inserts the columns the table has, leaving out the others.
int64_t InsertKnown(sqlite3 *db, const char *table, const Columns &columns)
{
    // Names, marks and values grow together and must stay in step. At least one column has to
    // exist in the table, since an empty list would make invalid SQL.
    std::string names, marks;
    std::vector<Value> values;
    for (const auto &column : columns) {
        if (!HasColumn(db, table, column.first))
            continue;
        names += (names.empty() ? "" : ", ") + std::string(column.first);
        // The number comes from the values kept so far, before the new one is added, so a skipped
        // column leaves no gap. With two columns kept and the third unknown, the fourth becomes
        // ?3.
        marks += (marks.empty() ? "?" : ", ?") + std::to_string(values.size() + 1);
        values.push_back(column.second);
    }
    // The result is the new row's id, which the caller needs for the join tables.
    return Run(db, ("INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + marks + ")").c_str(), values);
}

Value At(int64_t offset)
{
    // For example, offset 200 gives 700000200 seconds, stored as 700000200000000000. The edit
    // summary of G-EDIT takes plain seconds instead, so do not pass it a value from here.
    return (kStart + offset) * kNanos;
}

Value Text(const char *text)
{
    // Makes the Value hold a string of its own. The pointer must not be null; use nullptr as the
    // Value itself for NULL.
    return std::string(text);
}

std::vector<RichRow> Rows()
{
    const char *const url = "com.apple.messages.URLBalloonProvider";
    const char *const pay = "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:"
                            "com.apple.PassbookUIService.PeerPaymentMessagesExtension";
    // Reactions point at their target by guid with a prefix: "p:1/G-HELLO" names part 1 of that
    // message, "bp:G-LINK" a balloon. Renaming a guid therefore means changing each reference to
    // it, also those in CreateRichMessages. G-GONE and G-NOT-HERE are deliberately no row's guid.
    // The bytes EF BF BC are U+FFFC in UTF-8, the character that stands in the text for an
    // attachment.
    std::vector<RichRow> rows = {
        {10, 1, "G-HELLO", kAnna, Text("See you at 8"), 0, {}},
        // Ben loves it, then likes it instead; the owner laughs and takes it
        // back; Cleo emphasizes the second part and reacts with an emoji.
        {10,
         1,
         "R-1",
         kBen,
         nullptr,
         10,
         {{"associated_message_type", int64_t(2000)}, {"associated_message_guid", Text("p:0/G-HELLO")}}},
        {10,
         1,
         "R-2",
         kBen,
         nullptr,
         11,
         {{"associated_message_type", int64_t(2001)}, {"associated_message_guid", Text("p:0/G-HELLO")}}},
        {10,
         1,
         "R-3",
         kOwner,
         nullptr,
         12,
         {{"associated_message_type", int64_t(2003)}, {"associated_message_guid", Text("p:0/G-HELLO")}}},
        {10,
         1,
         "R-4",
         kOwner,
         nullptr,
         13,
         {{"associated_message_type", int64_t(3003)}, {"associated_message_guid", Text("p:0/G-HELLO")}}},
        {10,
         1,
         "R-5",
         kCleo,
         nullptr,
         14,
         {{"associated_message_type", int64_t(2004)}, {"associated_message_guid", Text("p:1/G-HELLO")}}},
        {17,
         1,
         "R-6",
         kCleo,
         nullptr,
         15,
         {{"associated_message_type", int64_t(2006)},
          {"associated_message_guid", Text("p:0/G-HELLO")},
          {"associated_message_emoji", Text("🎉")}}},
        // Anna places a sticker (its attachment is added below).
        {10,
         1,
         "R-STICKER",
         kAnna,
         Text("\xEF\xBF\xBC"),
         16,
         {{"associated_message_type", int64_t(1000)}, {"associated_message_guid", Text("p:0/G-HELLO")}}},
        // A reaction to a message that is not in the database.
        {10,
         1,
         "R-ORPHAN",
         kBen,
         nullptr,
         17,
         {{"associated_message_type", int64_t(2000)}, {"associated_message_guid", Text("p:0/G-GONE")}}},
        {10,
         1,
         "G-EDIT",
         kOwner,
         Text("Meet at the station"),
         20,
         {{"date_edited", At(200)},
          {"message_summary_info",
           Blob{EncodeEditSummary({"Meet at 7", "Meet at 7:30", "Meet at the park", "Meet at the station"},
                                  double(kStart + 60), {})}}}},
        {16,
         1,
         "G-UNSENT",
         kAnna,
         nullptr,
         30,
         {{"date_retracted", At(40)},
          {"date_edited", At(40)},
          {"message_summary_info", Blob{EncodeEditSummary({}, 0, {0})}}}},
        {10,
         1,
         "G-PARTIAL",
         kOwner,
         Text("The photo stays"),
         50,
         {{"date_retracted", At(55)}, {"message_summary_info", Blob{EncodeEditSummary({}, 0, {1})}}}},
        {10,
         1,
         "G-REPLY",
         kBen,
         Text("Yes, at 8"),
         60,
         {{"thread_originator_guid", Text("G-HELLO")}, {"thread_originator_part", Text("0:0:12")}}},
        {10, 1, "G-REPLY-GONE", kCleo, Text("What about that one?"), 70, {{"thread_originator_guid", Text("G-NOT-HERE")}}},
        // Group events: the other handle is filled in below.
        {10, 1, "E-ADDED", kAnna, nullptr, 80, {{"item_type", int64_t(1)}, {"group_action_type", int64_t(0)}}},
        {10, 1, "E-REMOVED", kAnna, nullptr, 81, {{"item_type", int64_t(1)}, {"group_action_type", int64_t(1)}}},
        {10, 1, "E-RENAMED", kOwner, nullptr, 82, {{"item_type", int64_t(2)}, {"group_title", Text(kRichGroupName)}}},
        {10, 1, "E-LEFT", kBen, nullptr, 83, {{"item_type", int64_t(3)}, {"group_action_type", int64_t(0)}}},
        {10, 1, "E-PHOTO", kAnna, nullptr, 84, {{"item_type", int64_t(3)}, {"group_action_type", int64_t(1)}}},
        {10, 1, "E-PHOTO-GONE", kAnna, nullptr, 85, {{"item_type", int64_t(3)}, {"group_action_type", int64_t(2)}}},
        {10, 1, "E-KEPT", kCleo, nullptr, 86, {{"item_type", int64_t(5)}}},
        {10, 1, "E-SHAREPLAY", kOwner, nullptr, 87, {{"item_type", int64_t(6)}}},
        {10, 1, "E-OTHER", kCleo, nullptr, 88, {{"item_type", int64_t(9)}}},
        {10, 1, "E-OTHER-3", kCleo, nullptr, 89, {{"item_type", int64_t(3)}, {"group_action_type", int64_t(7)}}},
        {10,
         1,
         "G-LINK",
         kAnna,
         Text("https://example.org/trip"),
         100,
         {{"balloon_bundle_id", Text(url)},
          {"payload_data", Blob{EncodeLinkPayload("https://example.org/trip", "Trip plans", "Where we go and when")}}}},
        {10,
         1,
         "R-LINK",
         kAnna,
         nullptr,
         101,
         {{"associated_message_type", int64_t(2000)}, {"associated_message_guid", Text("bp:G-LINK")}}},
        {10,
         1,
         "G-LINK-BROKEN",
         kBen,
         Text("https://example.net/x"),
         102,
         {{"balloon_bundle_id", Text(url)}, {"payload_data", Blob{"not an archive"}}}},
        {10,
         1,
         "G-PAY",
         kOwner,
         nullptr,
         103,
         {{"balloon_bundle_id", Text(pay)}, {"payload_data", Blob{EncodeAppPayload("$265")}}}},
        {10, 1, "G-HAND", kCleo, nullptr, 104, {{"balloon_bundle_id", Text("com.apple.Handwriting.HandwritingProvider")}}},
        {10, 1, "G-TOUCH", kBen, nullptr, 105, {{"balloon_bundle_id", Text("com.apple.DigitalTouchBalloonProvider")}}},
        {10,
         1,
         "G-GAME",
         kAnna,
         Text("Your move"),
         106,
         {{"balloon_bundle_id", Text("com.apple.messages.MSMessageExtensionBalloonPlugin:EWFNLB79LQ:com.example.chess")}}},
        {10, 1, "G-AUDIO", kBen, Text("\xEF\xBF\xBC"), 107, {{"is_audio_message", int64_t(1)}}},
        {10,
         1,
         "G-STRANGE",
         kAnna,
         Text("A strange association"),
         130,
         {{"associated_message_type", int64_t(2099)}, {"associated_message_guid", Text("p:0/G-HELLO")}}},
        {10, 2, "G-MAIL", kBen, Text("Hi from mail"), 140, {}},
    };
    const char *const effects[] = {
        "com.apple.MobileSMS.expressivesend.impact",   "com.apple.MobileSMS.expressivesend.loud",
        "com.apple.MobileSMS.expressivesend.gentle",   "com.apple.MobileSMS.expressivesend.invisibleink",
        "com.apple.messages.effect.CKConfettiEffect",  "com.apple.messages.effect.CKHappyBirthdayEffect",
        "com.apple.messages.effect.CKFireworksEffect", "com.apple.messages.effect.CKLasersEffect",
        "com.apple.messages.effect.CKHeartEffect",     "com.apple.messages.effect.CKShootingStarEffect",
        "com.apple.messages.effect.CKSparklesEffect",  "com.apple.messages.effect.CKSpotlightEffect",
        "com.apple.messages.effect.CKEchoEffect",      "com.example.effect.Wobble",
    };
    // The 14 effects take offsets 110 to 123, between G-AUDIO at 107 and G-STRANGE at 130. They
    // are appended after G-MAIL at 140, so row id order is not date order. A longer list must stay
    // below 130 to keep its own dates.
    int64_t offset = 110;
    for (const char *effect : effects) {
        rows.push_back(
            {10, 1, "", kOwner, std::string("With ") + effect, offset++, {{"expressive_send_style_id", Text(effect)}}});
    }
    return rows;
}

}  // namespace

// Expects a database without these tables. The rows listed start at version 10, so a lower
// iosMajor gives people and chats but no messages. With 14, replies keep their thread columns,
// while R-6 and G-UNSENT are skipped and the edit columns are dropped.
void CreateRichMessages(sqlite3 *db, int iosMajor)
{
    CreateSmsTables(db);
    for (const AddedColumn &column : kAddedColumns) {
        if (iosMajor >= column.since)
            Exec(db, "ALTER TABLE " + std::string(column.table) + " ADD COLUMN " + column.definition);
    }
    // Indexed by Person. The owner's slot is empty because no handle row is made for the owner.
    const std::string people[] = {"", kRichAnna, kRichBen, kRichCleo};
    const char *const services[] = {"", "iMessage", "iMessage", "iMessage"};
    // Slot 0 stays 0, so the owner's messages get handle_id 0, which is no row in the handle
    // table.
    int64_t handles[4] = {0, 0, 0, 0};
    for (int p = kAnna; p <= kCleo; ++p)
        handles[p] = Run(db, "INSERT INTO handle (id, country, service) VALUES (?1, 'us', ?2)",
                         {people[p], std::string(services[p])});
    // The ROWIDs 1 and 2 are set by hand because the rows in Rows() name their chat by these
    // numbers. Style 43 marks the group.
    Run(db,
        "INSERT INTO chat (ROWID, guid, style, chat_identifier, display_name) VALUES (1, 'iMessage;+;chat1', 43, 'chat1', ?1)",
        {std::string(kRichGroupName)});
    Run(db, "INSERT INTO chat (ROWID, guid, style, chat_identifier) VALUES (2, 'iMessage;-;ben', 45, ?1)",
        {people[kBen]});
    for (int p = kAnna; p <= kCleo; ++p)
        Run(db, "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (1, ?1)", {handles[p]});
    // Ben's handle belongs to both chats, so a handle alone does not tell which chat a message is
    // in; chat_message_join does.
    Run(db, "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (2, ?1)", {handles[kBen]});

    // Rows() cannot hold these values, since handle row ids exist only after the inserts above.
    // Cleo is the one added and Ben the one removed; other events keep the column's default of 0.
    const std::pair<const char *, Person> targets[] = {{"E-ADDED", kCleo}, {"E-REMOVED", kBen}};
    int effectNumber = 0;
    // The list is a temporary that lives as long as the loop, and the rows are not const so that
    // their extra columns can be moved out.
    for (RichRow &row : Rows()) {
        if (iosMajor < row.since)
            continue;
        // Counts only rows with an empty guid that this version holds, giving G-EFFECT-1 to
        // G-EFFECT-14 in the order of the effects list.
        std::string guid = *row.guid ? row.guid : "G-EFFECT-" + std::to_string(++effectNumber);
        Columns columns = {{"guid", guid},
                           {"text", row.text},
                           {"handle_id", handles[row.from]},
                           {"service", Text("iMessage")},
                           {"date", At(row.offset)},
                           {"is_from_me", int64_t(row.from == kOwner)}};
        for (const auto &target : targets) {
            if (guid == target.first)
                columns.push_back({"other_handle", handles[target.second]});
        }
        for (auto &column : row.extra)
            columns.push_back(std::move(column));
        const int64_t id = InsertKnown(db, "message", columns);
        Run(db, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (?1, ?2)", {int64_t(row.chat), id});
        // Without the leading "~/", these are the paths under which AddRichMessages adds the files
        // to MediaDomain. Change both places together, or the attachment row points at a file the
        // backup lacks.
        const char *file = guid == "R-STICKER" ? "~/Library/SMS/StickerCache/5e/sticker.heic"
            : guid == "G-AUDIO"                ? "~/Library/SMS/Attachments/a1/01/AU/Audio Message.caf"
                                               : nullptr;
        if (!file)
            continue;
        // The attachment guid is derived from the message's, so it stays unique as long as message
        // guids are.
        const int64_t attachment = InsertKnown(db, "attachment",
                                               {{"guid", "at-" + guid},
                                                {"filename", Text(file)},
                                                {"mime_type", Text(guid == "G-AUDIO" ? "audio/x-caf" : "image/heic")},
                                                {"is_sticker", int64_t(guid == "R-STICKER")}});
        Run(db, "INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?1, ?2)", {id, attachment});
    }
}

bool AddRichMessages(BackupBuilder &builder, int iosMajor)
{
    builder.AddFile("MediaDomain", "Library/SMS/StickerCache/5e/sticker.heic", "sticker");
    builder.AddFile("MediaDomain", "Library/SMS/Attachments/a1/01/AU/Audio Message.caf", "audio");
    // The && stops at the first failure: when the address book cannot be added, the messages
    // database is not attempted and the result is false.
    return builder.AddDatabase(kAddressBookDb.domain, kAddressBookDb.path,
                               [](sqlite3 *db) {
                                   // Anna's number is written with spaces, so it equals her handle
                                   // +15550101 only once they are removed. Cleo has no entry and
                                   // stays a bare number, and 0800 123 belongs to no handle in the
                                   // messages.
                                   CreateAddressBookTables(db);
                                   Exec(db,
                                        "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Anna', 'Berg'),"
                                        " (2, 'Ben', 'Carter');"
                                        "INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES"
                                        " (1, 1, 3, '+1 555 0101'), (2, 2, 4, 'ben.carter@example.com'),"
                                        " (3, 2, 3, '0800 123');");
                               }) &&
        builder.AddDatabase(kSmsDb.domain, kSmsDb.path, [&](sqlite3 *db) { CreateRichMessages(db, iosMajor); });
}

}  // namespace sample
