// Current device database shapes for sample backups. Column lists follow what
// devices write (the columns read by the library and their real neighbours).
#include "ModernShapes.h"

#include "BackupBuilder.h"
#include "ModernEncoders.h"
#include "SampleSql.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <variant>

namespace sample {

// Creates the tables of several device databases and fills them with sample rows. Exec runs the
// fixed schema scripts, Run one statement with bound values, and QueryInt reads back a single
// number for lookups and next keys. A Create function must come before the Insert functions of its
// group; the tables for InsertModernMessages and InsertAttachment must already exist. Row ids
// returned by one insert link the rows of the next, such as message to attachment or folder to
// note. Static counters number the made-up identifiers for the life of the process.
const ModernPath kCallHistoryStore = {"HomeDomain", "Library/CallHistoryDB/CallHistory.storedata"};
const ModernPath kNoteStore = {"AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite"};
const ModernPath kSafariHistoryDb = {"AppDomain-com.apple.mobilesafari", "Library/Safari/History.db"};
const ModernPath kCloudRecordingsDb = {"MediaDomain", "Media/Recordings/CloudRecordings.db"};
// Ends in a slash, so a store's file name can be added directly.
const char kReminderStoresFolder[] = "Library/Reminders/Container_v1/Stores/";

// Runs one statement with bound values; a failure aborts, as Exec does, since
// a broken fixture would make every later assertion meaningless.
int64_t Run(sqlite3 *db, const char *sql, const std::vector<Value> &values)
{
    // SQLite prepares just the first statement of the text, so scripts of several statements
    // belong in Exec.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sample backup: SQL failed: %s\n  in: %.300s\n", sqlite3_errmsg(db), sql);
        std::abort();
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] fills ?1. A statement may use a number
        // twice or out of order; what counts is the place in the list.
        const int n = static_cast<int>(i + 1);
        const Value &v = values[i];
        // SQLITE_TRANSIENT makes SQLite copy text and bytes. Text is bound up to its first zero
        // byte, whereas a Blob carries its size and may hold zeros; an empty Blob is stored as a
        // zero-length value, not as NULL.
        if (std::holds_alternative<int64_t>(v))
            sqlite3_bind_int64(st, n, std::get<int64_t>(v));
        else if (std::holds_alternative<double>(v))
            sqlite3_bind_double(st, n, std::get<double>(v));
        else if (std::holds_alternative<std::string>(v))
            sqlite3_bind_text(st, n, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
        else if (std::holds_alternative<Blob>(v))
            sqlite3_bind_blob(st, n, std::get<Blob>(v).bytes.data(), static_cast<int>(std::get<Blob>(v).bytes.size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, n);
    }
    // One step completes an insert or update. The result is kept so that the statement can be
    // finalized before the check, and the connection still has the error text then.
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sample backup: SQL failed: %s\n  in: %.300s\n", sqlite3_errmsg(db), sql);
        std::abort();
    }
    // Meaningful after an INSERT that added a row. After an UPDATE, or an INSERT OR IGNORE that
    // was skipped, this is the id of an earlier insert, so such callers drop it.
    return sqlite3_last_insert_rowid(db);
}

// Returns the first column of the first row, or -1 when there is no row; callers take a negative
// result as "not there yet". A NULL in the column reads as 0. Failing to prepare aborts, as in
// Run.
int64_t QueryInt(sqlite3 *db, const char *sql, const std::vector<Value> &values)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    // Text and integers are bound here; a value of another kind leaves its parameter unbound,
    // which SQLite treats as NULL.
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::holds_alternative<std::string>(values[i]))
            sqlite3_bind_text(st, static_cast<int>(i + 1), std::get<std::string>(values[i]).c_str(), -1,
                              SQLITE_TRANSIENT);
        else if (std::holds_alternative<int64_t>(values[i]))
            sqlite3_bind_int64(st, static_cast<int>(i + 1), std::get<int64_t>(values[i]));
    }
    int64_t result = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        result = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return result;
}

namespace {

// Turns an empty string into SQL NULL, so optional columns look unset instead of holding "".
Value TextOrNull(const std::string &s)
{
    if (s.empty())
        return nullptr;
    return s;
}

// Bytes standing in for an encrypted note body: not gzip, not a document.
std::string SealedBytes(const std::string &seed)
{
    std::string out(96, '\0');
    // An FNV-1a hash of the seed starts the generator below, so the same title gives the same 96
    // bytes on each run.
    uint32_t x = 2166136261u;
    for (char c : seed)
        x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
    for (char &c : out) {
        // One xorshift step per output byte, of which the low eight bits are kept.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    out[0] = '\x25';  // never the gzip magic
    return out;
}

// Core Data entity numbers of the notes store, as iOS 17 numbers them.
constexpr int64_t kNoteEntity = 11;
constexpr int64_t kFolderEntity = 14;
// The entity numbers must agree with the Z_PRIMARYKEY rows that CreateNoteStoreTables inserts,
// where 11 is ICNote and 18 ICNoteData.
constexpr int64_t kNoteDataEntity = 18;

// Entity numbers of the Reminders store.
constexpr int64_t kListEntity = 5;
// Likewise tied to the rows in CreateReminderStoreTables: 5 is REMCDList, 9 REMCDReminder. In the
// shared table the number is what tells a list from a reminder.
constexpr int64_t kReminderEntity = 9;

}  // namespace

// ---- messages ---------------------------------------------------------------

std::vector<int64_t> InsertModernMessages(sqlite3 *db, const std::vector<ModernMessage> &messages)
{
    std::vector<int64_t> ids;
    // Shared by all calls in the process, so a second batch for the same database does not repeat
    // a guid. The guids therefore depend on how many messages were inserted before.
    static int guidCounter = 0;
    for (const ModernMessage &m : messages) {
        // Stays 0 for a message without a handle; that 0 goes into handle_id and no
        // chat_handle_join row is made.
        int64_t handle = 0;
        if (!m.handle.empty()) {
            // Handles are looked up by address and service together, so one address used over two
            // services gets two rows.
            handle = QueryInt(db, "SELECT ROWID FROM handle WHERE id = ?1 AND service = ?2", {m.handle, m.service});
            if (handle < 0)
                handle = Run(db,
                             "INSERT INTO handle (id, country, service, uncanonicalized_id) VALUES (?1, 'us', ?2, ?1)",
                             {m.handle, m.service});
        }
        // The first message of a chat id creates the chat. Later ones reuse the row, so their
        // service, group flag and group name no longer change it.
        if (QueryInt(db, "SELECT ROWID FROM chat WHERE ROWID = ?1", {int64_t(m.chatId)}) < 0) {
            // Group 7 becomes "chat7" with ";+;" in its guid and style 43; a direct chat uses the
            // address, ";-;" and style 45.
            const std::string identifier = m.group ? "chat" + std::to_string(m.chatId) : m.handle;
            Run(db,
                "INSERT INTO chat (ROWID, guid, style, state, chat_identifier, service_name, display_name)"
                " VALUES (?1, ?2, ?3, 3, ?4, ?5, ?6)",
                {int64_t(m.chatId), m.service + (m.group ? ";+;" : ";-;") + identifier, int64_t(m.group ? 43 : 45),
                 identifier, m.service, TextOrNull(m.groupName)});
        }
        // Later messages of the same person in the same chat repeat this pair; OR IGNORE keeps a
        // uniqueness rule on the table from aborting the run.
        if (handle > 0)
            Run(db, "INSERT OR IGNORE INTO chat_handle_join (chat_id, handle_id) VALUES (?1, ?2)",
                {int64_t(m.chatId), handle});

        char guid[64];
        // The counter is padded with zeros to twelve digits, so the first guid ends in
        // 000000000001.
        std::snprintf(guid, sizeof guid, "5A1B2C3D-0000-4000-8000-%012d", ++guidCounter);
        // Dates are stored in nanoseconds with a fixed fraction added: 700000000 s becomes
        // 700000000123456789.
        const int64_t nanos = static_cast<int64_t>(m.appleSeconds) * 1000000000LL + 123456789LL;
        // The body archive is written for each message, while the text column is NULL when
        // textOnlyInBody is set, so a reader must get the text from the archive. ?7 fills both
        // is_from_me and is_sent, so a received message has 0 in both.
        const int64_t id = Run(db,
                               "INSERT INTO message (guid, text, handle_id, country, attributedBody, service, date,"
                               " is_from_me, is_sent, is_delivered, is_finished, is_read)"
                               " VALUES (?1, ?2, ?3, 'us', ?4, ?5, ?6, ?7, ?7, 1, 1, 1)",
                               {std::string(guid), m.textOnlyInBody ? Value(nullptr) : Value(m.text), handle,
                                Blob{EncodeAttributedBody(m.text)}, m.service, nanos, int64_t(m.fromMe ? 1 : 0)});
        Run(db, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (?1, ?2)", {int64_t(m.chatId), id});
        // Ids are returned in the order of the input, one per message, ready for InsertAttachment.
        ids.push_back(id);
    }
    return ids;
}

// Links a file to a message that is already stored. The attachment row goes in first, because the
// join row needs its id.
void InsertAttachment(sqlite3 *db, int64_t messageId, const std::string &filename, const std::string &mimeType,
                      const std::string &transferName)
{
    static int counter = 0;
    char guid[64];
    std::snprintf(guid, sizeof guid, "at_0_6E1F2A3B-0000-4000-8000-%012d", ++counter);
    // Without a transfer name the part after the last slash is used: "a/b/IMG_1.HEIC" gives
    // "IMG_1.HEIC". A name without a slash is kept whole, since npos + 1 wraps to 0.
    const int64_t id = Run(db,
                           "INSERT INTO attachment (guid, filename, mime_type, transfer_state, transfer_name, total_bytes)"
                           " VALUES (?1, ?2, ?3, 5, ?4, 0)",
                           {std::string(guid), filename, TextOrNull(mimeType),
                            transferName.empty() ? filename.substr(filename.rfind('/') + 1) : transferName});
    Run(db, "INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?1, ?2)", {messageId, id});
    // The message row carries its own flag for attachments, apart from the join table, so both
    // have to be written.
    Run(db, "UPDATE message SET cache_has_attachments = 1 WHERE ROWID = ?1", {messageId});
}

// Text messages and iMessages share one message table here. The madrid_ columns belong to
// iMessages, and is_madrid tells the two kinds apart; InsertIos5Message fills the columns
// accordingly.
void CreateIos5SmsTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
         "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT, date INTEGER, text TEXT,"
         " flags INTEGER, replace INTEGER, svc_center TEXT, group_id INTEGER, association_id INTEGER,"
         " height INTEGER, UIFlags INTEGER, version INTEGER, subject TEXT, country TEXT, headers BLOB,"
         " recipients BLOB, read INTEGER, madrid_attributedBody BLOB, madrid_handle TEXT, madrid_version INTEGER,"
         " madrid_guid TEXT, madrid_type INTEGER, madrid_roomname TEXT, madrid_service TEXT, madrid_account TEXT,"
         " madrid_account_guid TEXT, madrid_flags INTEGER, madrid_attachmentInfo BLOB, madrid_url TEXT,"
         " madrid_error INTEGER, is_madrid INTEGER, madrid_date_read INTEGER, madrid_date_delivered INTEGER);"
         "CREATE TABLE msg_group (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, newest_message INTEGER,"
         " unread_count INTEGER, hash INTEGER);"
         "CREATE TABLE group_member (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, address TEXT,"
         " country TEXT);"
         "CREATE TABLE msg_pieces (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, message_id INTEGER, data BLOB,"
         " part_id INTEGER, preview_part INTEGER, content_type TEXT, height INTEGER, version INTEGER, flags INTEGER,"
         " content_id TEXT, content_loc TEXT, headers BLOB);"
         "CREATE TABLE madrid_attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, attachment_guid TEXT,"
         " created_date INTEGER, start_date INTEGER, filename TEXT, uti_type TEXT, mime_type TEXT,"
         " transfer_state INTEGER, is_incoming INTEGER, message_id INTEGER);"
         "CREATE INDEX message_group_index ON message(group_id, ROWID);"
         "CREATE INDEX message_flags_index ON message(flags);"
         "INSERT INTO _SqliteDatabaseProperties VALUES ('counter_in_all', '0'), ('_ClientVersion', '7');");
}

// Stores one message and creates its group when the group id is new. Returns the message's row id,
// which the part, preview and attachment inserts take.
int64_t InsertIos5Message(sqlite3 *db, const Ios5Message &m)
{
    if (QueryInt(db, "SELECT ROWID FROM msg_group WHERE ROWID = ?1", {int64_t(m.groupId)}) < 0) {
        // Type 1 marks a group with more than one member. The newest_message and unread_count
        // columns stay at 0.
        Run(db, "INSERT INTO msg_group (ROWID, type, newest_message, unread_count) VALUES (?1, ?2, 0, 0)",
            {int64_t(m.groupId), int64_t(m.members.size() > 1 ? 1 : 0)});
        // With no members listed, the message's own address becomes the single member. Members are
        // written only along with a new group, so a later message cannot add to them.
        for (const std::string &member : m.members.empty() ? std::vector<std::string>{m.address} : m.members)
            Run(db, "INSERT INTO group_member (group_id, address, country) VALUES (?1, ?2, 'us')",
                {int64_t(m.groupId), member});
    }
    // An iMessage keeps its address in madrid_handle, leaving address NULL, and counts seconds
    // from 2001 instead of 1970: 1300000000 - 978307200 = 321692800. The branch below stores Unix
    // seconds unchanged.
    if (m.iMessage) {
        // Received 0x3001, sent 0x8005, as devices of that time wrote them.
        return Run(
            db,
            "INSERT INTO message (address, date, text, flags, group_id, country, madrid_handle, madrid_service,"
            " madrid_flags, is_madrid, read) VALUES (NULL, ?1, ?2, 0, ?3, 'us', ?4, 'Madrid', ?5, 1, 1)",
            {m.unixSeconds - 978307200LL, m.text, int64_t(m.groupId), m.address, int64_t(m.fromMe ? 0x8005 : 0x3001)});
    }
    // A message without text is a multimedia one, its text in its parts.
    return Run(db,
               "INSERT INTO message (address, date, text, flags, group_id, country, is_madrid, madrid_flags, read)"
               " VALUES (?1, ?2, ?3, ?4, ?5, 'us', 0, 0, 1)",
               {m.address, m.unixSeconds, TextOrNull(m.text), int64_t(m.fromMe ? 3 : 2), int64_t(m.groupId)});
}

// Adds one part of a multimedia message. Empty data and an empty location become NULL, and
// preview_part -1 sets these rows apart from those of InsertIos5Preview.
void InsertIos5Part(sqlite3 *db, int64_t messageId, int partId, const std::string &contentType,
                    const std::string &contentLoc, const std::string &data)
{
    Run(db,
        "INSERT INTO msg_pieces (message_id, data, part_id, preview_part, content_type, height, version, flags,"
        " content_loc) VALUES (?1, ?2, ?3, -1, ?4, 0, 0, 0, ?5)",
        {messageId, data.empty() ? Value(nullptr) : Value(Blob{data}), int64_t(partId), contentType,
         TextOrNull(contentLoc)});
}

// A preview row has preview_part 0 and neither data nor content type. It shares the message and
// part id of the part it belongs to, so a reader has to tell the two rows apart by preview_part.
void InsertIos5Preview(sqlite3 *db, int64_t messageId, int partId)
{
    Run(db,
        "INSERT INTO msg_pieces (message_id, data, part_id, preview_part, content_type, height, version, flags)"
        " VALUES (?1, NULL, ?2, 0, NULL, 0, 0, 0)",
        {messageId, int64_t(partId)});
}

// Writes the madrid_attachment row, which points at the message directly, without a join table.
// The type identifier is 'public.jpeg' and is_incoming is 1 whatever the MIME type or the
// direction of the message.
void InsertIos5Attachment(sqlite3 *db, int64_t messageId, const std::string &filename, const std::string &mimeType)
{
    static int counter = 0;
    char guid[64];
    std::snprintf(guid, sizeof guid, "5A11E0A7-0000-4000-8000-%012d", ++counter);
    Run(db,
        "INSERT INTO madrid_attachment (attachment_guid, created_date, start_date, filename, uti_type, mime_type,"
        " transfer_state, is_incoming, message_id) VALUES (?1, 0, 0, ?2, 'public.jpeg', ?3, 5, 1, ?4)",
        {std::string(guid), filename, TextOrNull(mimeType), messageId});
}

// ---- call history -----------------------------------------------------------

void CreateCallRecordTables(sqlite3 *db)
{
    // Entity 2, CallRecord, is the Z_ENT that InsertCallRecord writes. Its Z_MAX starts at 0 and
    // is raised there after each insert.
    Exec(db,
         "CREATE TABLE ZCALLRECORD (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZANSWERED INTEGER,"
         " ZCALLTYPE INTEGER, ZDISCONNECTED_CAUSE INTEGER, ZFACE_TIME_DATA INTEGER, ZNUMBER_AVAILABILITY INTEGER,"
         " ZORIGINATED INTEGER, ZREAD INTEGER, ZJUNKCONFIDENCE INTEGER, ZJUNKIDENTIFICATIONCATEGORY INTEGER,"
         " ZHANDLE_TYPE INTEGER, ZDATE TIMESTAMP, ZDURATION FLOAT, ZADDRESS VARCHAR, ZDEVICE_ID VARCHAR,"
         " ZISO_COUNTRY_CODE VARCHAR, ZLOCATION VARCHAR, ZNAME VARCHAR, ZSERVICE_PROVIDER VARCHAR,"
         " ZUNIQUE_ID VARCHAR);"
         "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
         "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
         "CREATE INDEX ZCALLRECORD_ZDATE_INDEX ON ZCALLRECORD (ZDATE);"
         "INSERT INTO Z_PRIMARYKEY VALUES (1, 'CallDBProperties', 0, 0), (2, 'CallRecord', 0, 0);");
}

// Adds one call and brings the entity's key counter up to date. Z_PK is left out of the insert, so
// SQLite assigns it.
void InsertCallRecord(sqlite3 *db, const CallRecord &call)
{
    static int counter = 0;
    char unique[64];
    std::snprintf(unique, sizeof unique, "C0FFEE00-0000-4000-8000-%012d", ++counter);
    // The placeholders are not in column order: ?9 is the call type, ?10 the provider and ?8 the
    // unique id. Add new values at the end of the list, or the numbers in the SQL no longer match.
    // Call type 1 gets the telephony provider, any other type FaceTime.
    Run(db,
        "INSERT INTO ZCALLRECORD (Z_ENT, Z_OPT, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZREAD, ZHANDLE_TYPE, ZDATE,"
        " ZDURATION, ZADDRESS, ZISO_COUNTRY_CODE, ZLOCATION, ZNAME, ZSERVICE_PROVIDER, ZUNIQUE_ID)"
        " VALUES (2, 1, ?1, ?9, ?2, 1, 2, ?3, ?4, ?5, ?6, 'California', ?7, ?10, ?8)",
        {int64_t(call.answered ? 1 : 0), int64_t(call.originated ? 1 : 0), call.appleSeconds, call.duration,
         call.address, call.countryCode, TextOrNull(call.name), std::string(unique), call.callType,
         std::string(call.callType == 1 ? "com.apple.Telephony" : "com.apple.FaceTime")});
    // Z_MAX holds the highest key in use, so it is read back from the table after the insert.
    Exec(db, "UPDATE Z_PRIMARYKEY SET Z_MAX = (SELECT max(Z_PK) FROM ZCALLRECORD) WHERE Z_ENT = 2;");
}

// ---- notes ------------------------------------------------------------------

void CreateNoteStoreTables(sqlite3 *db, bool withCreationDate3)
{
    // Accounts, folders and notes live in one table, told apart by Z_ENT, while note bodies sit in
    // ZICNOTEDATA. The script is assembled in pieces because one column depends on the requested
    // layout.
    std::string sql = "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
                      " ZCRYPTOITERATIONCOUNT INTEGER, ZISPASSWORDPROTECTED INTEGER, ZMARKEDFORDELETION INTEGER,"
                      " ZNEEDSINITIALFETCHFROMCLOUD INTEGER, ZACCOUNT INTEGER, ZNOTE INTEGER, ZISPINNED INTEGER,"
                      " ZFOLDER INTEGER, ZFOLDERTYPE INTEGER, ZNOTEDATA INTEGER, ZCREATIONDATE TIMESTAMP,"
                      " ZMODIFICATIONDATE TIMESTAMP,"
                      " ZCREATIONDATE1 TIMESTAMP,";
    // With this column InsertNote puts the creation date in ZCREATIONDATE3, without it in
    // ZCREATIONDATE1. The insert finds out from the table itself, so callers need not pass the
    // flag again.
    if (withCreationDate3)
        sql += " ZCREATIONDATE3 TIMESTAMP,";
    // The script ends by adding an account with key 1 and a default folder with key 2. Later
    // inserts use account 1, and the first note or folder added gets key 3.
    sql += " ZMODIFICATIONDATE1 TIMESTAMP, ZIDENTIFIER VARCHAR, ZPASSWORDHINT VARCHAR, ZSNIPPET VARCHAR,"
           " ZTITLE VARCHAR, ZTITLE1 VARCHAR, ZTITLE2 VARCHAR, ZCRYPTOINITIALIZATIONVECTOR BLOB, ZCRYPTOSALT BLOB,"
           " ZCRYPTOTAG BLOB, ZCRYPTOWRAPPEDKEY BLOB);"
           "CREATE TABLE ZICNOTEDATA (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNOTE INTEGER,"
           " ZCRYPTOINITIALIZATIONVECTOR BLOB, ZCRYPTOTAG BLOB, ZDATA BLOB);"
           "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
           "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
           "CREATE INDEX ZICCLOUDSYNCINGOBJECT_ZNOTEDATA_INDEX ON ZICCLOUDSYNCINGOBJECT (ZNOTEDATA);"
           "INSERT INTO Z_PRIMARYKEY VALUES (1,'ICCloudState',0,0),(2,'ICCloudSyncingObject',0,0),"
           " (4,'ICAttachment',2,0),(11,'ICNote',2,0),(12,'ICNoteContainer',2,0),(13,'ICAccount',12,1),"
           " (14,'ICFolder',12,1),(18,'ICNoteData',0,0);"
           "INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, Z_OPT, ZTITLE2, ZIDENTIFIER, ZFOLDERTYPE) VALUES"
           " (1, 13, 1, NULL, 'LocalAccount', NULL), (2, 14, 1, 'Notes', 'DefaultFolder-LocalAccount', 0);";
    Exec(db, sql);
}

// Writes a note as two rows that point at each other: the object with title, dates and folder, and
// the data row with the body. Returns the object's key. note.folder has to be the key of a folder
// row, such as the default 2 or a result of InsertNoteFolder.
int64_t InsertNote(sqlite3 *db, const StoreNote &note)
{
    // Asks SQLite for the table's columns, so one function serves both layouts.
    const bool hasDate3 = QueryInt(db,
                                   "SELECT count(*) FROM pragma_table_info('ZICCLOUDSYNCINGOBJECT')"
                                   " WHERE name = 'ZCREATIONDATE3'",
                                   {}) > 0;
    // The key is worked out before anything is written, because the data row goes in first and
    // already names its note.
    const int64_t pk = QueryInt(db, "SELECT coalesce(max(Z_PK), 0) + 1 FROM ZICCLOUDSYNCINGOBJECT", {});
    // A locked note gets bytes derived from its title and its text is not stored anywhere; an open
    // one gets the gzipped document.
    const std::string body = note.locked ? SealedBytes(note.title) : EncodeNoteData(note.text);
    const int64_t dataPk = Run(
        db, "INSERT INTO ZICNOTEDATA (Z_ENT, Z_OPT, ZNOTE, ZCRYPTOTAG, ZDATA) VALUES (?1, 1, ?2, ?3, ?4)",
        {kNoteDataEntity, pk, note.locked ? Value(Blob{std::string(16, '\x7A')}) : Value(nullptr), Blob{body}});
    // The snippet is what follows the first line: "Shopping\nmilk" gives "milk". Without a line
    // break substr starts at the end and gives "", which is stored as NULL, as for a locked note.
    const std::string snippet = note.locked
        ? std::string()
        : note.text.substr(note.text.find('\n') == std::string::npos ? note.text.size() : note.text.find('\n') + 1);
    // The two statements differ in the creation date column alone. They use the same parameter
    // numbers, so one list of values fits both; a change to one must be made in the other.
    const char *sql = hasDate3
        ? "INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, Z_OPT, ZISPASSWORDPROTECTED, ZMARKEDFORDELETION, ZACCOUNT,"
          " ZFOLDER, ZNOTEDATA, ZCREATIONDATE3, ZMODIFICATIONDATE1, ZIDENTIFIER, ZSNIPPET, ZTITLE1)"
          " VALUES (?1, ?2, 1, ?3, 0, 1, ?10, ?4, ?5, ?6, ?7, ?8, ?9)"
        : "INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, Z_OPT, ZISPASSWORDPROTECTED, ZMARKEDFORDELETION, ZACCOUNT,"
          " ZFOLDER, ZNOTEDATA, ZCREATIONDATE1, ZMODIFICATIONDATE1, ZIDENTIFIER, ZSNIPPET, ZTITLE1)"
          " VALUES (?1, ?2, 1, ?3, 0, 1, ?10, ?4, ?5, ?6, ?7, ?8, ?9)";
    char identifier[64];
    std::snprintf(identifier, sizeof identifier, "A0B1C2D3-0000-4000-8000-%012lld", static_cast<long long>(pk));
    // The title goes in as it is, even for a locked note, so just body and snippet are withheld.
    Run(db, sql,
        {pk, kNoteEntity, int64_t(note.locked ? 1 : 0), dataPk, note.created, note.modified, std::string(identifier),
         TextOrNull(snippet), note.title, note.folder});
    // Salt and iteration count are on the object row, whereas the tag went into the data row
    // above. An open note leaves these columns NULL.
    if (note.locked)
        Run(db, "UPDATE ZICCLOUDSYNCINGOBJECT SET ZCRYPTOSALT = ?1, ZCRYPTOITERATIONCOUNT = 20000 WHERE Z_PK = ?2",
            {Blob{std::string(16, '\x11')}, pk});
    return pk;
}

// Folders take their keys from the same table as notes, so the next key is one above the highest
// of either. The title goes into ZTITLE2, not the ZTITLE1 that notes use, and the returned key can
// be given as a note's folder.
int64_t InsertNoteFolder(sqlite3 *db, const std::string &title, int type)
{
    const int64_t pk = QueryInt(db, "SELECT coalesce(max(Z_PK), 0) + 1 FROM ZICCLOUDSYNCINGOBJECT", {});
    char identifier[64];
    std::snprintf(identifier, sizeof identifier, "F0B1C2D3-0000-4000-8000-%012lld", static_cast<long long>(pk));
    Run(db,
        "INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, Z_OPT, ZACCOUNT, ZTITLE2, ZIDENTIFIER, ZFOLDERTYPE)"
        " VALUES (?1, 14, 1, 1, ?2, ?3, ?4)",
        {pk, title, std::string(identifier), int64_t(type)});
    return pk;
}

// ---- reminders --------------------------------------------------------------

void CreateReminderStoreTables(sqlite3 *db, bool sharedObjectTable)
{
    // Both layouts take the reminder columns from this one string, so a column added here appears
    // in each.
    const std::string reminderColumns =
        " ZALLDAY INTEGER, ZCOMPLETED INTEGER, ZFLAGGED INTEGER, ZMARKEDFORDELETION INTEGER, ZPRIORITY INTEGER,"
        " ZLIST INTEGER, ZCOMPLETIONDATE TIMESTAMP, ZCREATIONDATE TIMESTAMP, ZDUEDATE TIMESTAMP,"
        " ZLASTMODIFIEDDATE TIMESTAMP, ZSTARTDATE TIMESTAMP, ZTIMEZONE VARCHAR, ZNOTES VARCHAR, ZTITLE VARCHAR,"
        " ZCKIDENTIFIER VARCHAR";
    std::string sql =
        "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
        "INSERT INTO Z_PRIMARYKEY VALUES (1,'REMCDObject',0,0),(5,'REMCDList',1,0),(9,'REMCDReminder',1,0);";
    // Shared layout: lists and reminders are rows of ZREMCDOBJECT, which needs ZNAME for the lists
    // as well as the reminder columns.
    if (sharedObjectTable) {
        sql += "CREATE TABLE ZREMCDOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNAME VARCHAR,"
               " ZACCOUNT INTEGER," +
            reminderColumns + ");";
    } else {
        // Split layout: lists and reminders have tables of their own. ZREMCDOBJECT still exists
        // but lacks the reminder columns, so its presence says nothing about the layout;
        // InsertReminder looks for ZREMCDREMINDER instead.
        sql += "CREATE TABLE ZREMCDBASELIST (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
               " ZMARKEDFORDELETION INTEGER, ZACCOUNT INTEGER, ZNAME VARCHAR, ZCKIDENTIFIER VARCHAR);"
               "CREATE TABLE ZREMCDREMINDER (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER," +
            reminderColumns +
            ");"
            "CREATE TABLE ZREMCDOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNAME VARCHAR);";
    }
    Exec(db, sql);
}

// Stores a reminder in whichever layout the database has, creating its list on first use. Lists
// are matched by exact name, so reminders naming the same list end up in one row.
void InsertReminder(sqlite3 *db, const StoreReminder &reminder)
{
    // No ZREMCDREMINDER table means the shared layout.
    const bool shared = QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE name = 'ZREMCDREMINDER'", {}) == 0;
    const char *listTable = shared ? "ZREMCDOBJECT" : "ZREMCDBASELIST";
    // Table names cannot be bound as parameters, so they are joined into the SQL from the fixed
    // names above; the list name is bound. The entity test keeps the search to list rows in the
    // shared table.
    std::string find = std::string("SELECT Z_PK FROM ") + listTable + " WHERE ZNAME = ?1 AND Z_ENT = ?2";
    int64_t list = QueryInt(db, find.c_str(), {reminder.list, kListEntity});
    if (list < 0) {
        std::string add = std::string("INSERT INTO ") + listTable + " (Z_PK, Z_ENT, Z_OPT, ZNAME) VALUES (" +
            "(SELECT coalesce(max(Z_PK), 0) + 1 FROM " + listTable + "), ?1, 1, ?2)";
        // Z_PK is the table's integer primary key, so the row id that Run returns is the list's
        // key.
        list = Run(db, add.c_str(), {kListEntity, reminder.list});
    }
    // In the shared layout the keys form one series: in an empty store the first list gets 1 and
    // its reminder 2. In the split layout each table counts by itself, so both get 1.
    std::string sql = std::string("INSERT INTO ") + (shared ? "ZREMCDOBJECT" : "ZREMCDREMINDER") +
        " (Z_PK, Z_ENT, Z_OPT, ZALLDAY, ZCOMPLETED, ZFLAGGED, ZMARKEDFORDELETION, ZPRIORITY, ZLIST,"
        " ZCREATIONDATE, ZDUEDATE, ZCOMPLETIONDATE, ZTIMEZONE, ZNOTES, ZTITLE) VALUES ("
        "(SELECT coalesce(max(Z_PK), 0) + 1 FROM " +
        (shared ? "ZREMCDOBJECT" : "ZREMCDREMINDER") + "), ?1, 1, 0, ?2, 0, 0, 0, ?3, 700000000, ?4, ?5, ?6, ?7, ?8)";
    // Without a due date the time zone is NULL too. An open reminder has no completion date; a
    // completed one gets the fixed 710000000, which is 10000000 s after the fixed creation date.
    Run(db, sql.c_str(),
        {kReminderEntity, int64_t(reminder.completed ? 1 : 0), list,
         reminder.due ? Value(*reminder.due) : Value(nullptr), reminder.completed ? Value(710000000.0) : Value(nullptr),
         reminder.due ? Value(std::string("Europe/Lisbon")) : Value(nullptr), TextOrNull(reminder.notes), reminder.title});
}

// ---- voice memos ------------------------------------------------------------

void CreateCloudRecordingTables(sqlite3 *db)
{
    // Recordings are entity 1, the number InsertCloudRecording writes. The folder table is created
    // empty, and that insert leaves ZFOLDER NULL.
    Exec(db,
         "CREATE TABLE ZCLOUDRECORDING (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZFLAGS INTEGER,"
         " ZFOLDER INTEGER, ZSHAREDFLAGS INTEGER, ZDATE TIMESTAMP, ZDURATION FLOAT, ZEVICTIONDATE TIMESTAMP,"
         " ZLOCALDURATION FLOAT, ZCUSTOMLABEL VARCHAR, ZCUSTOMLABELFORSORTING VARCHAR, ZENCRYPTEDTITLE VARCHAR,"
         " ZPATH VARCHAR, ZUNIQUEID VARCHAR, ZAUDIODIGEST BLOB, ZAUDIOFUTURE BLOB);"
         "CREATE TABLE ZFOLDER (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZCOUNTOFRECORDINGS INTEGER,"
         " ZRANK INTEGER, ZENCRYPTEDNAME VARCHAR, ZUUID VARCHAR);"
         "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
         "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
         "INSERT INTO Z_PRIMARYKEY VALUES (1, 'CloudRecording', 0, 0), (2, 'Folder', 0, 0);");
}

// One label fills three columns, the label, its sorting form and the title, and an empty label
// leaves all three NULL. The duration likewise goes into both duration columns. The unique id is
// 32 random hex digits, so two databases built from the same data differ there.
void InsertCloudRecording(sqlite3 *db, const CloudRecording &recording)
{
    Run(db,
        "INSERT INTO ZCLOUDRECORDING (Z_ENT, Z_OPT, ZFLAGS, ZDATE, ZDURATION, ZLOCALDURATION, ZCUSTOMLABEL,"
        " ZCUSTOMLABELFORSORTING, ZENCRYPTEDTITLE, ZPATH, ZUNIQUEID) VALUES (1, 2, 0, ?1, ?2, ?2, ?3, ?3, ?3, ?4,"
        " lower(hex(randomblob(16))))",
        {recording.appleSeconds, recording.duration, TextOrNull(recording.label), recording.path});
}

// ---- Safari -----------------------------------------------------------------

void CreateSafariHistoryDbTables(sqlite3 *db)
{
    // The url column is UNIQUE, so a page is one item with its visits in history_visits. Inserting
    // the same address a second time would fail and make Run abort.
    Exec(db,
         "CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE,"
         " domain_expansion TEXT NULL, visit_count INTEGER NOT NULL, daily_visit_counts BLOB NOT NULL,"
         " weekly_visit_counts BLOB NULL, autocomplete_triggers BLOB NULL,"
         " should_recompute_derived_visit_counts INTEGER NOT NULL, visit_count_score INTEGER NOT NULL);"
         "CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT, history_item INTEGER NOT NULL"
         " REFERENCES history_items(id) ON DELETE CASCADE, visit_time REAL NOT NULL, title TEXT NULL,"
         " load_successful BOOLEAN NOT NULL DEFAULT 1, http_non_get BOOLEAN NOT NULL DEFAULT 0,"
         " synthesized BOOLEAN NOT NULL DEFAULT 0, redirect_source INTEGER NULL UNIQUE REFERENCES"
         " history_visits(id) ON DELETE CASCADE, redirect_destination INTEGER NULL UNIQUE REFERENCES"
         " history_visits(id) ON DELETE CASCADE, origin INTEGER NOT NULL DEFAULT 0,"
         " generation INTEGER NOT NULL DEFAULT 0, attributes INTEGER NOT NULL DEFAULT 0,"
         " score INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE history_tombstones (id INTEGER PRIMARY KEY AUTOINCREMENT, start_time REAL NOT NULL,"
         " end_time REAL NOT NULL, url TEXT, generation INTEGER NOT NULL DEFAULT 0);"
         "CREATE INDEX history_items__domain_expansion ON history_items (domain_expansion);"
         "CREATE INDEX history_visits__last_visit ON history_visits (history_item, visit_time DESC,"
         " synthesized ASC);");
}

// Writes the page first, as its id is what each visit refers to.
void InsertHistoryItem(sqlite3 *db, const HistoryDbItem &item)
{
    // Count and score are both the number of visits, so an item without visits has 0 and no visit
    // rows. The single zero byte satisfies the NOT NULL rule on daily_visit_counts.
    const int64_t id = Run(db,
                           "INSERT INTO history_items (url, visit_count, daily_visit_counts,"
                           " should_recompute_derived_visit_counts, visit_count_score) VALUES (?1, ?2, x'00', 0, ?2)",
                           {item.url, static_cast<int64_t>(item.visits.size())});
    // Each visit is a pair of time and optional title; a missing title becomes NULL, while an
    // empty one is stored as "".
    for (const auto &visit : item.visits)
        Run(db, "INSERT INTO history_visits (history_item, visit_time, title) VALUES (?1, ?2, ?3)",
            {id, visit.first, visit.second ? Value(*visit.second) : Value(nullptr)});
}

// ---- photos -----------------------------------------------------------------

void CreateAssetTables(sqlite3 *db)
{
    // Asset is entity 3, as InsertAsset writes it. ZADDITIONALASSETATTRIBUTES is created but gets
    // no rows from that insert, so a reader joining it must cope with a missing match.
    Exec(db,
         "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZCOMPLETE INTEGER,"
         " ZFAVORITE INTEGER, ZHIDDEN INTEGER, ZKIND INTEGER, ZKINDSUBTYPE INTEGER, ZTRASHEDSTATE INTEGER,"
         " ZHEIGHT INTEGER, ZWIDTH INTEGER, ZADDEDDATE TIMESTAMP, ZDATECREATED TIMESTAMP,"
         " ZMODIFICATIONDATE TIMESTAMP, ZDIRECTORY VARCHAR, ZFILENAME VARCHAR, ZUNIFORMTYPEIDENTIFIER VARCHAR,"
         " ZUUID VARCHAR);"
         "CREATE TABLE ZADDITIONALASSETATTRIBUTES (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
         " ZASSET INTEGER, ZORIGINALFILESIZE INTEGER, ZORIGINALFILENAME VARCHAR, ZTIMEZONENAME VARCHAR);"
         "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
         "CREATE INDEX ZASSET_ZDIRECTORY_ZFILENAME ON ZASSET (ZDIRECTORY, ZFILENAME);"
         "INSERT INTO Z_PRIMARYKEY VALUES (3, 'Asset', 0, 0);");
}

// Registers a picture by directory and file name, the pair by which a row is matched to a file.
// Dates and the 4032 by 3024 size are fixed, whatever the file holds.
void InsertAsset(sqlite3 *db, const std::string &directory, const std::string &fileName)
{
    // The test is case-sensitive and needs a name before the ending: "IMG_1.HEIC" counts as HEIC,
    // while "IMG_1.heic" and a bare ".HEIC" are stored as JPEG.
    const bool heic = fileName.size() > 5 && fileName.compare(fileName.size() - 5, 5, ".HEIC") == 0;
    Run(db,
        "INSERT INTO ZASSET (Z_ENT, Z_OPT, ZCOMPLETE, ZFAVORITE, ZHIDDEN, ZKIND, ZKINDSUBTYPE, ZTRASHEDSTATE,"
        " ZHEIGHT, ZWIDTH, ZADDEDDATE, ZDATECREATED, ZDIRECTORY, ZFILENAME, ZUNIFORMTYPEIDENTIFIER, ZUUID)"
        " VALUES (3, 1, 1, 0, 0, 0, 0, 0, 3024, 4032, 720000000, 720000000, ?1, ?2, ?3, upper(hex(randomblob(16))))",
        {directory, fileName, std::string(heic ? "public.heic" : "public.jpeg")});
}

}  // namespace sample
