// Sample device content: a believable demo of every category, and large
// generated volumes for the scan benchmark.
#include "DeviceContent.h"

#include "ChatAppStores.h"
#include "DeviceDatabases.h"
#include "Images.h"
#include "ModernShapes.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sample {

namespace {

// One bound value of an insert.
struct V {
    // kind says which of i, r and s holds the value; the others keep their defaults and are not
    // read. A default-made V is SQL NULL.
    enum Kind { Null, Int, Real, Text } kind = Null;
    int64_t i = 0;
    double r = 0;
    std::string s;
    V() = default;
    // Without an exact match for int, a call such as V(5) would be ambiguous between the int64_t
    // and double constructors.
    V(int v) : kind(Int), i(v) {}
    V(int64_t v) : kind(Int), i(v) {}
    V(double v) : kind(Real), r(v) {}
    // A null pointer turns into SQL NULL, while an empty string stays empty text. The tables below
    // rely on this for optional columns such as a memo's label or an event's url.
    V(const char *v) : kind(v ? Text : Null), s(v ? v : "") {}
    V(std::string v) : kind(Text), s(std::move(v)) {}
};
const V kNull;

// A prepared insert for many rows; aborts on failure like Exec.
class Rows {
public:
    // The statement is compiled once and reused by Add. Its tables must exist by then, so callers
    // create the schema before they make a Rows, and the connection has to outlive the object.
    Rows(sqlite3 *db, const char *sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            Fail(sql);
    }
    ~Rows() { sqlite3_finalize(stmt_); }
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // Takes one value per placeholder, in order. Resetting keeps the old bindings, so a list that
    // is too short would carry over the last values of the previous row.
    void Add(const std::vector<V> &values)
    {
        sqlite3_reset(stmt_);
        for (size_t k = 0; k < values.size(); ++k) {
            const int at = static_cast<int>(k + 1);
            const V &v = values[k];
            switch (v.kind) {
            case V::Null: sqlite3_bind_null(stmt_, at); break;
            case V::Int: sqlite3_bind_int64(stmt_, at, v.i); break;
            case V::Real: sqlite3_bind_double(stmt_, at, v.r); break;
            case V::Text:
                // SQLITE_TRANSIENT makes SQLite copy the text, so the temporary strings that
                // callers pass need not live on after Add; the explicit size keeps text with a
                // zero byte whole.
                sqlite3_bind_text(stmt_, at, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        // An insert that has reached SQLITE_DONE is finished, so callers can run COMMIT while
        // their Rows objects are still alive.
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            Fail(sqlite3_sql(stmt_));
    }

private:
    void Fail(const char *sql)
    {
        std::fprintf(stderr, "sample backup: insert failed: %s\n  in: %.300s\n", sqlite3_errmsg(db_), sql);
        std::abort();
    }
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Seconds after 2001-01-01 UTC of 2015-03-01 00:00:00 UTC, and as Unix time.
constexpr int64_t kMarch2015 = 446860800;
// The two constants differ by 978307200, the seconds from 1970 to 2001. Calls and voicemails use
// Unix time; the messages, notes, memos, photos and calendar items here count from 2001.
constexpr int64_t kMarch2015Unix = 1425168000;
constexpr int64_t kDay = 86400;

// Turns a seed into 32 hexadecimal digits grouped 8-4-4-4-12. Equal seeds give equal results, so
// callers keep their ranges apart: messages start at 100000, attachments at 900000, the demo's
// notes at 301 and its photos at 501.
std::string Guid(uint32_t seed)
{
    uint32_t s = seed * 2654435761u + 0x9E3779B9u;
    std::string g;
    static const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < 32; ++i) {
        // Unsigned arithmetic wraps modulo 2 to the 32 by definition. The digit is taken from bits
        // 24 to 27, because the low bits of such a generator repeat after a few steps.
        s = s * 1103515245u + 12345u;
        g += hex[(s >> 24) & 15];
        if (i == 7 || i == 11 || i == 15 || i == 19)
            g += '-';
    }
    return g;
}

// ---- shared pieces of demo and large content --------------------------------

struct PersonRow {
    std::string first, middle, last, organization, department, note, birthday, jobTitle, nickname;
    int64_t created = kMarch2015;
    struct Value {
        int property;  // 3 phone, 4 e-mail, 5 address, 22 web page
        std::string label, value;
        // Used by addresses: the parts go to ABMultiValueEntry, and the value column of the
        // address itself stays NULL.
        std::vector<std::pair<std::string, std::string>> entries;  // address parts
    };
    std::vector<Value> values;
};

// Writes the persons in one transaction and links the tables by counted ids. Labels and address
// keys are stored as text in tables of their own and referred to by rowid, so a label or key has
// to be inserted before the row that looks it up.
void WriteAddressBook(sqlite3 *db, const std::vector<PersonRow> &persons)
{
    CreateAddressBookTables(db);
    Exec(db, "BEGIN");
    Rows person(db,
                "INSERT INTO ABPerson (First, Middle, Last, Organization, Department, Note, Kind, Birthday,"
                " JobTitle, Nickname, FirstSort, LastSort, CreationDate, ModificationDate, StoreID)"
                " VALUES (?,?,?,?,?,?,0,?,?,?,?,?,?,?,1)");
    Rows label(db, "INSERT OR IGNORE INTO ABMultiValueLabel (value) VALUES (?)");
    Rows key(db, "INSERT OR IGNORE INTO ABMultiValueEntryKey (value) VALUES (?)");
    // The subquery turns the label's text into its rowid. An empty label is not added to the label
    // table, so the subquery finds no row and the column becomes NULL.
    Rows value(db,
               "INSERT INTO ABMultiValue (record_id, property, identifier, label, value)"
               " VALUES (?, ?, ?, (SELECT rowid FROM ABMultiValueLabel WHERE value = ?), ?)");
    Rows entry(db,
               "INSERT INTO ABMultiValueEntry (parent_id, key, value)"
               " VALUES (?, (SELECT rowid FROM ABMultiValueEntryKey WHERE value = ?), ?)");
    auto opt = [](const std::string &s) { return s.empty() ? kNull : V(s); };
    // The inserts do not name their ids, so these counters follow the ones SQLite gives out in an
    // empty table: 1, 2, 3 and so on. They go up once per inserted row; in the demo Sofia's
    // address gets uid 6, after two values each for Emma and Daniel and her own phone.
    int64_t rowid = 0, uid = 0;
    for (const PersonRow &p : persons) {
        ++rowid;
        person.Add({opt(p.first), opt(p.middle), opt(p.last), opt(p.organization), opt(p.department), opt(p.note),
                    opt(p.birthday), opt(p.jobTitle), opt(p.nickname), opt(p.first + " " + p.last),
                    opt(p.last + " " + p.first), V(p.created), V(p.created + 3600)});
        int identifier = 0;
        for (const PersonRow::Value &v : p.values) {
            ++uid;
            if (!v.label.empty())
                label.Add({V(v.label)});
            value.Add({V(rowid), V(v.property), V(identifier++), V(v.label), v.property == 5 ? kNull : V(v.value)});
            for (const auto &part : v.entries) {
                key.Add({V(part.first)});
                entry.Add({V(uid), V(part.first), V(part.second)});
            }
        }
    }
    Exec(db, "COMMIT");
}

struct ChatRow {
    std::string handle;  // canonical, as the handle table's id holds it
    std::string service = "SMS";
    struct Msg {
        std::string text;
        int64_t date;  // seconds after 2001
        bool fromMe;
    };
    std::vector<Msg> messages;
};

struct AttachmentRow {
    std::string filename;  // "~/Library/SMS/Attachments/..."
    std::string mime;
    std::string uti;
    std::string bytes;                         // stored file; empty: not in the backup
    int messageIndex = 0;                      // 1-based message ROWID it belongs to
    std::string transferName = std::string();  // "" takes the stored file's name
};

// A group conversation with a name of its own: members by their handle
// (1-based chat order of the one-to-one chats), "" for the owner.
struct GroupRow {
    std::string name;
    // WriteSms gives the first chat handle 1, the second handle 2 and so on, so 1 and 4 in the
    // demo are the partners of the first and fourth chat.
    std::vector<int> members;
    struct Msg {
        int member;  // 0: the owner
        std::string text;
        int64_t date;
    };
    std::vector<Msg> messages;
};

// Adds one group chat inside the caller's transaction. The members are joined to handles that the
// one-to-one chats have already written, so it has to run after them. sequence is a copy: the
// caller moves its own counter on by the number of messages.
void WriteGroup(sqlite3 *db, int64_t chatId, const GroupRow &group, uint32_t sequence)
{
    // The statement is put together as text, so the name has to go through Quote or an apostrophe
    // would end it. Groups have style 43 and an identifier made from the id, such as chat7;
    // one-to-one chats have style 45 and the handle as identifier.
    Exec(db,
         "INSERT INTO chat (ROWID, guid, style, state, account_id, chat_identifier, service_name, display_name)"
         " VALUES (" +
             std::to_string(chatId) + ", 'iMessage;+;chat" + std::to_string(chatId) + "', 43, 3, 'p:0', 'chat" +
             std::to_string(chatId) + "', 'iMessage', " + Quote(group.name) + ")");
    for (int member : group.members)
        Exec(db,
             "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (" + std::to_string(chatId) + ", " +
                 std::to_string(member) + ")");
    Rows message(db,
                 "INSERT INTO message (guid, text, handle_id, country, service, account, date, is_delivered,"
                 " is_finished, is_from_me, is_read, is_sent) VALUES (?,?,?,'us','iMessage','p:0',?,1,1,?,1,?)");
    // last_insert_rowid() is the message just inserted on this connection. Nothing may be inserted
    // between the two Add calls, or the join would name another row.
    Rows chatMessage(db, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (?, last_insert_rowid())");
    for (const GroupRow::Msg &m : group.messages) {
        message.Add({V(Guid(sequence++)), V(m.text), V(static_cast<int64_t>(m.member)), V(m.date), V(m.member ? 0 : 1),
                     V(m.member ? 0 : 1)});
        chatMessage.Add({V(chatId)});
    }
}

void WriteSms(sqlite3 *db, const std::vector<ChatRow> &chats, const std::vector<AttachmentRow> &attachments,
              size_t firstChat = 0, size_t endChat = SIZE_MAX, bool schema = true,
              const std::vector<GroupRow> &groups = {})
{
    // With schema false the function writes chats firstChat up to endChat into tables that exist
    // already, and leaves the attachments out.
    if (schema)
        CreateSmsTables(db);
    Exec(db, "BEGIN");
    Rows handle(db, "INSERT INTO handle (ROWID, id, country, service, uncanonicalized_id) VALUES (?,?,?,?,?)");
    Rows chat(db,
              "INSERT INTO chat (ROWID, guid, style, state, account_id, chat_identifier, service_name)"
              " VALUES (?,?,45,3,'p:0',?,?)");
    Rows join(db, "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?,?)");
    Rows message(db,
                 "INSERT INTO message (guid, text, handle_id, country, service, account, date, date_read,"
                 " date_delivered, is_delivered, is_finished, is_from_me, is_read, is_sent)"
                 " VALUES (?,?,?,'us',?,'p:0',?,?,?,1,1,?,1,?)");
    Rows chatMessage(db, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (?, last_insert_rowid())");
    endChat = std::min(endChat, chats.size());
    // Message guids are numbered through all chats, so that no chat's count
    // can run into the next chat's numbers.
    uint32_t sequence = 100000;
    // Skips the numbers of the chats before the range, so a range gets the guids it would have in
    // a full run. With 5 and 3 messages in the first two chats, firstChat 2 starts at 100008.
    for (size_t c = 0; c < firstChat && c < chats.size(); ++c)
        sequence += static_cast<uint32_t>(chats[c].messages.size());
    for (size_t c = firstChat; c < endChat; ++c) {
        const ChatRow &row = chats[c];
        // The id comes from the position in the whole list, not in this range, so separate ranges
        // written to one database do not collide. It serves as handle id and chat id alike, which
        // is why the join below pairs id with id.
        const int64_t id = static_cast<int64_t>(c + 1);
        handle.Add({V(id), V(row.handle), V("us"), V(row.service), V(row.handle)});
        chat.Add(
            {V(id), V((row.service == "SMS" ? "SMS;-;" : "iMessage;-;") + row.handle), V(row.handle), V(row.service)});
        join.Add({V(id), V(id)});
        // Messages are inserted chat by chat, so their ROWIDs follow the list and not the dates.
        // The messageIndex of an attachment counts on this order.
        for (const ChatRow::Msg &m : row.messages) {
            message.Add({V(Guid(sequence++)), V(m.text), V(id), V(row.service), V(m.date), V(m.date + 30),
                         V(m.date + 2), V(m.fromMe ? 1 : 0), V(m.fromMe ? 1 : 0)});
            chatMessage.Add({V(id)});
        }
    }
    // Group ids follow the one-to-one chats: after six chats the first group is chat 7.
    for (size_t g = 0; g < groups.size(); ++g) {
        WriteGroup(db, static_cast<int64_t>(chats.size() + 1 + g), groups[g], sequence);
        sequence += static_cast<uint32_t>(groups[g].messages.size());
    }
    if (schema) {
        Rows attachment(db,
                        "INSERT INTO attachment (guid, created_date, start_date, filename, uti, mime_type,"
                        " transfer_state, is_outgoing, transfer_name, total_bytes) VALUES (?,?,?,?,?,?,5,0,?,?)");
        Rows link(db, "INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?, last_insert_rowid())");
        uint32_t n = 0;
        for (const AttachmentRow &a : attachments) {
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole filename
            // becomes the name.
            const size_t slash = a.filename.rfind('/');
            // total_bytes is the size of the stored bytes, so an attachment that is not in the
            // backup has 0 here.
            attachment.Add({V(Guid(900000 + n++)), V(kMarch2015), V(kMarch2015), V(a.filename),
                            a.uti.empty() ? kNull : V(a.uti), a.mime.empty() ? kNull : V(a.mime),
                            V(a.transferName.empty() ? a.filename.substr(slash + 1) : a.transferName),
                            V(static_cast<int64_t>(a.bytes.size()))});
            link.Add({V(a.messageIndex)});
        }
    }
    Exec(db, "COMMIT");
}

// The database names files from the home folder, the backup by domain and path: dropping the two
// characters ~/ leaves a path that begins with Library/SMS/Attachments. An attachment without
// bytes keeps its row but gets no file.
void AddAttachmentFiles(BackupBuilder &builder, const std::vector<AttachmentRow> &attachments)
{
    for (const AttachmentRow &a : attachments)
        if (!a.bytes.empty())
            builder.AddFile("MediaDomain", a.filename.substr(2), a.bytes);
}

// Decimal digits padded with zeros to a fixed width: 401 in width 4 is 0401. A longer number loses
// its leading digits, so 12345 in width 4 gives 2345; callers have to pick a width that fits.
std::string Digits(uint64_t value, int width)
{
    std::string s(static_cast<size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) {
        s[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return s;
}

}  // namespace

// ---- demo ------------------------------------------------------------------

void AddDemoContent(BackupBuilder &builder)
{
    // Address book.
    std::vector<PersonRow> persons;
    // Returns a pointer into the vector, for setting the fields that few persons have. The next
    // call can move the elements, so use the pointer before it.
    auto person = [&persons](std::string first, std::string last, std::vector<PersonRow::Value> values) {
        PersonRow p;
        p.first = std::move(first);
        p.last = std::move(last);
        p.values = std::move(values);
        // persons.size() is the index of the new person, so creation dates run nine days apart,
        // from 400 days before March 2015, at 07:00 UTC.
        p.created = kMarch2015 - 400 * kDay + static_cast<int64_t>(persons.size()) * 9 * kDay + 3600 * 7;
        persons.push_back(std::move(p));
        return &persons.back();
    };
    person("Emma", "Hartley",
           {{3, "_$!<Mobile>!$_", "415-555-0132", {}}, {4, "_$!<Home>!$_", "emma.hartley@example.com", {}}})
        ->birthday = "1986-04-12";
    person("Daniel", "Okafor", {{3, "_$!<Mobile>!$_", "415-555-0178", {}}, {3, "_$!<Work>!$_", "(415) 555-0190", {}}})
        ->jobTitle = "Site engineer";
    {
        PersonRow *p = person(
            "Sofia", "Marquez",
            {{3, "iPhone", "+1 628 555 0144", {}},
             {5,
              "_$!<Home>!$_",
              "",
              {{"Street", "1450 Valencia St"}, {"City", "San Francisco"}, {"ZIP", "94110"}, {"Country", "United States"}}}});
        p->middle = "Isabel";
        p->nickname = "Sofi";
    }
    person("Mum", "", {{3, "_$!<Home>!$_", "650-555-0101", {}}, {3, "_$!<Mobile>!$_", "650-555-0102", {}}});
    person("Liam", "Chen", {{3, "_$!<Mobile>!$_", "510-555-0166", {}}, {4, "_$!<Work>!$_", "liam.chen@example.org", {}}});
    {
        PersonRow *p = person("", "",
                              {{3, "_$!<Main>!$_", "800-555-0199", {}},
                               {22, "_$!<HomePage>!$_", "http://www.northwind-dental.example", {}}});
        p->organization = "Northwind Dental";
        p->note = "Check-ups every six months.";
    }
    person("Aisha", "Rahman", {{3, "_$!<Mobile>!$_", "408-555-0125", {}}});
    {
        PersonRow *p = person("Tom", "Becker",
                              {{3, "_$!<Work>!$_", "415-555-0111", {}}, {3, "_$!<WorkFAX>!$_", "415-555-0112", {}}});
        p->organization = "Becker & Sons";
        p->department = "Sales";
        p->jobTitle = "Account manager";
    }
    person("Grace", "O'Neill", {{3, "_$!<Mobile>!$_", "+44 7700 900123", {}}});
    person("Yuki", "Tanaka", {{3, "_$!<Mobile>!$_", "650-555-0147", {}}, {4, "_$!<Other>!$_", "yuki.t@example.jp", {}}});
    person("Marco", "Rossi", {{3, "_$!<Mobile>!$_", "+39 312 555 0188", {}}});
    person("Hannah", "Schmidt", {{3, "_$!<Mobile>!$_", "415-555-0155", {}}})->birthday = "1990-11-02";
    person("Pizza", "Roma", {{3, "_$!<Main>!$_", "415-555-0170", {}}});
    builder.AddDatabase(kAddressBookDb.domain, kAddressBookDb.path,
                        [&persons](sqlite3 *db) { WriteAddressBook(db, persons); });

    // Calls: the device keeps numbers, rarely names.
    struct CallRow {
        // Spelled otherwise than in the address book: +14155550132 and 4155550132 both belong to
        // 415-555-0132, so matching needs normalized numbers.
        const char *address;
        int hoursBefore;
        int duration;
        int flags;
    };
    const CallRow calls[] = {
        {"+14155550132", 2, 312, 5},
        {"+14155550178", 5, 64, 4},
        {"4155550132", 20, 0, 4},
        {"+16505550101", 26, 1840, 4},
        {"+18005550199", 30, 245, 5},
        {"+14085550125", 49, 12, 5},
        {"+16285550144", 52, 903, 4},
        {"+12125550100", 60, 0, 4},
        {"+14155550111", 73, 421, 5},
        {"+447700900123", 80, 1267, 4},
        {"+16505550147", 98, 33, 5},
        {"+14155550170", 101, 95, 5},
        {"+15105550166", 120, 2710, 4},
        {"+393125550188", 126, 77, 4},
        {"+14155550155", 150, 540, 5},
        {"+16505550102", 170, 360, 5},
        {"+19175550123", 190, 0, 4},
        {"+14155550132", 200, 45, 4},
        {"+14155550178", 230, 118, 5},
        {"+16505550101", 260, 2200, 5},
        {"*86", 300, 41, 5},
        {"+14155550190", 320, 600, 4},
        {"", 333, 0, 4},
        {"+14085550125", 350, 20, 4},
    };
    builder.AddDatabase(kCallHistoryDb.domain, kCallHistoryDb.path, [&calls](sqlite3 *db) {
        CreateCallHistoryTables(db);
        Rows row(db,
                 "INSERT INTO call (address, date, duration, flags, id, name, country_code, network_code, read,"
                 " assisted, originalAddress) VALUES (?,?,?,?,-1,?,'310','410',1,0,?)");
        // Only *86 gets a name; the other rows leave it NULL, so their names have to come from the
        // address book.
        for (const CallRow &c : calls)
            row.Add({V(c.address), V(kMarch2015Unix - c.hoursBefore * 3600), V(c.duration), V(c.flags),
                     std::string(c.address) == "*86" ? V("Voicemail") : kNull, V(c.address)});
    });

    // Messages; the newest few are still in the write-ahead log, as devices leave them.
    std::vector<ChatRow> chats = {
        {"+14155550132",
         "iMessage",
         {{"Are we still on for Saturday?", kMarch2015 - 3 * kDay + 3600 * 18, false},
          {"Yes! 10am at the farmers market?", kMarch2015 - 3 * kDay + 3600 * 18 + 120, true},
          {"Perfect. I'll bring coffee ☕", kMarch2015 - 3 * kDay + 3600 * 18 + 300, false},
          {"See you there", kMarch2015 - 3 * kDay + 3600 * 18 + 360, true},
          {"Running 5 min late, sorry", kMarch2015 - 2 * kDay + 3600 * 10, false}}},
        {"+14155550178",
         "SMS",
         {{"Concrete delivery moved to Thursday", kMarch2015 - 5 * kDay + 3600 * 8, false},
          {"OK, I'll tell the crew", kMarch2015 - 5 * kDay + 3600 * 8 + 600, true},
          {"Photos of the formwork attached", kMarch2015 - 5 * kDay + 3600 * 9, false}}},
        {"650-555-0101",
         "SMS",
         {{"Did you get home safe?", kMarch2015 - 7 * kDay + 3600 * 22, false},
          {"Yes, thanks for dinner Mum ❤️", kMarch2015 - 7 * kDay + 3600 * 22 + 400, true},
          {"Call me on Sunday", kMarch2015 - 6 * kDay + 3600 * 9, false}}},
        {"liam.chen@example.org",
         "iMessage",
         {{"Slides for Monday are in the shared folder", kMarch2015 - kDay + 3600 * 15, false},
          {"Great, I'll review tonight", kMarch2015 - kDay + 3600 * 15 + 900, true}}},
        {"+447700900123",
         "iMessage",
         {{"Landed in London 🇬🇧", kMarch2015 - 10 * kDay + 3600 * 6, false},
          {"Welcome back! Lunch next week?", kMarch2015 - 10 * kDay + 3600 * 7, true},
          {"Thursday works", kMarch2015 - 10 * kDay + 3600 * 7 + 200, false}}},
        {"24273", "SMS", {{"Your verification code is 482913", kMarch2015 - 12 * kDay, false}}},
    };
    // Recent messages that are only in the log.
    std::vector<ChatRow> recent = {
        {"+14155550132", "iMessage", {{"Found a great bakery, sending pics", kMarch2015 - 3600, false}}},
    };
    // A named group with a member who also writes alone, the owner's own
    // message, and a picture sent without words.
    std::vector<GroupRow> groups = {
        {"Saturday market",
         {1, 4},
         {{1, "Who's coming on Saturday?", kMarch2015 - 4 * kDay + 3600 * 9},
          {0, "Count me in", kMarch2015 - 4 * kDay + 3600 * 9 + 60},
          {4, "Me too, I'll bring the bags", kMarch2015 - 4 * kDay + 3600 * 9 + 120},
          {1, "\xEF\xBF\xBC", kMarch2015 - 4 * kDay + 3600 * 9 + 180}}},
    };
    // WriteSms inserts the one-to-one chats first, 5 + 3 + 3 + 2 + 3 + 1 = 17 messages, so the
    // fourth message of the group gets ROWID 21. Its text is the single character U+FFFC, the
    // placeholder for an object, so the picture stands without words. The message in recent is not
    // counted, as WriteSms does not write it.
    int64_t oneToOne = 0;
    for (const ChatRow &c : chats)
        oneToOne += static_cast<int64_t>(c.messages.size());
    const int pictureOnly = static_cast<int>(oneToOne + 4);
    // Two pictures sent under one name are listed as "formwork.jpg" and
    // "formwork (2).jpg".
    std::vector<AttachmentRow> attachments = {
        {"~/Library/SMS/Attachments/4c/12/" + Guid(1) + "/IMG_0412.JPG", "image/jpeg", "public.jpeg",
         MakeJpeg(320, 240, 41), 11, "formwork.jpg"},
        {"~/Library/SMS/Attachments/4c/12/" + Guid(2) + "/IMG_0413.JPG", "image/jpeg", "public.jpeg",
         MakeJpeg(320, 240, 42), 11, "formwork.jpg"},
        {"~/Library/SMS/Attachments/0a/03/" + Guid(3) + "/IMG_0520.PNG", "image/png", "public.png",
         MakePng(200, 150, 43), 3},
        {"~/Library/SMS/Attachments/7e/09/" + Guid(4) + "/IMG_0611.MOV", "video/quicktime", "com.apple.quicktime-movie",
         MakeQuickTimeMovie(5), 5},
        {"~/Library/SMS/Attachments/31/01/" + Guid(5) + "/Boarding pass.pkpass", "", "com.apple.pkpass", "", 14},
        {"~/Library/SMS/Attachments/5d/02/" + Guid(6) + "/IMG_0710.JPG", "image/jpeg", "public.jpeg",
         MakeJpeg(240, 320, 44), pictureOnly, "market.jpg"},
    };
    AddAttachmentFiles(builder, attachments);
    AddWalDatabase(
        builder, kSmsDb.domain, kSmsDb.path,
        [&](sqlite3 *db) { WriteSms(db, chats, attachments, 0, SIZE_MAX, true, groups); },
        [&](sqlite3 *db) {
            // Handle 1 and chat 1 are written as constants, so the first entry of chats has to
            // stay the conversation that recent continues.
            Exec(db, "BEGIN");
            Rows message(db,
                         "INSERT INTO message (guid, text, handle_id, country, service, account, date, is_from_me)"
                         " VALUES (?,?,1,'us','iMessage','p:0',?,0)");
            // Made for a single message: the guid is fixed, and the join below runs once, for the
            // last row inserted. A second entry in recent[0] would need its own guid and join.
            for (const ChatRow::Msg &m : recent[0].messages)
                message.Add({V(Guid(777)), V(m.text), V(m.date)});
            Exec(db, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, last_insert_rowid()); COMMIT");
        });

    // Notes.
    struct NoteRow {
        const char *title;
        const char *body;
        int daysBefore;
    };
    const NoteRow notes[] = {
        {"Groceries", "Groceries<div>Eggs</div><div>Oat milk</div><div>Spinach</div><div>Sourdough</div>", 1},
        {"Wi-Fi at the cabin", "Wi-Fi at the cabin<div>Network: LakeHouse</div><div>Ask Tom for the password</div>", 4},
        {"Gift ideas", "Gift ideas<div><ul><li>Mum: garden gloves</li><li>Liam: board game</li></ul></div>", 9},
        {"Book list",
         "Book list<div>The Left Hand of Darkness</div><div>Piranesi</div><div>A Psalm for the Wild-Built</div>", 15},
        {"Parking", "Parking<div>Level P2, bay 214</div>", 0},
        {"Recipe: shakshuka",
         "Recipe: shakshuka<div>2 tbsp olive oil, 1 onion, 1 pepper, 3 garlic cloves, 1 tsp cumin, 800 g tomatoes, 6 eggs</div>",
         30},
        {"Meeting notes 24 Feb", "Meeting notes 24 Feb<div>Budget approved</div><div>Next review: 10 March</div>", 5},
        {"Trip to Kyoto 京都", "Trip to Kyoto 京都<div>Fushimi Inari early morning</div><div>Nishiki market</div>", 40},
    };
    builder.AddDatabase(kNotesDb.domain, kNotesDb.path, [&notes](sqlite3 *db) {
        CreateNotesTables(db);
        // ZNOTE and ZNOTEBODY point at each other, ZBODY to the body and ZOWNER to the note. Both
        // ids are pk, so the two inserts must stay one to one.
        Rows note(db,
                  "INSERT INTO ZNOTE (Z_PK, Z_ENT, Z_OPT, ZCONTAINSCJK, ZCONTENTTYPE, ZDELETEDFLAG, ZSTORE, ZBODY,"
                  " ZCREATIONDATE, ZMODIFICATIONDATE, ZTITLE, ZSUMMARY, ZGUID) VALUES (?,2,3,0,0,0,1,?,?,?,?,?,?)");
        Rows body(db, "INSERT INTO ZNOTEBODY (Z_PK, Z_ENT, Z_OPT, ZOWNER, ZCONTENT) VALUES (?,3,1,?,?)");
        int pk = 0;
        for (const NoteRow &n : notes) {
            ++pk;
            // Parking, with 0 days, is created 5000 seconds before March 2015 and changed 4000.5
            // seconds later, still before it. The fractions give a reader dates that are not whole
            // seconds.
            const double created = static_cast<double>(kMarch2015 - n.daysBefore * kDay - 5000) + 0.25;
            note.Add({V(pk), V(pk), V(created), V(created + 4000.5), V(n.title), V(n.title), V(Guid(300 + pk))});
            body.Add({V(pk), V(pk), V(n.body)});
        }
    });

    // Safari.
    const std::vector<HistoryVisit> visits = {
        {"https://www.wikipedia.org/", "Wikipedia", double(kMarch2015 - 3600) + 0.6, 12},
        {"https://en.wikipedia.org/wiki/Kyoto", "Kyoto - Wikipedia", double(kMarch2015 - 7200) + 0.2, 3},
        {"https://weather.example.com/san-francisco", "San Francisco weather", double(kMarch2015 - kDay) + 0.9, 28},
        {"https://maps.example.com/?q=farmers+market", "Farmers market - Maps", double(kMarch2015 - 3 * kDay), 2},
        {"https://news.example.net/tech", "Tech news", double(kMarch2015 - 2 * kDay) + 0.4, 9},
        {"https://recipes.example.org/shakshuka", "Easy shakshuka", double(kMarch2015 - 30 * kDay) + 0.1, 1},
        {"https://www.example.com/flights/sfo-lhr", "Flights SFO to LHR", double(kMarch2015 - 14 * kDay), 4},
        {"https://bank.example.com/login", "Sign in", double(kMarch2015 - 4 * kDay) + 0.7, 6},
        {"https://docs.example.com/slides/q1", "Q1 review slides", double(kMarch2015 - kDay) + 0.3, 2},
        {"https://www.example.org/bakeries", "Best bakeries in the Mission", double(kMarch2015 - 3000) + 0.5, 1},
    };
    builder.AddFile(kSafariHistory.domain, kSafariHistory.path, EncodeHistoryPlist(visits));
    builder.AddDatabase(kSafariBookmarks.domain, kSafariBookmarks.path, [](sqlite3 *db) {
        CreateBookmarksTables(db);
        // The rows do not state their ids, so the parent 7 of the last two depends on how many
        // rows come before. A bookmark inserted further up would shift the ids after it, and the
        // two would hang under another row.
        Exec(db,
             "INSERT INTO bookmarks (special_id, parent, type, title, url, order_index, external_uuid) VALUES"
             " (0, 1, 0, 'Apple', 'http://www.apple.com/', 0, 'A1'),"
             " (0, 1, 0, 'Wikipedia', 'https://www.wikipedia.org/', 1, 'A2'),"
             " (0, 2, 0, 'Weather', 'https://weather.example.com/san-francisco', 0, 'A3'),"
             " (0, 2, 0, 'Bank', 'https://bank.example.com/', 1, 'A4'),"
             " (0, 2, 1, 'Travel', NULL, 2, 'A5'),"
             " (0, 7, 0, 'Kyoto guide', 'https://travel.example.com/kyoto', 0, 'A6'),"
             " (0, 7, 0, NULL, 'https://rail.example.jp/', 1, 'A7');");
    });

    // Voice memos and their audio.
    struct MemoRow {
        const char *file;
        int64_t date;
        double duration;
        const char *label;
    };
    // The file names spell the same moment as date: 20150226 184512 is three days before March 1
    // plus 18 hours, 45 minutes and 12 seconds. Change both together. A NULL label is a memo
    // without a name of its own.
    const MemoRow memos[] = {
        {"20150226 184512.m4a", kMarch2015 - 3 * kDay + 3600 * 18 + 45 * 60 + 12, 95.4, "Lecture notes"},
        {"20150227 090301.m4a", kMarch2015 - 2 * kDay + 3600 * 9 + 181, 12.0, NULL},
        {"20150228 213011.m4a", kMarch2015 - kDay + 3600 * 21 + 30 * 60 + 11, 248.7, "Song idea"},
        {"20150301 071500.m4a", kMarch2015 + 3600 * 7 + 15 * 60, 31.2, NULL},
    };
    // The audio gets whole seconds (95.4 becomes 95), while the database keeps the fraction.
    for (size_t i = 0; i < sizeof memos / sizeof memos[0]; ++i)
        builder.AddFile("MediaDomain", std::string("Media/Recordings/") + memos[i].file,
                        MakeVoiceMemoAudio(static_cast<uint32_t>(memos[i].duration), static_cast<uint32_t>(i)));
    builder.AddDatabase(kRecordingsDb.domain, kRecordingsDb.path, [&memos](sqlite3 *db) {
        CreateRecordingsTables(db);
        // ZPATH is the path on the device. Without /var/mobile/ it is the path the audio was added
        // under, which is how a row can be matched to its file.
        Rows row(db,
                 "INSERT INTO ZRECORDING (Z_PK, Z_ENT, Z_OPT, ZLABELPRESET, ZDATE, ZDURATION, ZCUSTOMLABEL, ZPATH)"
                 " VALUES (?,1,1,0,?,?,?,?)");
        int pk = 0;
        for (const MemoRow &m : memos)
            row.Add({V(++pk), V(double(m.date) + 0.5), V(m.duration), V(m.label),
                     V(std::string("/var/mobile/Media/Recordings/") + m.file)});
    });

    // Calendar: events, birthdays and reminders.
    builder.AddDatabase(kCalendarDb.domain, kCalendarDb.path, [](sqlite3 *db) {
        CreateCalendarTables(db);
        // The calendars get fixed ids because the items below name them by number, and calendar 4
        // decides what counts as a reminder.
        Exec(db,
             "INSERT INTO Calendar (ROWID, store_id, title, flags, color, type, supported_entity_types, UUID) VALUES"
             " (1, 1, 'Home', 0, '#1BADF8', 'local', 4, 'C1'),"
             " (2, 1, 'Work', 0, '#CC73E1', 'local', 4, 'C2'),"
             " (3, 1, 'Birthdays', 1, '#8E8E93', 'birthdays', 4, 'C3'),"
             " (4, 1, 'Reminders', 0, '#FF9500', 'local', 8, 'C4');"
             "INSERT INTO Location (ROWID, title, address, latitude, longitude, item_owner_id) VALUES"
             " (1, 'Ferry Building', '1 Ferry Building, San Francisco', 37.7955, -122.3937, 1),"
             " (2, 'Conference room 3B', NULL, NULL, NULL, 3),"
             " (3, 'Northwind Dental', '200 Market St', NULL, NULL, 5);");
        Rows item(db,
                  "INSERT INTO CalendarItem (summary, location_id, description, start_date, start_tz, end_date,"
                  " all_day, calendar_id, status, url, entity_type, priority, unique_identifier)"
                  " VALUES (?,?,?,?,?,?,?,?,?,?,?,0,?)");
        struct ItemRow {
            const char *summary;
            int location;
            const char *description;
            int64_t start;
            int64_t hours;
            int allDay;
            int calendar;
            int status;
            const char *url;
        };
        // Times are UTC: the market's 18 hours are 10:00 in Los Angeles in winter time. All-day
        // items start at midnight and last 24 hours.
        const ItemRow items[] = {
            {"Farmers market with Emma", 1, NULL, kMarch2015 - 2 * kDay + 3600 * 18, 2, 0, 1, 0, NULL},
            {"Q1 review", 2, "Bring the budget sheet", kMarch2015 + 9 * kDay + 3600 * 17, 1, 0, 2, 1,
             "https://docs.example.com/slides/q1"},
            {"Dentist", 3, NULL, kMarch2015 + 14 * kDay + 3600 * 16, 1, 0, 1, 0, NULL},
            {"Team offsite", 0, "Whole day, lunch provided", kMarch2015 + 20 * kDay, 24, 1, 2, 1, NULL},
            {"Flight to London", 0, "BA 286", kMarch2015 + 25 * kDay + 3600 * 3, 10, 0, 1, 0, NULL},
            {"Yoga", 0, NULL, kMarch2015 + 1 * kDay + 3600 * 2, 1, 0, 1, 0, NULL},
            {"Hannah's birthday", 0, NULL, kMarch2015 + 245 * kDay, 24, 1, 3, 0, NULL},
            {"Emma's birthday", 0, NULL, kMarch2015 + 42 * kDay, 24, 1, 3, 0, NULL},
            {"Renew passport", 0, NULL, kMarch2015 + 5 * kDay, 0, 0, 4, 0, NULL},
            {"Pay electricity bill", 0, "Due on the 5th", kMarch2015 + 4 * kDay, 0, 0, 4, 2, NULL},
            {"Call Mum", 0, NULL, kMarch2015 + 6 * kDay + 3600 * 10, 0, 0, 4, 0, NULL},
        };
        for (const ItemRow &i : items) {
            // A reminder is told by its calendar, not by a field of its own. It gets no end date
            // and entity type 3 instead of 2, so hours has no effect on it.
            const bool reminder = i.calendar == 4;
            // An all-day item has the zone _float instead of a city's. The identifier is made from
            // the start, so no two items may start in the same second.
            item.Add({V(i.summary), i.location ? V(i.location) : kNull, V(i.description), V(double(i.start)),
                      i.allDay ? V("_float") : V("America/Los_Angeles"),
                      reminder ? kNull : V(double(i.start + i.hours * 3600)), V(i.allDay), V(i.calendar), V(i.status),
                      V(i.url), V(reminder ? 3 : 2), V(Guid(static_cast<uint32_t>(i.start)))});
        }
    });

    // Photos: camera roll under DCIM, synced pictures elsewhere.
    struct AssetRow {
        std::string directory, file;
        bool png;
    };
    std::vector<AssetRow> assets;
    for (int i = 1; i <= 12; ++i)
        assets.push_back({"DCIM/100APPLE", "IMG_" + Digits(static_cast<uint64_t>(400 + i), 4) + ".JPG", false});
    assets.push_back({"DCIM/100APPLE", "IMG_0413.PNG", true});
    assets.push_back({"DCIM/100APPLE", "IMG_0414.PNG", true});
    for (int i = 1; i <= 5; ++i)
        assets.push_back({"PhotoData/Sync/100SYNCD", "IMG_" + Digits(static_cast<uint64_t>(i), 4) + ".JPG", false});
    assets.push_back({"PhotoData/Sync/100SYNCD", "IMG_0006.PNG", true});
    uint32_t seed = 100;
    for (const AssetRow &a : assets) {
        ++seed;
        builder.AddFile("CameraRollDomain", "Media/" + a.directory + "/" + a.file,
                        a.png ? MakePng(480, 320, seed) : MakeJpeg(640, 480, seed));
    }
    builder.AddDatabase(kPhotosDb.domain, kPhotosDb.path, [&assets](sqlite3 *db) {
        CreatePhotosTables(db);
        Rows row(db,
                 "INSERT INTO ZGENERICASSET (Z_PK, Z_ENT, Z_OPT, ZCOMPLETE, ZKIND, ZHEIGHT, ZWIDTH, ZDATECREATED,"
                 " ZDIRECTORY, ZFILENAME, ZUNIFORMTYPEIDENTIFIER, ZUUID) VALUES (?,33,1,1,0,?,?,?,?,?,?,?)");
        int pk = 0;
        for (const AssetRow &a : assets) {
            ++pk;
            // Height comes before width, as in the column list, and both repeat the sizes the
            // files were made with: 480 by 320 for PNG, 640 by 480 for JPEG. A picture is dated
            // two hours before the one listed ahead of it.
            row.Add({V(pk), V(a.png ? 320 : 480), V(a.png ? 480 : 640), V(double(kMarch2015 - pk * 7200)),
                     V(a.directory), V(a.file), V(a.png ? "public.png" : "public.jpeg"), V(Guid(500 + pk))});
        }
    });
    // Chats of the messaging app and visual voicemail, in their older shapes.
    const ChatAppPeople people{"14155550132", "14155550178", "4915112345678", kMarch2015 - 20 * kDay};
    AddWhatsAppStore(builder, StoreShape::Older, people);
    AddVoicemailStore(builder, StoreShape::Older, people, kMarch2015Unix - 12 * kDay);
}

// ---- large volumes -----------------------------------------------------------

void AddLargeContent(BackupBuilder &builder, const ContentCounts &counts)
{
    // Numbers: 555 + six digits, unique per contact and slot.
    auto number = [&counts](int contact, int slot) {
        // Contact 12, slot 3 gives 5550000123, written 555-000-0123 by dashed. Slots are taken
        // modulo 10, so numbers repeat when a contact has more than ten.
        return static_cast<uint64_t>(5550000000ull + static_cast<uint64_t>(contact) * 10 +
                                     static_cast<uint64_t>(slot % 10));
    };
    auto dashed = [](uint64_t n) {
        const std::string d = Digits(n, 10);
        return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
    };
    // 16 first and 14 last names make 224 pairs. The sizes are written out in the modulo
    // operations below, so a name added here needs those changed too.
    static const char *const firstNames[] = {"Emma",  "Liam", "Olivia", "Noah", "Ava",  "Mateo", "Mia",  "Lucas",
                                             "Aisha", "Wei",  "Sofia",  "Yuki", "Omar", "Grace", "Ivan", "Zoe"};
    static const char *const lastNames[] = {"Hartley", "Chen",   "Okafor", "Rossi", "Tanaka",   "Schmidt", "Marquez",
                                            "Rahman",  "Becker", "Novak",  "Silva", "Kowalski", "Dubois",  "Kim"};
    static const char *const labels[] = {"_$!<Mobile>!$_", "_$!<Home>!$_", "_$!<Work>!$_", "iPhone"};

    builder.AddDatabase(kAddressBookDb.domain, kAddressBookDb.path, [&](sqlite3 *db) {
        std::vector<PersonRow> persons(static_cast<size_t>(counts.contacts));
        for (int i = 0; i < counts.contacts; ++i) {
            PersonRow &p = persons[static_cast<size_t>(i)];
            p.first = firstNames[i % 16];
            // The last name moves on after 16 contacts, and from contact 224 a number keeps the
            // full names distinct: contact 500 is Ava Rossi 2.
            p.last = std::string(lastNames[(i / 16) % 14]) + (i >= 224 ? " " + std::to_string(i / 224) : "");
            p.created = kMarch2015 - 900 * kDay + i * 600;
            for (int k = 0; k < counts.numbersPerContact; ++k)
                p.values.push_back({3, labels[k % 4], dashed(number(i, k)), {}});
            p.values.push_back({4, "_$!<Home>!$_", "person" + std::to_string(i) + "@example.com", {}});
        }
        WriteAddressBook(db, persons);
    });

    builder.AddDatabase(kCallHistoryDb.domain, kCallHistoryDb.path, [&](sqlite3 *db) {
        CreateCallHistoryTables(db);
        // Without a transaction SQLite would commit after each insert, which is slow for many
        // rows.
        Exec(db, "BEGIN");
        Rows row(db,
                 "INSERT INTO call (address, date, duration, flags, id, name, country_code, network_code, read)"
                 " VALUES (?,?,?,?,-1,NULL,'310','410',1)");
        for (int i = 0; i < counts.calls; ++i) {
            // Three in four calls are with a known person, written with the country code.
            const bool known = counts.contacts > 0 && i % 4 != 3;
            // With 100 contacts of two numbers, call 5 goes to contact 35, slot 1: +15550000351.
            // Call 3 is with a stranger: +12121000003. Testing contacts first keeps the modulo
            // from dividing by zero, and max does the same when contacts have no numbers.
            const std::string address = known
                ? "+1" + Digits(number((i * 7) % counts.contacts, i % std::max(1, counts.numbersPerContact)), 10)
                : "+1212" + Digits(static_cast<uint64_t>(1000000 + i), 7);
            row.Add({V(address), V(kMarch2015Unix - static_cast<int64_t>(i) * 1800), V(i % 1200),
                     V(i % 3 == 0       ? 4
                           : i % 3 == 1 ? 5
                                        : 0)});
        }
        Exec(db, "COMMIT");
    });

    builder.AddDatabase(kSmsDb.domain, kSmsDb.path, [&](sqlite3 *db) {
        const int conversations = std::max(1, counts.conversations);
        std::vector<ChatRow> chats(static_cast<size_t>(conversations));
        // The handle table holds each address once per service: when there
        // are fewer contacts than conversations, a contact's number that is
        // taken already gives way to a number of nobody's.
        std::set<std::pair<std::string, std::string>> taken;
        for (int c = 0; c < conversations; ++c) {
            ChatRow &chat = chats[static_cast<size_t>(c)];
            chat.service = c % 2 ? "iMessage" : "SMS";
            if (counts.contacts > 0 && c % 5 != 4) {
                // With 3 contacts, conversations 1 and 3 both land on contact 0 as iMessage. The
                // second insert into taken fails, so conversation 3 falls through to +16462000003.
                chat.handle = "+1 " + dashed(number((c * 3) % counts.contacts, 0));
                if (taken.insert({chat.handle, chat.service}).second)
                    continue;
            }
            chat.handle = "+1646" + Digits(static_cast<uint64_t>(2000000 + c), 7);
        }
        // Deals the messages out in turn, so the chats' counts differ by at most one. They are a
        // minute apart, the last a minute before March 2015.
        for (int m = 0; m < counts.messages; ++m) {
            ChatRow &chat = chats[static_cast<size_t>(m % conversations)];
            chat.messages.push_back({"Message " + std::to_string(m) + ": see you at the usual place around six?",
                                     kMarch2015 - static_cast<int64_t>(counts.messages - m) * 60, m % 3 == 0});
        }
        std::vector<AttachmentRow> attachments;
        // One 8 by 8 JPEG serves as the contents of every attachment, the .MOV ones included;
        // names and rows are what varies.
        const std::string tiny = MakeJpeg(8, 8, 7, 50);
        for (int a = 0; a < counts.attachments; ++a) {
            const bool image = a % 10 != 9;
            // Attachment 25 goes to folder 25/09 and message 26. The counts need at least as many
            // messages as attachments, or the join names messages that do not exist.
            attachments.push_back({"~/Library/SMS/Attachments/" + Digits(static_cast<uint64_t>(a % 100), 2) + "/" +
                                       Digits(static_cast<uint64_t>(a % 16), 2) + "/" + Guid(static_cast<uint32_t>(a)) +
                                       (image ? "/IMG_" + Digits(static_cast<uint64_t>(a), 4) + ".JPG"
                                              : "/MOV_" + Digits(static_cast<uint64_t>(a), 4) + ".MOV"),
                                   image ? "image/jpeg" : "video/quicktime",
                                   image ? "public.jpeg" : "com.apple.quicktime-movie", tiny, a + 1});
        }
        AddAttachmentFiles(builder, attachments);
        WriteSms(db, chats, attachments);
    });

    builder.AddDatabase(kNotesDb.domain, kNotesDb.path, [&](sqlite3 *db) {
        CreateNotesTables(db);
        Exec(db, "BEGIN");
        Rows note(db,
                  "INSERT INTO ZNOTE (Z_PK, Z_ENT, Z_OPT, ZSTORE, ZBODY, ZCREATIONDATE, ZMODIFICATIONDATE, ZTITLE)"
                  " VALUES (?,2,1,1,?,?,?,?)");
        Rows body(db, "INSERT INTO ZNOTEBODY (Z_PK, Z_ENT, Z_OPT, ZOWNER, ZCONTENT) VALUES (?,3,1,?,?)");
        for (int i = 1; i <= counts.notes; ++i) {
            const double when = double(kMarch2015 - i * 3600) + 0.5;
            note.Add({V(i), V(i), V(when), V(when + 60), V("Note " + std::to_string(i))});
            body.Add({V(i), V(i), V("Note " + std::to_string(i) + "<div>Line one</div><div>Line two</div>")});
        }
        Exec(db, "COMMIT");
    });

    std::vector<HistoryVisit> visits;
    for (int i = 0; i < counts.historyItems; ++i)
        visits.push_back({"https://site" + std::to_string(i % 400) + ".example.com/page/" + std::to_string(i),
                          "Page " + std::to_string(i), double(kMarch2015 - i * 120) + 0.25, 1 + i % 9});
    builder.AddFile(kSafariHistory.domain, kSafariHistory.path, EncodeHistoryPlist(visits));
    builder.AddDatabase(kSafariBookmarks.domain, kSafariBookmarks.path, [&](sqlite3 *db) {
        CreateBookmarksTables(db);
        Exec(db, "BEGIN");
        Rows row(db, "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES (1, 0, ?, ?, ?)");
        for (int i = 0; i < counts.bookmarks; ++i)
            row.Add({V("Bookmark " + std::to_string(i)), V("https://bookmark" + std::to_string(i) + ".example.org/"),
                     V(i)});
        Exec(db, "COMMIT");
    });

    // The name is built in the same way as ZPATH below; change both or the rows lose their files.
    // The audio is asked for with 0 seconds, while the rows state durations from 10 to 309.
    for (int i = 0; i < counts.recordings; ++i)
        builder.AddFile("MediaDomain", "Media/Recordings/2015" + Digits(static_cast<uint64_t>(i), 8) + ".m4a",
                        MakeVoiceMemoAudio(0, static_cast<uint32_t>(i)));
    builder.AddDatabase(kRecordingsDb.domain, kRecordingsDb.path, [&](sqlite3 *db) {
        CreateRecordingsTables(db);
        Exec(db, "BEGIN");
        Rows row(db, "INSERT INTO ZRECORDING (Z_PK, Z_ENT, Z_OPT, ZDATE, ZDURATION, ZPATH) VALUES (?,1,1,?,?,?)");
        for (int i = 0; i < counts.recordings; ++i)
            row.Add({V(i + 1), V(double(kMarch2015 - i * kDay)), V(double(10 + i % 300)),
                     V("/var/mobile/Media/Recordings/2015" + Digits(static_cast<uint64_t>(i), 8) + ".m4a")});
        Exec(db, "COMMIT");
    });

    builder.AddDatabase(kCalendarDb.domain, kCalendarDb.path, [&](sqlite3 *db) {
        CreateCalendarTables(db);
        Exec(db,
             "INSERT INTO Calendar (ROWID, store_id, title) VALUES (1, 1, 'Home'), (2, 1, 'Work'),"
             " (3, 1, 'Reminders');"
             "INSERT INTO Location (ROWID, title) VALUES (1, 'Office'), (2, 'Gym');"
             "BEGIN");
        Rows item(db,
                  "INSERT INTO CalendarItem (summary, location_id, description, start_date, start_tz, end_date,"
                  " all_day, calendar_id, status) VALUES (?,?,?,?,'America/Los_Angeles',?,?,?,?)");
        // Events and reminders share one counter: with 10 events the first reminder is Task 10.
        for (int i = 0; i < counts.events + counts.reminders; ++i) {
            const bool reminder = i >= counts.events;
            // Half-day steps that start over after 700 items, or 350 days; item 3 starts a day and
            // a half after March 1.
            const double start = double(kMarch2015 + (i % 700) * kDay / 2);
            item.Add({V((reminder ? "Task " : "Event ") + std::to_string(i)), i % 3 ? V(1 + i % 2) : kNull,
                      V("Details " + std::to_string(i)), V(start), V(start + 3600), V(i % 7 == 0 ? 1 : 0),
                      V(reminder ? 3 : 1 + i % 2), V(i % 4 == 0 ? 1 : 0)});
        }
        Exec(db, "COMMIT");
    });

    const std::string tinyJpeg = MakeJpeg(8, 8, 3, 50);
    const int photos = counts.photos;
    // Used for the files and for ZDIRECTORY, so both agree. One photo in five is a synced one; the
    // rest go to a DCIM folder that changes after a thousand, so photo 2345 is in DCIM/102APPLE.
    auto photoDir = [](int i) {
        return i % 5 == 4 ? std::string("PhotoData/Sync/100SYNCD") : "DCIM/" + std::to_string(100 + i / 1000) + "APPLE";
    };
    for (int i = 0; i < photos; ++i)
        builder.AddFile("CameraRollDomain",
                        "Media/" + photoDir(i) + "/IMG_" + Digits(static_cast<uint64_t>(i % 10000), 4) + ".JPG",
                        tinyJpeg);
    builder.AddDatabase(kPhotosDb.domain, kPhotosDb.path, [&](sqlite3 *db) {
        CreatePhotosTables(db);
        Exec(db, "BEGIN");
        Rows row(db,
                 "INSERT INTO ZGENERICASSET (Z_PK, Z_ENT, Z_OPT, ZKIND, ZWIDTH, ZHEIGHT, ZDATECREATED, ZDIRECTORY,"
                 " ZFILENAME) VALUES (?,33,1,0,8,8,?,?,?)");
        for (int i = 0; i < photos; ++i)
            row.Add({V(i + 1), V(double(kMarch2015 - i * 600)), V(photoDir(i)),
                     V("IMG_" + Digits(static_cast<uint64_t>(i % 10000), 4) + ".JPG")});
        Exec(db, "COMMIT");
    });
}

// Reads a list such as calls=10,photos=5 into counts and returns false at the first bad item.
// Items before it have been stored by then, so counts is half changed on false. Names not listed
// keep their value, a repeated name takes the last one, and an empty list is accepted.
bool ParseContentCounts(const std::string &list, sample::ContentCounts &counts)
{
    // Points into the caller's counts, so a parsed value lands there directly. A new field of
    // ContentCounts can be set from the list once it has an entry here.
    std::map<std::string, int *> fields = {
        {"calls", &counts.calls},
        {"contacts", &counts.contacts},
        {"numbersPerContact", &counts.numbersPerContact},
        {"messages", &counts.messages},
        {"conversations", &counts.conversations},
        {"photos", &counts.photos},
        {"notes", &counts.notes},
        {"events", &counts.events},
        {"reminders", &counts.reminders},
        {"recordings", &counts.recordings},
        {"historyItems", &counts.historyItems},
        {"bookmarks", &counts.bookmarks},
        {"attachments", &counts.attachments},
    };
    size_t start = 0;
    // start ends up one past the size after a last item without a comma, hence the less-than test.
    // A trailing comma is accepted; an empty item between two commas is not, as it has no equals
    // sign.
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            return false;
        const auto it = fields.find(item.substr(0, eq));
        if (it == fields.end())
            return false;
        char *rest = nullptr;
        // strtol returns 0 for an empty value, so calls= counts as 0. rest must reach the end of
        // the text, which refuses 5x.
        const long value = std::strtol(item.c_str() + eq + 1, &rest, 10);
        // The upper bound keeps the value within int; a number too big for long comes back as
        // LONG_MAX and fails here too.
        if (*rest != 0 || value < 0 || value > 100000000)
            return false;
        *it->second = static_cast<int>(value);
        start = end + 1;
    }
    return true;
}

// Builds an invented manifest entry from its number alone, in rotation over four kinds of domain,
// so the same number gives the same entry. Expects i from 0 up, as PadManifest passes it.
FileEntry PaddingEntry(long i)
{
    char domain[64];
    char path[160];
    const unsigned n = static_cast<unsigned>(i);
    switch (i % 4) {
    case 0:
        std::snprintf(domain, sizeof domain, "AppDomain-com.example.app%03u", n % 700);
        // The multiplier is odd, so the product modulo 2 to the 32 differs for different n and no
        // two of these paths clash. Entry 4 gives 78DDE6C4-0004.
        std::snprintf(path, sizeof path, "Library/Caches/com.example.app%03u/fsCachedData/%08X-%04X", n % 700,
                      n * 2654435761u, n & 0xFFFF);
        break;
    case 1:
        std::snprintf(domain, sizeof domain, "CameraRollDomain");
        std::snprintf(path, sizeof path, "Media/PhotoData/Thumbnails/V2/DCIM/100APPLE/IMG_%06u.JPG/5005.JPG", n);
        break;
    case 2:
        std::snprintf(domain, sizeof domain, "HomeDomain");
        std::snprintf(path, sizeof path, "Library/Preferences/com.apple.setting%06u.plist", n);
        break;
    default:
        std::snprintf(domain, sizeof domain, "AppDomainGroup-group.com.example.shared%02u", n % 50);
        std::snprintf(path, sizeof path, "Library/Application Support/Store/%06u.sqlite-shm", n);
        break;
    }
    FileEntry e;
    e.domain = domain;
    e.path = path;
    // Asks for a manifest record without a stored file; fileLength just claims a size from 4096 to
    // 14095.
    e.writeStoredFile = false;
    e.fileLength = 4096 + static_cast<uint64_t>(n % 10000);
    return e;
}

// Fills the manifest up to records entries, with the real ones in the middle, so a scan has to
// pass padding on both sides. Call it once the content is in, since entries added later are not
// counted and raise the total. When there are enough entries it changes nothing.
void PadManifest(BackupBuilder &builder, long records)
{
    const long padding = records - static_cast<long>(builder.entries().size());
    if (padding <= 0)
        return;
    std::vector<FileEntry> content = builder.entries();
    builder.ClearEntries();
    // With 10 entries and 15 records, padding is 5: numbers 0 and 1 go in front, 2 to 4 behind.
    // The second loop carries on counting, so no padding entry appears twice.
    for (long i = 0; i < padding / 2; ++i)
        builder.AddEntry(PaddingEntry(i));
    for (FileEntry &entry : content)
        builder.AddEntry(std::move(entry));
    for (long i = padding / 2; i < padding; ++i)
        builder.AddEntry(PaddingEntry(i));
}

// Gives a backup two message databases: the usual one, filled by AddLargeContent, and a second at
// the same path in an app's domain. Both use small ids, so a reader has to keep the databases
// apart by their domain.
void AddConversationsInTwoDatabases(BackupBuilder &builder, int messages)
{
    ContentCounts counts;
    counts.messages = messages;
    // Two contacts serve two conversations: conversation 0 takes contact 0 as SMS, conversation 1
    // takes contact 3 % 2 = 1 as iMessage, so neither falls back to a stranger's number.
    counts.conversations = 2;
    counts.contacts = 2;
    counts.numbersPerContact = 1;
    // The databases of these kinds are still written, just without such rows.
    counts.calls = counts.photos = counts.notes = counts.events = counts.reminders = counts.recordings = 0;
    counts.historyItems = counts.bookmarks = counts.attachments = 0;
    AddLargeContent(builder, counts);
    builder.AddDatabase("AppDomain-com.example.restored", kSmsDb.path, [](sqlite3 *db) {
        CreateSmsTables(db);
        InsertModernMessages(db,
                             {
                                 {2, "+1 415-555-0132", "copied first", false, 600000000, false, "SMS"},
                                 {4, "ann@example.com", "copied second", false, 600000030, true},
                                 {2, "+1 415-555-0132", "copied third", false, 600000060, true, "SMS"},
                             });
        // Nothing here writes messages for chats 3 and 7; they give a reader conversations without
        // content.
        Exec(db,
             "INSERT INTO chat (ROWID, guid, style, state, chat_identifier) VALUES (3, 'quiet', 45, 3, 'quiet'),"
             " (7, 'quiet later', 45, 3, 'quiet later');");
    });
}

}  // namespace sample
