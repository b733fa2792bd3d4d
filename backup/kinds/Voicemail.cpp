// Visual voicemail. Older databases lack some of today's columns (receiver,
// label, expiration); the statement names only those the table has.
#include "Voicemail.h"

#include "CachedItems.h"
#include "KindText.h"
#include "StoredColumns.h"
#include "../modern/ModernDatabases.h"

#include <limits>

namespace zvib {

// Turns voicemail rows into dictionaries and keeps the finished list for later calls. Extract
// opens each matching stored database and passes its handle to ReadDatabase, which appends to one
// shared list. Extract must set manifest_ first, because the audio lookup dereferences it without
// a check.
void Voicemail::ReadDatabase(sqlite3 *db, plist_t list)
{
    const StoredColumns columns(db, "voicemail");
    if (!columns.Has("date"))
        return;
    // Missing columns become literals, so the column numbers 0 to 5 read below stay the same.
    // Without trashed_date, column 5 reads 0 and the message counts as not deleted.
    const std::string sql = "select ROWID, " + columns.Or("sender") + ", " + columns.Or("callback_num") + ", date, " +
        columns.Or("duration", "0") + ", " + columns.Or("trashed_date", "0") + " from voicemail order by date, ROWID";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(st.get(), 0);
        const std::string caller = ColumnText(st.get(), 1);
        std::string name;
        if (contact_ && manifest_ && !caller.empty())
            if (auto found = contact_->FindNameByNumber(caller.c_str(), manifest_))
                name = *found;
        int64_t date = sqlite3_column_int64(st.get(), 3);
        // The cast to int32_t below needs this range: 2147483648 becomes 0 instead of wrapping to
        // a negative time.
        if (date < 0 || date > std::numeric_limits<int32_t>::max())
            date = 0;
        const int64_t seconds = sqlite3_column_int64(st.get(), 4);
        PlistTree item(plist_new_dict());
        plist_t dict = item.get();
        SetText(dict, ZV_KEY_VOICEMAIL_CALLER, caller);
        SetText(dict, ZV_KEY_VOICEMAIL_NAME, name);
        SetText(dict, ZV_KEY_VOICEMAIL_CALLBACK, ColumnText(st.get(), 2));
        SetText(dict, ZV_KEY_VOICEMAIL_DATE, UnixTimeText(int32_t(date)));
        SetText(dict, ZV_KEY_VOICEMAIL_DURATION,
                DurationText(seconds > 0 && seconds < std::numeric_limits<uint32_t>::max() ? uint32_t(seconds) : 0));
        plist_dict_set_item(dict, ZV_KEY_VOICEMAIL_DELETED, plist_new_bool(sqlite3_column_int64(st.get(), 5) != 0));
        const std::string audio = std::string(kVoicemailFolder) + std::to_string(id) + ".amr";
        SetText(dict, ZV_KEY_VOICEMAIL_QUERY_PATH, audio);
        const Mbdb::MBFileRecord *record = manifest_->FindRecord(audio);
        // The lookup goes by path alone, so a match in another domain counts as no audio.
        if (record && record->domain != kVoicemailDomain)
            record = nullptr;
        const std::string stored = record ? StoredFilePath(*manifest_, record->storedName) : std::string();
        // A manifest record is not enough: without a plain file in the backup, the message is
        // marked missing.
        if (record && ZVIsPlainFile(stored.c_str())) {
            SetPath(dict, stored);
            SetUInt(dict, ZV_KEY_FILE_SIZE, StoredFileSize(*manifest_, *record));
            if (record->modifiedSeconds > 0)
                SetUInt(dict, ZV_KEY_FILE_MODIFIED, uint64_t(record->modifiedSeconds));
        } else {
            plist_dict_set_item(dict, ZV_KEY_VOICEMAIL_MISSING, plist_new_bool(1));
        }
        plist_array_append_item(list, item.release());
    }
}

// The first non-empty result is kept and answers later calls, whatever manifest they pass. An
// empty one is not kept, so the next call reads again.
RecordList Voicemail::Extract(const Mbdb *manifest, int32_t)
{
    if (!read_) {
        if (!manifest)
            return nullptr;
        manifest_ = manifest;
        PlistTree list(plist_new_array());
        ReadEachDatabase(*manifest, StoredFilesForPath(*manifest, kVoicemailDbPath, kVoicemailDomain),
                         [&](sqlite3 *db) { ReadDatabase(db, list.get()); });
        if (plist_array_get_size(list.get()) == 0)
            return nullptr;
        read_ = std::move(list);
    }
    // Callers get a deep copy, so their changes do not reach the kept list.
    return plist_copy(read_.get());
}

}  // namespace zvib
