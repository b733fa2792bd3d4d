// Readers for the databases of current devices. Table and column names in
// the SQL below are always fixed texts of this file, chosen after checking
// the schema; nothing read from a database is ever pasted into SQL.
#include "ModernDatabases.h"

#include "../Mbdb.h"
#include "AppleTime.h"
#include "DeviceDatabase.h"
#include "NoteBody.h"

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace zvib {

namespace {

// `column` when the table has it, else the SQL literal `fallback`.
std::string ColumnOr(sqlite3 *db, const std::string &table, const char *column, const char *fallback)
{
    return HasColumn(db, table, column) ? std::string(column) : std::string(fallback);
}

std::string ColumnOr(const std::vector<std::string> &columns, const char *column, const char *fallback)
{
    // SQLite ignores case in column names, so the comparison does too. The result is the caller's
    // spelling, never the database's, which keeps stored names out of the SQL.
    for (const std::string &c : columns) {
        if (sqlite3_stricmp(c.c_str(), column) == 0)
            return column;
    }
    return fallback;
}

// coalesce() over those of `candidates` the table has, or "null".
std::string CoalesceOf(const std::vector<std::string> &columns, const std::string &prefix,
                       const std::vector<const char *> &candidates)
{
    // The order of `candidates` is the order of preference, as coalesce() takes the first value
    // that is not null in each row. With ZCREATIONDATE3 and ZCREATIONDATE present and prefix "n."
    // the result is "coalesce(n.ZCREATIONDATE3,n.ZCREATIONDATE)".
    std::vector<std::string> present;
    for (const char *want : candidates) {
        if (ColumnOr(columns, want, "") != "")
            present.push_back(prefix + want);
    }
    if (present.empty())
        return "null";
    // SQLite's coalesce() needs at least two arguments, so a single column has to stand by itself.
    if (present.size() == 1)
        return present[0];
    std::string sql = "coalesce(";
    for (size_t i = 0; i < present.size(); ++i) {
        if (i)
            sql += ",";
        sql += present[i];
    }
    return sql + ")";
}

// The Core Data entity number of `entity`, or -1 when the store has no
// Z_PRIMARYKEY table or no such entity.
int64_t EntityNumber(sqlite3 *db, const char *entity)
{
    if (!HasTable(db, "Z_PRIMARYKEY"))
        return -1;
    SqliteStatement st = Prepare(db, "select Z_ENT from Z_PRIMARYKEY where Z_NAME = ?1");
    if (!st)
        return -1;
    // SQLITE_STATIC makes SQLite keep the pointer without a copy, so `entity` must outlive the
    // statement, which ends with this function.
    sqlite3_bind_text(st.get(), 1, entity, -1, SQLITE_STATIC);
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st.get(), 0);
}

// Makes the key under which CallDeduplicator compares addresses: "(555) 010-1234" and
// "555.010.1234" both become "5550101234". A leading "+" and a country code stay, so a number with
// them and one without are different keys. The result is for comparing, not for showing.
std::string NormalisedAddress(const std::string &address)
{
    std::string out;
    for (char c : address) {
        if (c == ' ' || c == '-' || c == '(' || c == ')' || c == '.' || c == '\t')
            continue;
        out += c;
    }
    return out;
}

bool IsRegularFileRecord(const Mbdb::MBFileRecord &r)
{
    // A record whose mode has no file type bits counts as a file too; directories and symbolic
    // links carry their own type and are left out.
    return (r.mode & S_IFMT) == S_IFREG || (r.mode & S_IFMT) == 0;
}

}  // namespace

namespace {

// Visits every regular-file record whose path passes `wanted`, in manifest
// order. Paths are compared where the manifest keeps them; only matches are
// built into records, so a large manifest costs one pass of compares.
template <typename Wanted>
std::vector<StoredFile> RegularFilesWhere(const Mbdb &manifest, Wanted wanted)
{
    std::vector<StoredFile> files;
    manifest.ForEachPath([&](size_t index, std::string_view d, std::string_view p) {
        if (!wanted(d, p))
            return;
        // The record is fetched only after the path has passed, and it can be null, so it is
        // tested before its mode is looked at.
        const Mbdb::MBFileRecord *r = manifest.RecordAt(index);
        if (r && IsRegularFileRecord(*r))
            files.push_back({r->storedName, r->domain, r->path});
    });
    return files;
}

}  // namespace

std::vector<StoredFile> StoredFilesForPath(const Mbdb &manifest, const std::string &path, const std::string &domain)
{
    // The path index tells at once whether any record has the path; only
    // then are the records walked for every copy in manifest order.
    if (!manifest.FindRecord(path))
        return {};
    // An empty `domain` matches every domain, so the same path stored in two domains gives two
    // files.
    return RegularFilesWhere(
        manifest, [&](std::string_view d, std::string_view p) { return p == path && (domain.empty() || d == domain); });
}

std::vector<StoredFile> StoredFilesForFileName(const Mbdb &manifest, const std::string &name)
{
    // An empty name is a suffix of every path, so it is answered before the manifest is walked.
    if (name.empty())
        return {};
    return RegularFilesWhere(manifest, [&](std::string_view, std::string_view p) {
        if (p.size() < name.size() || p.compare(p.size() - name.size(), name.size(), name) != 0)
            return false;
        // The match has to begin at a path component: "b.db" finds "b.db" and "a/b.db" but not
        // "ab.db". `name` may hold folders itself, such as "a/b.db".
        return p.size() == name.size() || p[p.size() - name.size() - 1] == '/';
    });
}

std::vector<StoredFile> ReminderStoreFiles(const Mbdb &manifest)
{
    const std::string_view folder = kReminderStoresFolder;
    return RegularFilesWhere(manifest, [&](std::string_view, std::string_view p) {
        if (p.size() <= folder.size() || p.compare(0, folder.size(), folder) != 0)
            return false;
        const std::string_view rest = p.substr(folder.size());
        constexpr std::string_view suffix = ".sqlite";
        // Only files directly in the folder count, so the folder constant has to end in a slash;
        // otherwise `rest` would begin with one and nothing would match. The suffix test also
        // leaves out the "-wal" and "-shm" files SQLite keeps beside a database.
        return rest.find('/') == std::string_view::npos && rest.size() >= suffix.size() &&
            rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
}

// ---- Call history -----------------------------------------------------------

std::vector<CallRecordRow> ReadCallRecords(sqlite3 *db)
{
    std::vector<CallRecordRow> rows;
    const std::vector<std::string> cols = TableColumns(db, "ZCALLRECORD");
    if (cols.empty())
        return rows;
    // A missing column is replaced by a literal instead of being dropped, so the result always has
    // nine columns and the fixed indexes 0 to 8 below hold for every schema. A new column is best
    // added at the end.
    const std::string sql = "select " + ColumnOr(cols, "ZADDRESS", "null") + "," + ColumnOr(cols, "ZNAME", "null") +
        "," + ColumnOr(cols, "ZDATE", "null") + "," + ColumnOr(cols, "ZDURATION", "null") + "," +
        ColumnOr(cols, "ZORIGINATED", "null") + "," + ColumnOr(cols, "ZANSWERED", "null") + "," +
        ColumnOr(cols, "ZISO_COUNTRY_CODE", "null") + "," + ColumnOr(cols, "ZSERVICE_PROVIDER", "null") + "," +
        ColumnOr(cols, "ZCALLTYPE", "0") + " from ZCALLRECORD order by rowid";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        CallRecordRow row;
        row.address = ColumnText(st.get(), 0);
        row.name = ColumnText(st.get(), 1);
        // SQLite gives 0 for a null read as a number, so a missing date arrives here as 0.0 and
        // missing flags below read as false.
        row.appleSeconds = AppleSecondsFromReal(sqlite3_column_double(st.get(), 2));
        row.duration = sqlite3_column_double(st.get(), 3);
        // The exact duration is kept beside its whole seconds, which go through the same
        // conversion as the dates.
        row.durationSeconds = AppleSecondsFromReal(row.duration);
        row.originated = sqlite3_column_int64(st.get(), 4) != 0;
        row.answered = sqlite3_column_int64(st.get(), 5) != 0;
        row.countryCode = ColumnText(st.get(), 6);
        row.serviceProvider = ColumnText(st.get(), 7);
        row.callType = sqlite3_column_int64(st.get(), 8);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Records a call unless Seen finds it within one second. A refused call is not stored, so the
// window does not creep: after 1000 is added, 1001 is refused, and 1002 is new because only 1000
// is held.
bool CallDeduplicator::AddIfNew(const std::string &address, int64_t unixSeconds)
{
    if (Seen(address, unixSeconds))
        return false;
    seen_.insert({NormalisedAddress(address), unixSeconds});
    return true;
}

bool CallDeduplicator::Seen(const std::string &address, int64_t unixSeconds) const
{
    const std::string key = NormalisedAddress(address);
    // Each lookup is exact, so the tolerance of one second either way is made of three lookups:
    // for 1000 the keys 999, 1000 and 1001.
    for (int64_t d = -1; d <= 1; ++d) {
        // A damaged date at either end of the range has no neighbour there.
        if ((d < 0 && unixSeconds == INT64_MIN) || (d > 0 && unixSeconds == INT64_MAX))
            continue;
        if (seen_.count({key, unixSeconds + d}))
            return true;
    }
    return false;
}

// ---- Notes ------------------------------------------------------------------

std::vector<NoteRow> ReadNoteStore(sqlite3 *db)
{
    std::vector<NoteRow> rows;
    const std::vector<std::string> notes = TableColumns(db, "ZICCLOUDSYNCINGOBJECT");
    const std::vector<std::string> data = TableColumns(db, "ZICNOTEDATA");
    // ZTITLE1 is the one column the query cannot do without, as it both selects and names the
    // notes. Every other column has a replacement further down.
    if (notes.empty() || ColumnOr(notes, "ZTITLE1", "") == "")
        return rows;

    std::string join;
    // The link between a note and its body can be on either side: the note names its data row, or
    // the data row names its note. It is a left join, so a note without a body is still listed;
    // with neither link the body is selected as null.
    if (!data.empty() && ColumnOr(data, "ZDATA", "") != "") {
        if (ColumnOr(notes, "ZNOTEDATA", "") != "")
            join = " left join ZICNOTEDATA d on d.Z_PK = n.ZNOTEDATA";
        else if (ColumnOr(data, "ZNOTE", "") != "")
            join = " left join ZICNOTEDATA d on d.ZNOTE = n.Z_PK";
    }
    // The trash is told by its folder type: its title is in the device's language.
    const std::string trash = ColumnOr(notes, "ZFOLDER", "") != "" && ColumnOr(notes, "ZFOLDERTYPE", "") != ""
        ? "(select f.ZFOLDERTYPE = 1 from ZICCLOUDSYNCINGOBJECT f where f.Z_PK = n.ZFOLDER)"
        : "0";
    const int64_t noteEntity = EntityNumber(db, "ICNote");
    // The result columns are, from 0: key, title, created, modified, locked, body, in trash. The
    // row loop reads them by these numbers, so both have to change together. The "n." prefix is
    // needed because the joined table and the subquery can have columns of the same names.
    std::string sql = "select n.Z_PK, n.ZTITLE1, " +
        CoalesceOf(notes, "n.", {"ZCREATIONDATE3", "ZCREATIONDATE1", "ZCREATIONDATE"}) + ", " +
        CoalesceOf(notes, "n.", {"ZMODIFICATIONDATE1", "ZMODIFICATIONDATE"}) + ", " +
        (ColumnOr(notes, "ZISPASSWORDPROTECTED", "") != "" ? "n.ZISPASSWORDPROTECTED" : "0") + ", " +
        (join.empty() ? "null" : "d.ZDATA") + ", " + trash + " from ZICCLOUDSYNCINGOBJECT n" + join +
        " where n.ZTITLE1 is not null";
    // The table holds other kinds of objects as well, told apart by Z_ENT. Where the entity number
    // is unknown, having a title is the only test. The number is added as an integer, not as text
    // from the database.
    if (noteEntity >= 0 && ColumnOr(notes, "Z_ENT", "") != "")
        sql += " and n.Z_ENT = " + std::to_string(noteEntity);
    sql += " order by n.Z_PK";

    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        NoteRow row;
        row.id = sqlite3_column_int64(st.get(), 0);
        row.title = ColumnText(st.get(), 1);
        row.createdSeconds = AppleSecondsFromReal(sqlite3_column_double(st.get(), 2));
        row.modifiedSeconds = AppleSecondsFromReal(sqlite3_column_double(st.get(), 3));
        row.locked = sqlite3_column_int64(st.get(), 4) != 0;
        // For a note without a folder the subquery gives null, which reads as 0, so the note is
        // not taken as deleted.
        row.deleted = sqlite3_column_int64(st.get(), 6) != 0;
        // A locked note's body is encrypted: it is listed with its title only.
        if (!row.locked && !ColumnIsNull(st.get(), 5)) {
            // The blob belongs to SQLite and is valid only until the next step, so it has to be
            // decoded within this pass. The size is asked for after the blob, the order SQLite
            // advises.
            const void *blob = sqlite3_column_blob(st.get(), 5);
            int bytes = sqlite3_column_bytes(st.get(), 5);
            // A body that cannot be decoded leaves text and bodyHtml empty, and the note is still
            // listed with its title and dates.
            if (auto text = NoteTextFromNoteData(blob, bytes > 0 ? static_cast<size_t>(bytes) : 0)) {
                row.text = std::move(*text);
                row.bodyHtml = NoteTextToHtml(row.text);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Reminders --------------------------------------------------------------

std::vector<ReminderRow> ReadReminderStore(sqlite3 *db)
{
    std::vector<ReminderRow> rows;
    // Newer stores give reminders a table of their own; older ones keep every
    // entity in ZREMCDOBJECT, told apart by Z_ENT.
    std::string table;
    // Stays -1 when reminders have their own table, and then no Z_ENT condition is added to the
    // query.
    int64_t entity = -1;
    if (HasTable(db, "ZREMCDREMINDER")) {
        table = "ZREMCDREMINDER";
    } else if (HasTable(db, "ZREMCDOBJECT")) {
        entity = EntityNumber(db, "REMCDReminder");
        // In the shared table, reminders cannot be told from other objects without their number,
        // so nothing is returned rather than a mix of both.
        if (entity < 0)
            return rows;
        table = "ZREMCDOBJECT";
    } else {
        return rows;
    }
    const std::vector<std::string> cols = TableColumns(db, table);
    if (ColumnOr(cols, "ZTITLE", "") == "")
        return rows;

    std::string listJoin;
    std::string listName = "null";
    // The list's name comes from the table that has it. In the shared table this is a join of
    // ZREMCDOBJECT with itself, hence the aliases r and l. The left join keeps reminders that
    // belong to no list; their listName is empty.
    if (ColumnOr(cols, "ZLIST", "") != "") {
        if (HasColumn(db, "ZREMCDBASELIST", "ZNAME")) {
            listJoin = " left join ZREMCDBASELIST l on l.Z_PK = r.ZLIST";
            listName = "l.ZNAME";
        } else if (HasColumn(db, "ZREMCDOBJECT", "ZNAME")) {
            listJoin = " left join ZREMCDOBJECT l on l.Z_PK = r.ZLIST";
            listName = "l.ZNAME";
        }
    }
    // Seven columns in fixed order, with a literal for each one the table lacks, so that the
    // indexes 0 to 6 in the loop hold. The "r." prefix keeps names apart that the list table may
    // have too.
    std::string sql = "select r.ZTITLE, " + std::string(ColumnOr(cols, "ZNOTES", "") != "" ? "r.ZNOTES" : "null") +
        ", " + listName + ", " + (ColumnOr(cols, "ZDUEDATE", "") != "" ? "r.ZDUEDATE" : "null") + ", " +
        (ColumnOr(cols, "ZCOMPLETED", "") != "" ? "r.ZCOMPLETED" : "0") + ", " +
        (ColumnOr(cols, "ZALLDAY", "") != "" ? "r.ZALLDAY" : "0") + ", " +
        (ColumnOr(cols, "ZTIMEZONE", "") != "" ? "r.ZTIMEZONE" : "null") + " from " + table + " r" + listJoin +
        " where r.ZTITLE is not null";
    if (entity >= 0)
        sql += " and r.Z_ENT = " + std::to_string(entity);
    sql += " order by r.Z_PK";

    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        ReminderRow row;
        row.title = ColumnText(st.get(), 0);
        row.notes = ColumnText(st.get(), 1);
        row.listName = ColumnText(st.get(), 2);
        // A due date is flagged separately because 0 seconds is itself a valid date, the first
        // moment of 2001, and cannot stand for "none".
        row.hasDueDate = !ColumnIsNull(st.get(), 3);
        row.dueSeconds = row.hasDueDate ? AppleSecondsFromReal(sqlite3_column_double(st.get(), 3)) : 0;
        row.completed = sqlite3_column_int64(st.get(), 4) != 0;
        row.allDay = sqlite3_column_int64(st.get(), 5) != 0;
        row.timeZone = ColumnText(st.get(), 6);
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Voice memos ------------------------------------------------------------

std::vector<RecordingRow> ReadCloudRecordings(sqlite3 *db)
{
    std::vector<RecordingRow> rows;
    const std::vector<std::string> cols = TableColumns(db, "ZCLOUDRECORDING");
    if (cols.empty() || ColumnOr(cols, "ZPATH", "") == "")
        return rows;
    // ZPATH is named directly because its presence was checked above. The label is the first of
    // the two title columns that is not null, and null when the table has neither.
    const std::string sql = "select " + ColumnOr(cols, "ZDATE", "null") + "," + ColumnOr(cols, "ZDURATION", "null") +
        ",ZPATH," + CoalesceOf(cols, "", {"ZCUSTOMLABEL", "ZENCRYPTEDTITLE"}) + " from ZCLOUDRECORDING order by rowid";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        RecordingRow row;
        row.devicePath = ColumnText(st.get(), 2);
        size_t slash = row.devicePath.rfind('/');
        row.fileName = slash == std::string::npos ? row.devicePath : row.devicePath.substr(slash + 1);
        // A path that is empty or ends in a slash names no file, so the recording is skipped:
        // there would be nothing to look up in the backup.
        if (row.fileName.empty())
            continue;
        row.appleSeconds = AppleSecondsFromReal(sqlite3_column_double(st.get(), 0));
        row.duration = sqlite3_column_double(st.get(), 1);
        row.durationSeconds = AppleSecondsFromReal(row.duration);
        row.label = ColumnText(st.get(), 3);
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Safari -----------------------------------------------------------------

std::vector<SafariHistoryRow> ReadSafariHistoryDb(sqlite3 *db)
{
    std::vector<SafariHistoryRow> rows;
    // Both tables are needed: the address comes from history_items, while the title and last visit
    // come from history_visits through history_item.
    if (!HasColumn(db, "history_items", "url") || !HasColumn(db, "history_visits", "history_item"))
        return rows;
    const std::string count = ColumnOr(db, "history_items", "visit_count", "null");
    // The "i." goes before whatever follows, so a missing visit_count becomes "i.id*0", which is 0
    // for every row, where "i.null" would not be valid SQL. The title is the newest one that is
    // not null and so may be from an earlier visit than last_visit.
    const std::string sql = "select i.url, i." + (count == "null" ? std::string("id*0") : count) +
        ", (select v.title from history_visits v where v.history_item = i.id and v.title is not null"
        " order by v.visit_time desc limit 1)"
        ", (select max(v.visit_time) from history_visits v where v.history_item = i.id) as last_visit"
        " from history_items i order by last_visit desc, i.id";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        SafariHistoryRow row;
        row.url = ColumnText(st.get(), 0);
        if (row.url.empty())
            continue;
        row.visitCount = sqlite3_column_int64(st.get(), 1);
        row.hasTitle = !ColumnIsNull(st.get(), 2);
        row.title = ColumnText(st.get(), 2);
        // An item without visits has null for last_visit. SQLite sorts nulls as the smallest
        // values, so with "desc" such items come last, and this flag tells them from a visit at 0
        // seconds.
        row.hasLastVisit = !ColumnIsNull(st.get(), 3);
        row.lastVisitSeconds = AppleSecondsFromReal(sqlite3_column_double(st.get(), 3));
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Photos -----------------------------------------------------------------

std::string PhotoAssetTable(sqlite3 *db)
{
    // The two names are tried in a fixed order, so a database with both tables is read from
    // ZGENERICASSET. An empty result means neither exists, and callers have to test for it before
    // building SQL with the name.
    if (HasTable(db, "ZGENERICASSET"))
        return "ZGENERICASSET";
    if (HasTable(db, "ZASSET"))
        return "ZASSET";
    return std::string();
}

std::vector<PhotoAssetRow> ReadPhotoAssets(sqlite3 *db)
{
    std::vector<PhotoAssetRow> rows;
    const std::string table = PhotoAssetTable(db);
    if (table.empty())
        return rows;
    // Both parts are required because neither alone gives the path of a file. There is no "order
    // by", so callers cannot count on the order of the rows.
    SqliteStatement st = Prepare(
        db, "select ZDIRECTORY, ZFILENAME from " + table + " where ZFILENAME is not null and ZDIRECTORY is not null");
    if (!st)
        return rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        rows.push_back({ColumnText(st.get(), 0), ColumnText(st.get(), 1)});
    return rows;
}

}  // namespace zvib
