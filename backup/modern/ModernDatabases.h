// Where current devices keep the databases the kinds read, and readers for
// the shapes those databases have now. Every reader takes an open database,
// looks up which tables and columns it really has, and returns plain rows;
// a database without the expected table gives no rows.
#ifndef ZV_MODERN_MODERNDATABASES_H
#define ZV_MODERN_MODERNDATABASES_H

#include "../kinds/StoredDatabase.h"  // StoredFile

#include <sqlite3.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zvib {

// Relative paths (and, where the short path alone is ambiguous, the domain).
inline constexpr const char kCallHistoryStorePath[] = "Library/CallHistoryDB/CallHistory.storedata";
inline constexpr const char kNoteStorePath[] = "NoteStore.sqlite";
inline constexpr const char kNoteStoreDomain[] = "AppDomainGroup-group.com.apple.notes";
inline constexpr const char kSafariHistoryDbPath[] = "Library/Safari/History.db";
inline constexpr const char kCloudRecordingsPath[] = "Media/Recordings/CloudRecordings.db";
inline constexpr const char kCloudRecordingsName[] = "CloudRecordings.db";
inline constexpr const char kRecordingsFolder[] = "Media/Recordings/";
inline constexpr const char kReminderStoresFolder[] = "Library/Reminders/Container_v1/Stores/";

// Every regular-file record with exactly this path (and this domain, when
// `domain` is not empty), in manifest order.
std::vector<StoredFile> StoredFilesForPath(const Mbdb &manifest, const std::string &path,
                                           const std::string &domain = std::string());

// Every regular-file record whose path ends in "/" + `name` (or is `name`),
// in any domain, in manifest order. For files that moved between folders
// across system versions but kept their name.
std::vector<StoredFile> StoredFilesForFileName(const Mbdb &manifest, const std::string &name);

// The Reminders stores: files directly in kReminderStoresFolder whose names
// end in ".sqlite", in manifest order.
std::vector<StoredFile> ReminderStoreFiles(const Mbdb &manifest);

// ---- Call history (CallHistory.storedata) ---------------------------------

struct CallRecordRow {
    std::string address;
    std::string name;          // ZNAME when the table has it
    int64_t appleSeconds = 0;  // start, seconds since 2001
    int64_t durationSeconds = 0;
    double duration = 0;      // with its fraction
    bool originated = false;  // true: outgoing
    bool answered = false;
    std::string countryCode;  // ZISO_COUNTRY_CODE
    std::string serviceProvider;
    int64_t callType = 0;  // ZCALLTYPE: 1 phone, 8 FaceTime video, 16 FaceTime audio; 0 unknown
};

std::vector<CallRecordRow> ReadCallRecords(sqlite3 *db);

// Remembers calls already listed, so that a backup holding both the older
// call database and CallHistory.storedata lists each call once. Two calls
// are the same when their addresses agree once blanks, dashes and brackets
// are dropped and their starts lie at most one second apart.
class CallDeduplicator {
public:
    // True (and remembered) when the call was not seen yet.
    bool AddIfNew(const std::string &address, int64_t unixSeconds);
    // True when a call of this address at about this moment was added.
    bool Seen(const std::string &address, int64_t unixSeconds) const;

private:
    std::set<std::pair<std::string, int64_t>> seen_;
};

// ---- Notes (NoteStore.sqlite) --------------------------------------------

struct NoteRow {
    int64_t id = 0;
    std::string title;
    int64_t createdSeconds = 0;  // seconds since 2001
    int64_t modifiedSeconds = 0;
    bool locked = false;   // password-protected: body stays empty
    bool deleted = false;  // in the trash folder ("Recently Deleted")
    std::string text;      // decoded plain text
    std::string bodyHtml;  // NoteTextToHtml(text)
};

// Every titled note, in the store's order.
std::vector<NoteRow> ReadNoteStore(sqlite3 *db);

// ---- Reminders (Container_v1/Stores/*.sqlite) ----------------------------

struct ReminderRow {
    std::string title;
    std::string notes;
    std::string listName;
    bool hasDueDate = false;
    int64_t dueSeconds = 0;  // seconds since 2001, when hasDueDate
    bool completed = false;
    bool allDay = false;
    std::string timeZone;
};

std::vector<ReminderRow> ReadReminderStore(sqlite3 *db);

// ---- Voice memos (CloudRecordings.db) ------------------------------------

struct RecordingRow {
    int64_t appleSeconds = 0;
    int64_t durationSeconds = 0;
    double duration = 0;     // with its fraction
    std::string devicePath;  // ZPATH as stored (a file name or a full path)
    std::string fileName;    // after the last "/"
    std::string label;       // the memo's title (ZCUSTOMLABEL or ZENCRYPTEDTITLE), "" when absent
};

// Recordings with a non-empty file name, in table order.
std::vector<RecordingRow> ReadCloudRecordings(sqlite3 *db);

// ---- Safari (History.db) -------------------------------------------------

struct SafariHistoryRow {
    std::string url;
    bool hasTitle = false;
    std::string title;  // the latest visit's non-NULL title
    bool hasLastVisit = false;
    int64_t lastVisitSeconds = 0;  // seconds since 2001
    int64_t visitCount = 0;
};

// One row per history item, most recently visited first.
std::vector<SafariHistoryRow> ReadSafariHistoryDb(sqlite3 *db);

// ---- Photos (Photos.sqlite) ----------------------------------------------

// "ZGENERICASSET" when the database has it, else "ZASSET" (iOS 14 and
// later), else "".
std::string PhotoAssetTable(sqlite3 *db);

struct PhotoAssetRow {
    std::string directory;
    std::string fileName;
};

std::vector<PhotoAssetRow> ReadPhotoAssets(sqlite3 *db);

}  // namespace zvib

#endif
