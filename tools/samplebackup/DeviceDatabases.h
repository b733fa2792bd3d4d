// The device databases of a sample backup in the table shapes devices write
// (the columns the library reads and their real neighbours), the Safari
// history property list, voice-memo audio, and databases whose newest rows
// still sit in their write-ahead log.
#ifndef SAMPLE_DEVICE_DATABASES_H
#define SAMPLE_DEVICE_DATABASES_H

#include "BackupBuilder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace sample {

// Where each device file lives: manifest domain and relative path.
struct DevicePath {
    const char *domain;
    const char *path;
};
extern const DevicePath kCallHistoryDb;    // HomeDomain  Library/CallHistory/call_history.db
extern const DevicePath kAddressBookDb;    // HomeDomain  Library/AddressBook/AddressBook.sqlitedb
extern const DevicePath kSmsDb;            // HomeDomain  Library/SMS/sms.db
extern const DevicePath kNotesDb;          // HomeDomain  Library/Notes/notes.sqlite
extern const DevicePath kSafariHistory;    // HomeDomain  Library/Safari/History.plist
extern const DevicePath kSafariBookmarks;  // HomeDomain  Library/Safari/Bookmarks.db
extern const DevicePath kRecordingsDb;     // MediaDomain Media/Recordings/Recordings.db
extern const DevicePath kCalendarDb;       // HomeDomain  Library/Calendar/Calendar.sqlitedb
extern const DevicePath kPhotosDb;         // CameraRollDomain Media/PhotoData/Photos.sqlite

// Empty tables in the shapes devices write.
void CreateCallHistoryTables(sqlite3 *db);  // call, data, _SqliteDatabaseProperties
void CreateAddressBookTables(sqlite3 *db);  // ABPerson, ABMultiValue, ...Label, ...Entry, ...EntryKey, ABStore
void CreateSmsTables(sqlite3 *db);          // message, handle, chat, chat_handle_join, chat_message_join,
                                            // attachment, message_attachment_join
void CreateNotesTables(sqlite3 *db);        // ZNOTE, ZNOTEBODY, ZSTORE, Z_PRIMARYKEY, Z_METADATA
void CreateBookmarksTables(sqlite3 *db);    // bookmarks
void CreateRecordingsTables(sqlite3 *db);   // ZRECORDING, Z_PRIMARYKEY, Z_METADATA
void CreateCalendarTables(sqlite3 *db);     // Store, Calendar, CalendarItem, Location
void CreatePhotosTables(sqlite3 *db);       // ZGENERICASSET, ZADDITIONALASSETATTRIBUTES

// One visit of Safari's History.plist. Safari writes the address under the
// empty key first and the visit time as a decimal text with a fraction.
struct HistoryVisit {
    std::string url;
    std::string title;
    double lastVisited = 0;  // seconds after 2001-01-01 UTC
    int visitCount = 1;
};
std::string EncodeHistoryPlist(const std::vector<HistoryVisit> &visits, bool binary = true);

// A short audio file in the container voice memos use (".m4a").
std::string MakeVoiceMemoAudio(uint32_t seconds, uint32_t seed);
// A short QuickTime movie as the camera writes it ("ftyp" brand "qt  ").
std::string MakeQuickTimeMovie(uint32_t seed);

// A WAL-mode database: `settled` runs first and is checkpointed into the main
// file; `inLog` runs afterwards and stays in the log. Stores the database and
// its log (path + "-wal") as two records. False when SQL failed.
bool AddWalDatabase(BackupBuilder &builder, const std::string &domain, const std::string &path,
                    const std::function<void(sqlite3 *)> &settled, const std::function<void(sqlite3 *)> &inLog);

// A SQL text literal: it's becomes 'it''s'.
std::string Quote(const std::string &text);

}  // namespace sample

#endif
