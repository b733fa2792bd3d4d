// Device database shapes, Safari's history list, voice-memo audio and
// write-ahead-log databases for sample backups.
#include "DeviceDatabases.h"

#include "PlistTree.h"

#include <plist/plist.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace sample {

// Supplies the raw material of a sample backup: SQLite tables for the device databases, the bytes
// of a Safari history list, small media files, and a database whose latest rows are still in its
// log. A table builder takes an open, empty connection, runs one script through Exec and leaves
// the content to its caller; the encoders return their bytes in a string. Only AddWalDatabase
// hands files to the builder itself, after making them in a temporary database. The functions
// share no changing state, but a table builder has to run once and before any insert, because its
// CREATE statements fail where a table already exists.
const DevicePath kCallHistoryDb = {"HomeDomain", "Library/CallHistory/call_history.db"};
// A const at namespace scope is normally private to its source file. The extern declarations in
// the header, included above, give these constants external linkage, so both places must change
// together.
const DevicePath kAddressBookDb = {"HomeDomain", "Library/AddressBook/AddressBook.sqlitedb"};
const DevicePath kSmsDb = {"HomeDomain", "Library/SMS/sms.db"};
const DevicePath kNotesDb = {"HomeDomain", "Library/Notes/notes.sqlite"};
// A property list and not an SQLite file, so no table builder here serves it; its content comes
// from EncodeHistoryPlist.
const DevicePath kSafariHistory = {"HomeDomain", "Library/Safari/History.plist"};
const DevicePath kSafariBookmarks = {"HomeDomain", "Library/Safari/Bookmarks.db"};
const DevicePath kRecordingsDb = {"MediaDomain", "Media/Recordings/Recordings.db"};
const DevicePath kCalendarDb = {"HomeDomain", "Library/Calendar/Calendar.sqlitedb"};
const DevicePath kPhotosDb = {"CameraRollDomain", "Media/PhotoData/Photos.sqlite"};

// Two property rows are put in along with the tables, so the database is not quite empty
// afterwards. The limit of 100 is plain text in a row: no trigger enforces it, and a caller may
// insert far more calls.
void CreateCallHistoryTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
         "CREATE TABLE call (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT, date INTEGER, duration INTEGER,"
         " flags INTEGER, id INTEGER, name TEXT, country_code TEXT, network_code TEXT, read INTEGER,"
         " assisted INTEGER, face_time_data BLOB, originalAddress TEXT);"
         "CREATE TABLE data (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, pdp_ip INTEGER, bytes_rcvd REAL,"
         " bytes_sent REAL, bytes_last_rcvd REAL, bytes_last_sent REAL, bytes_lifetime_rcvd REAL,"
         " bytes_lifetime_sent REAL);"
         "CREATE INDEX date_index on call(date);"
         "INSERT INTO _SqliteDatabaseProperties VALUES ('call_history_limit', '100'), ('_ClientVersion', '10');");
}

// A value's label is the rowid of a row in ABMultiValueLabel, and an entry's key is the rowid of a
// row in ABMultiValueEntryKey. Values made of parts, such as an address, use ABMultiValueEntry:
// parent_id is the UID of the ABMultiValue row, and each key may occur once per parent. The two
// lookup tables declare no integer primary key, so a VACUUM may renumber their rowids and break
// these references.
void CreateAddressBookTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE ABStore (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Guid TEXT, Type INTEGER,"
         " ConstraintsPath TEXT, ExternalModificationTag TEXT, ExternalSyncTag TEXT, AccountID INTEGER,"
         " Enabled INTEGER DEFAULT 1, SyncData BLOB, MeIdentifier INTEGER DEFAULT -1, Capabilities INTEGER DEFAULT 0);"
         "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT, Middle TEXT,"
         " FirstPhonetic TEXT, MiddlePhonetic TEXT, LastPhonetic TEXT, Organization TEXT, Department TEXT,"
         " Note TEXT, Kind INTEGER, Birthday TEXT, JobTitle TEXT, Nickname TEXT, Prefix TEXT, Suffix TEXT,"
         " FirstSort TEXT, LastSort TEXT, CreationDate INTEGER, ModificationDate INTEGER,"
         " CompositeNameFallback TEXT, ExternalIdentifier TEXT, ExternalModificationTag TEXT, ExternalUUID TEXT,"
         " StoreID INTEGER, DisplayName TEXT, ExternalRepresentation BLOB, FirstSortSection TEXT,"
         " LastSortSection TEXT, FirstSortLanguageIndex INTEGER DEFAULT 2147483647,"
         " LastSortLanguageIndex INTEGER DEFAULT 2147483647, PersonLink INTEGER DEFAULT -1, ImageURI TEXT,"
         " IsPreferredName INTEGER DEFAULT 1);"
         "CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER,"
         " identifier INTEGER, label INTEGER, value TEXT);"
         "CREATE TABLE ABMultiValueLabel (value TEXT, UNIQUE(value));"
         "CREATE TABLE ABMultiValueEntry (parent_id INTEGER, key INTEGER, value TEXT, UNIQUE(parent_id, key));"
         "CREATE TABLE ABMultiValueEntryKey (value TEXT, UNIQUE(value));"
         "CREATE INDEX ABMultiValueRecordIDIndex on ABMultiValue(record_id);"
         "CREATE INDEX ABMultiValueLabelIndex ON ABMultiValue(label);"
         "INSERT INTO ABStore (Name, Type) VALUES ('Local', 0);");
}

// Messages reach their chat, and attachments their message, only through the join tables, so a
// caller has to insert those rows too. The guid columns are unique and not null, which means every
// message, chat and attachment needs its own. A handle is unique by id and service together: one
// phone number may have two rows under two services. The cascades act only on a connection that
// has foreign keys switched on. There are no triggers, so cached columns such as
// cache_has_attachments hold whatever the caller inserts.
void CreateSmsTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
         "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text TEXT,"
         " replace INTEGER DEFAULT 0, service_center TEXT, handle_id INTEGER DEFAULT 0, subject TEXT,"
         " country TEXT, attributedBody BLOB, version INTEGER DEFAULT 0, type INTEGER DEFAULT 0, service TEXT,"
         " account TEXT, account_guid TEXT, error INTEGER DEFAULT 0, date INTEGER, date_read INTEGER,"
         " date_delivered INTEGER, is_delivered INTEGER DEFAULT 0, is_finished INTEGER DEFAULT 0,"
         " is_emote INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0, is_empty INTEGER DEFAULT 0,"
         " is_delayed INTEGER DEFAULT 0, is_auto_reply INTEGER DEFAULT 0, is_prepared INTEGER DEFAULT 0,"
         " is_read INTEGER DEFAULT 0, is_system_message INTEGER DEFAULT 0, is_sent INTEGER DEFAULT 0,"
         " has_dd_results INTEGER DEFAULT 0, is_service_message INTEGER DEFAULT 0, is_forward INTEGER DEFAULT 0,"
         " was_downgraded INTEGER DEFAULT 0, is_archive INTEGER DEFAULT 0, cache_has_attachments INTEGER DEFAULT 0,"
         " cache_roomnames TEXT, was_data_detected INTEGER DEFAULT 0, was_deduplicated INTEGER DEFAULT 0);"
         "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT NOT NULL, country TEXT,"
         " service TEXT NOT NULL, uncanonicalized_id TEXT, UNIQUE (id, service));"
         "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, style INTEGER,"
         " state INTEGER, account_id TEXT, properties BLOB, chat_identifier TEXT, service_name TEXT,"
         " room_name TEXT, account_login TEXT, is_archived INTEGER DEFAULT 0, last_addressed_handle TEXT,"
         " display_name TEXT, group_id TEXT);"
         "CREATE TABLE chat_handle_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,"
         " handle_id INTEGER REFERENCES handle (ROWID) ON DELETE CASCADE, UNIQUE(chat_id, handle_id));"
         "CREATE TABLE chat_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,"
         " message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE, PRIMARY KEY (chat_id, message_id));"
         "CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL,"
         " created_date INTEGER DEFAULT 0, start_date INTEGER DEFAULT 0, filename TEXT, uti TEXT, mime_type TEXT,"
         " transfer_state INTEGER DEFAULT 0, is_outgoing INTEGER DEFAULT 0, user_info BLOB, transfer_name TEXT,"
         " total_bytes INTEGER DEFAULT 0);"
         "CREATE TABLE message_attachment_join (message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE,"
         " attachment_id INTEGER REFERENCES attachment (ROWID) ON DELETE CASCADE, UNIQUE(message_id, attachment_id));"
         "CREATE INDEX message_idx_handle ON message(handle_id, date);"
         "CREATE INDEX chat_message_join_idx_message_id ON chat_message_join(message_id);"
         "INSERT INTO _SqliteDatabaseProperties VALUES ('counter_in_all', '0'), ('_ClientVersion', '9013');");
}

// A note's text is kept apart from the note: ZBODY holds the Z_PK of its ZNOTEBODY row, and ZOWNER
// there points back to the note. No constraint checks either link, so a caller must set both. The
// store row gets key 1, the value notes put in ZSTORE.
void CreateNotesTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE ZNOTE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZCONTAINSCJK INTEGER,"
         " ZCONTENTTYPE INTEGER, ZDELETEDFLAG INTEGER, ZNOTEHASCHANGES INTEGER, ZSERVERINTID INTEGER,"
         " ZSTORE INTEGER, ZBODY INTEGER, ZCREATIONDATE TIMESTAMP, ZMODIFICATIONDATE TIMESTAMP, ZAUTHOR VARCHAR,"
         " ZTITLE VARCHAR, ZSUMMARY VARCHAR, ZSERVERID VARCHAR, ZGUID VARCHAR);"
         "CREATE TABLE ZNOTEBODY (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZOWNER INTEGER,"
         " ZCONTENT VARCHAR, ZEXTERNALCONTENTREF VARCHAR, ZEXTERNALSERIALNUMBER INTEGER);"
         "CREATE TABLE ZSTORE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZACCOUNT INTEGER,"
         " ZNAME VARCHAR, ZEXTERNALIDENTIFIER VARCHAR, ZSYNCANCHOR VARCHAR);"
         "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
         "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
         "CREATE INDEX ZNOTE_ZBODY_INDEX ON ZNOTE (ZBODY);"
         "INSERT INTO ZSTORE VALUES (1, 3, 1, NULL, 'On My iPhone', 'LocalStore', NULL);"
         "INSERT INTO Z_PRIMARYKEY VALUES (1,'Account',0,0),(2,'Note',0,0),(3,'NoteBody',0,0),(4,'Store',0,1);");
}

// The root needs the explicit id 0, because automatic ids start at 1 and the two folders name 0 as
// their parent. With ids 0 to 2 taken here, the first bookmark inserted without an id becomes 3.
// Every insert has to give order_index, which is not null and has no default.
void CreateBookmarksTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE bookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, special_id INTEGER DEFAULT 0,"
         " parent INTEGER, type INTEGER, title TEXT, url TEXT COLLATE NOCASE, num_children INTEGER DEFAULT 0,"
         " editable INTEGER DEFAULT 1, deletable INTEGER DEFAULT 1, hidden INTEGER DEFAULT 0,"
         " hidden_ancestor_count INTEGER DEFAULT 0, order_index INTEGER NOT NULL, external_uuid TEXT,"
         " read INTEGER DEFAULT NULL, last_modified REAL DEFAULT NULL, server_id TEXT, sync_key TEXT,"
         " sync_data BLOB, added INTEGER DEFAULT 1, deleted INTEGER DEFAULT 0, extra_attributes BLOB DEFAULT NULL,"
         " local_attributes BLOB DEFAULT NULL, fetched_icon BOOL DEFAULT 0, icon BLOB DEFAULT NULL);"
         "CREATE TABLE bookmark_title_words (id INTEGER PRIMARY KEY, bookmark_id INTEGER NOT NULL"
         " REFERENCES bookmarks(id) ON DELETE CASCADE, word TEXT, word_index INTEGER);"
         "CREATE INDEX parent_index ON bookmarks (parent, order_index);"
         // The root and the two folders every device has; folders carry no address.
         "INSERT INTO bookmarks (id, special_id, parent, type, title, url, order_index, editable, deletable)"
         " VALUES (0, 0, NULL, 1, 'Root', NULL, 0, 0, 0),"
         " (1, 1, 0, 1, 'BookmarksBar', NULL, 0, 0, 0),"
         " (2, 2, 0, 1, 'BookmarksMenu', NULL, 1, 0, 0);");
}

// The key has no AUTOINCREMENT, so SQLite gives a new recording the highest existing key plus one,
// and may use a deleted last key again.
void CreateRecordingsTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE ZRECORDING (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZLABELPRESET INTEGER,"
         " ZSYNCITEMID INTEGER, ZDATE TIMESTAMP, ZDURATION FLOAT, ZITUNESPERSISTENTID INTEGER,"
         " ZCUSTOMLABEL VARCHAR, ZPATH VARCHAR);"
         "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
         "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
         "INSERT INTO Z_PRIMARYKEY VALUES (1, 'Recording', 0, 0);");
}

// Events and reminders share the CalendarItem table and are told apart by entity_type; calendar_id
// ties each to its Calendar row. The store is inserted with the explicit ROWID 1 so that calendars
// can name it in store_id without looking it up.
void CreateCalendarTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE Store (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, default_alarm_offset INTEGER,"
         " type INTEGER, constraint_path TEXT, disabled INTEGER, external_id TEXT, persistent_id TEXT,"
         " flags INTEGER);"
         "CREATE TABLE Calendar (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, store_id INTEGER, title TEXT,"
         " flags INTEGER, color TEXT, color_is_display INTEGER, type TEXT, supported_entity_types INTEGER,"
         " external_id TEXT, external_mod_tag TEXT, external_id_tag TEXT, external_rep BLOB,"
         " display_order INTEGER, UUID TEXT, shared_owner_name TEXT, shared_owner_address TEXT,"
         " sharing_status INTEGER, sharing_invitation_response INTEGER, published_URL TEXT, is_published INTEGER,"
         " invitation_status INTEGER, sync_token TEXT, notes TEXT);"
         "CREATE TABLE Location (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, address TEXT,"
         " latitude REAL, longitude REAL, radius REAL, item_owner_id INTEGER, alarm_owner_id INTEGER,"
         " reference_frame INTEGER, route_type TEXT);"
         "CREATE TABLE CalendarItem (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, summary TEXT, location_id INTEGER,"
         " description TEXT, start_date REAL, start_tz TEXT, end_date REAL, all_day INTEGER,"
         " calendar_id INTEGER, orig_item_id INTEGER, orig_date REAL, organizer_id INTEGER,"
         " self_attendee_id INTEGER, status INTEGER, invitation_status INTEGER, availability INTEGER,"
         " privacy_level INTEGER, url TEXT, last_modified REAL, sequence_num INTEGER, birthday_id INTEGER,"
         " modified_properties INTEGER, external_tracking_status INTEGER, external_id TEXT,"
         " external_mod_tag TEXT, unique_identifier TEXT, external_schedule_id TEXT, external_rep BLOB,"
         " response_comment TEXT, hidden INTEGER, has_recurrences INTEGER, has_attendees INTEGER, UUID TEXT,"
         " entity_type INTEGER, priority INTEGER, due_date REAL, due_tz TEXT, due_all_day INTEGER,"
         " completion_date REAL, creation_date REAL, conference TEXT);"
         "CREATE INDEX CalendarItemCalendarId on CalendarItem(calendar_id);"
         "CREATE INDEX CalendarItemStartDate on CalendarItem(start_date);"
         "INSERT INTO Store (ROWID, name, type) VALUES (1, 'Default', 0);");
}

// The only table builder here that inserts no rows: both tables start out empty.
void CreatePhotosTables(sqlite3 *db)
{
    Exec(db,
         "CREATE TABLE ZGENERICASSET (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
         " ZCLOUDHASSHAREDASSETS INTEGER, ZCOMPLETE INTEGER, ZFAVORITE INTEGER, ZHASADJUSTMENTS INTEGER,"
         " ZHIDDEN INTEGER, ZKIND INTEGER, ZKINDSUBTYPE INTEGER, ZORIENTATION INTEGER, ZSAVEDASSETTYPE INTEGER,"
         " ZTRASHEDSTATE INTEGER, ZHEIGHT INTEGER, ZWIDTH INTEGER, ZADDEDDATE TIMESTAMP, ZDATECREATED TIMESTAMP,"
         " ZMODIFICATIONDATE TIMESTAMP, ZLATITUDE FLOAT, ZLONGITUDE FLOAT, ZDURATION FLOAT, ZDIRECTORY VARCHAR,"
         " ZFILENAME VARCHAR, ZUNIFORMTYPEIDENTIFIER VARCHAR, ZUUID VARCHAR, ZTITLE VARCHAR);"
         "CREATE TABLE ZADDITIONALASSETATTRIBUTES (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
         " ZASSET INTEGER, ZORIGINALFILESIZE INTEGER, ZORIGINALHEIGHT INTEGER, ZORIGINALWIDTH INTEGER,"
         " ZORIGINALFILENAME VARCHAR, ZTIMEZONENAME VARCHAR);"
         "CREATE INDEX ZGENERICASSET_ZDATECREATED ON ZGENERICASSET (ZDATECREATED);");
}

// Builds the whole tree in memory, one dictionary per visit in the order given, then serialises it
// in one go. An empty list still gives a valid document with an empty WebHistoryDates array.
std::string EncodeHistoryPlist(const std::vector<HistoryVisit> &visits, bool binary)
{
    // The owner holds the root for the length of the function. Setting or appending a node hands
    // it to its parent, so the nodes below must not be freed one by one.
    const zvib::PlistTree owner(plist_new_dict());
    plist_t root = owner.get();
    plist_t dates = plist_new_array();
    for (const HistoryVisit &v : visits) {
        plist_t item = plist_new_dict();
        // The address goes in before the other keys, keeping the order in which Safari writes
        // them.
        plist_dict_set_item(item, "", plist_new_string(v.url.c_str()));
        // An untitled page gets no title key at all, so a reader meets a missing key and not an
        // empty text.
        if (!v.title.empty())
            plist_dict_set_item(item, "title", plist_new_string(v.title.c_str()));
        char when[48];
        // The time is stored as text with one decimal: 446860800 becomes "446860800.0". A plist
        // real or date node would be a different type from the one Safari uses here.
        std::snprintf(when, sizeof when, "%.1f", v.lastVisited);
        plist_dict_set_item(item, "lastVisitedDate", plist_new_string(when));
        // The cast to unsigned means visitCount must not be negative; -1 would turn into a number
        // near 2 to the 64th.
        plist_dict_set_item(item, "visitCount", plist_new_uint(static_cast<uint64_t>(v.visitCount)));
        // The daily counts hold a single number, the full count, as if all visits fell on one day.
        plist_t daily = plist_new_array();
        plist_array_append_item(daily, plist_new_uint(static_cast<uint64_t>(v.visitCount)));
        plist_dict_set_item(item, "D", daily);
        plist_array_append_item(dates, item);
    }
    plist_dict_set_item(root, "WebHistoryDates", dates);
    plist_dict_set_item(root, "WebHistoryFileVersion", plist_new_uint(1));
    char *bytes = nullptr;
    uint32_t length = 0;
    std::string out;
    if (binary) {
        plist_to_bin(root, &bytes, &length);
        // The bytes belong to libplist, so they are copied before being released. If encoding
        // yields no bytes, the pointer is null and the length zero, and the result is an empty
        // string.
        out.assign(bytes ? bytes : "", length);
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(root, &bytes, &length);
        out.assign(bytes ? bytes : "", length);
        plist_to_xml_free(bytes);
    }
    return out;
}

namespace {

// Most significant byte first, the order ISO media files use whatever the machine's own: 28 is
// written as 00 00 00 1C. Each cast keeps the low eight bits of the shifted value.
void PutU32(std::string &out, uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length field counts itself and the type, hence the 8: an empty body gives a box of length 8.
// The type is exactly four characters with no terminator needed. The length has 32 bits, so a body
// must stay below 4 GiB.
std::string Box(const char type[4], const std::string &body)
{
    std::string box;
    PutU32(box, static_cast<uint32_t>(body.size() + 8));
    box.append(type, 4);
    box += body;
    return box;
}

// Reads through stream buffer iterators, which skip no whitespace, so binary data arrives
// unchanged. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

namespace {

// An ISO media file of `brand` (what the device writes: an "ftyp" box, then
// the payload) with `size` bytes of noise as its media data.
std::string IsoMediaFile(const char brand[4], std::string_view compatible, size_t size, uint32_t seed)
{
    // Major brand, then a minor version of zero, then the compatible brands, which must be a
    // multiple of four characters. With the 12 characters voice memos pass, the body is 20 bytes
    // and the box 28.
    std::string ftyp(brand, 4);
    PutU32(ftyp, 0);
    ftyp += compatible;
    std::string payload;
    payload.reserve(size);
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every machine.
    // Multiplying spreads neighbouring seeds far apart, and adding 1 keeps seed 0 from starting at
    // zero.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // cycles. For seed 0 the state goes from 1 to 1103527590, whose top byte is 65.
        payload += static_cast<char>(state >> 24);
    }
    return Box("ftyp", ftyp) + Box("free", std::string()) + Box("mdat", payload);
}

}  // namespace

// The remainder caps the size: 599 seconds gives the largest payload, 2,396,064 bytes, while 600
// starts again at 64. The 64 keeps the media data from being empty when the length is 0.
std::string MakeVoiceMemoAudio(uint32_t seconds, uint32_t seed)
{
    // About 4 kB of payload per second, as a low-rate voice recording has.
    return IsoMediaFile("M4A ", "M4A mp42isom", 64 + static_cast<size_t>(seconds % 600) * 4000, seed);
}

// The payload has a fixed size, so every movie is 2084 bytes: 20 for the type box, 8 for the empty
// one and 2056 for the media data. Only the noise differs by seed.
std::string MakeQuickTimeMovie(uint32_t seed)
{
    return IsoMediaFile("qt  ", "qt  ", 2048, seed);
}

// Works on a temporary database because SQLite needs real files to keep a log. Returns false,
// adding nothing to the builder, when the temporary file cannot be created or opened or its main
// file reads back empty. Both callbacks must commit what they write: an open transaction blocks
// the checkpoint, and uncommitted rows do not count as part of the log.
bool AddWalDatabase(BackupBuilder &builder, const std::string &domain, const std::string &path,
                    const std::function<void(sqlite3 *)> &settled, const std::function<void(sqlite3 *)> &inLog)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/restavio-wal-XXXXXX";
    // Replaces the X characters in place, so from here on the pattern holds the real file name.
    // The empty file it creates is a valid empty database, which is why the open below needs no
    // create flag.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(pattern.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    std::string mainBytes, walBytes;
    if (ok) {
        // Both settings have to precede the first write. By default SQLite checkpoints by itself
        // once the log reaches 1000 pages, which would move rows meant for the log into the main
        // file.
        Exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        settled(db);
        // Moves the settled rows into the main file and cuts the log to zero length, so the log
        // read below holds only what the second callback writes.
        Exec(db, "PRAGMA wal_checkpoint(TRUNCATE);");
        inLog(db);
        // Taken while the connection is open: closing would fold the log in.
        mainBytes = ReadWhole(pattern);
        walBytes = ReadWhole(pattern + "-wal");
        ok = !mainBytes.empty();
    }
    // Also runs after a failed open, since SQLite usually returns a handle even then, and closing
    // null does nothing. The files are removed afterwards on either outcome; a log that closing
    // has already deleted makes its unlink fail harmlessly.
    sqlite3_close(db);
    ::unlink(pattern.c_str());
    ::unlink((pattern + "-wal").c_str());
    ::unlink((pattern + "-shm").c_str());
    if (!ok)
        return false;
    builder.AddFile(domain, path, mainBytes);
    // Stored even when the second callback wrote nothing and the log is empty. The shared-memory
    // file is left out because SQLite rebuilds it from the log.
    builder.AddFile(domain, path + "-wal", walBytes);
    return true;
}

// Doubling the single quote is the only escape an SQLite text literal needs; a backslash is an
// ordinary character there. Empty text gives two quotes, an empty literal and not NULL.
std::string Quote(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

}  // namespace sample
