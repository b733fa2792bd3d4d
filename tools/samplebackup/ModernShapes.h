// The databases of current devices in the shapes they have now (iOS 11 to
// 17), and small writers for their rows: messages with nanosecond dates and
// archived bodies, the Core Data call log, the notes store with gzipped
// documents and locked notes, the Reminders stores, the cloud recordings
// database, Safari's History.db and the ZASSET photo table.
#ifndef SAMPLE_MODERN_SHAPES_H
#define SAMPLE_MODERN_SHAPES_H

#include "DeviceDatabases.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace sample {

// Same domain-and-path pair as the older device files.
using ModernPath = DevicePath;
extern const ModernPath kCallHistoryStore;   // HomeDomain Library/CallHistoryDB/CallHistory.storedata
extern const ModernPath kNoteStore;          // AppDomainGroup-group.com.apple.notes NoteStore.sqlite
extern const ModernPath kSafariHistoryDb;    // AppDomain-com.apple.mobilesafari Library/Safari/History.db
extern const ModernPath kCloudRecordingsDb;  // MediaDomain Media/Recordings/CloudRecordings.db
// HomeDomain; each store is a file "Data-<UUID>.sqlite" in this folder.
extern const char kReminderStoresFolder[];  // Library/Reminders/Container_v1/Stores/

// ---- messages (sms.db; tables from CreateSmsTables) -------------------------

struct ModernMessage {
    int chatId = 1;
    // The other side in a one-to-one chat, the sender in a group; "" for the
    // owner's own message in a group (no handle, as devices store it).
    std::string handle;
    std::string text;
    bool textOnlyInBody = false;  // text column NULL, text only in attributedBody
    int64_t appleSeconds = 0;     // stored as nanoseconds since 2001
    bool fromMe = false;
    std::string service = "iMessage";
    // A chat first made by a message with `group` set is a group chat
    // (style 43) with this display name ("" leaves it NULL).
    bool group = false;
    std::string groupName;
};

// Adds chats, handles, their joins and the messages; returns the message
// row ids in order.
std::vector<int64_t> InsertModernMessages(sqlite3 *db, const std::vector<ModernMessage> &messages);

// An attachment of a message; `filename` as devices store it ("~/Library/...").
// `transferName` is the name it was sent under ("" takes the file's name).
void InsertAttachment(sqlite3 *db, int64_t messageId, const std::string &filename, const std::string &mimeType,
                      const std::string &transferName = std::string());

// ---- messages of iOS 5 (sms.db with msg_group, group_member, madrid_*) -----

void CreateIos5SmsTables(sqlite3 *db);

struct Ios5Message {
    int groupId = 1;
    std::string address;  // the other side (the sender in a group)
    std::string text;
    int64_t unixSeconds = 0;  // text messages count from 1970, iMessages from 2001
    bool fromMe = false;
    bool iMessage = false;             // a madrid row: handle, flags and date in its own fields
    std::vector<std::string> members;  // the group's members, when it is new
};
// Returns the message's row id.
int64_t InsertIos5Message(sqlite3 *db, const Ios5Message &message);

// A part of a multimedia message: text parts carry the text in `data`; the
// others are files the caller writes below "Library/SMS/Parts/" as
// "<message>-<part>.<ext>" (`contentLoc`: the name it was sent under).
void InsertIos5Part(sqlite3 *db, int64_t messageId, int partId, const std::string &contentType,
                    const std::string &contentLoc, const std::string &data = std::string());

// The row devices add for a picture's preview, a part of its own with
// preview_part 0, no content type and no data (the preview's file lies
// beside the picture's as "<message>-<picture part>-preview-left.jpg").
void InsertIos5Preview(sqlite3 *db, int64_t messageId, int partId);

// An iMessage attachment; `filename` as devices store it ("~/Library/...").
void InsertIos5Attachment(sqlite3 *db, int64_t messageId, const std::string &filename, const std::string &mimeType);

// ---- call history (CallHistory.storedata) ----------------------------------

void CreateCallRecordTables(sqlite3 *db);

struct CallRecord {
    std::string address;
    double appleSeconds = 0;
    double duration = 0;
    bool originated = false;
    bool answered = true;
    std::string countryCode = "us";
    std::string name;      // "" leaves ZNAME NULL
    int64_t callType = 1;  // 1 phone, 8 FaceTime video, 16 FaceTime audio
};
void InsertCallRecord(sqlite3 *db, const CallRecord &call);

// ---- notes (NoteStore.sqlite) ----------------------------------------------

// `withCreationDate3`: stores of iOS 15 and later keep the creation date in
// ZCREATIONDATE3; older ones only in ZCREATIONDATE1.
void CreateNoteStoreTables(sqlite3 *db, bool withCreationDate3 = true);

struct StoreNote {
    std::string title;
    std::string text;    // the whole note, title line included
    double created = 0;  // seconds since 2001
    double modified = 0;
    bool locked = false;  // body stored encrypted
    int64_t folder = 2;   // the folder's Z_PK: 2 is the default "Notes"
};
// Returns the note's Z_PK.
int64_t InsertNote(sqlite3 *db, const StoreNote &note);

// A folder of the local account; `type` 1 is the trash ("Recently Deleted",
// titled in the device's language). Returns its Z_PK.
int64_t InsertNoteFolder(sqlite3 *db, const std::string &title, int type);

// ---- reminders (Container_v1/Stores/Data-*.sqlite) ------------------------

// `sharedObjectTable`: the older store layout that keeps lists and
// reminders in one ZREMCDOBJECT table, told apart by Z_ENT.
void CreateReminderStoreTables(sqlite3 *db, bool sharedObjectTable = false);

struct StoreReminder {
    std::string title;
    std::string notes;
    std::string list = "Reminders";
    std::optional<double> due;  // seconds since 2001
    bool completed = false;
};
void InsertReminder(sqlite3 *db, const StoreReminder &reminder);

// ---- voice memos (CloudRecordings.db) ---------------------------------------

void CreateCloudRecordingTables(sqlite3 *db);

struct CloudRecording {
    std::string path;  // ZPATH: a file name, or a full device path on older systems
    double appleSeconds = 0;
    double duration = 0;
    std::string label;
};
void InsertCloudRecording(sqlite3 *db, const CloudRecording &recording);

// ---- Safari (History.db) ----------------------------------------------------

void CreateSafariHistoryDbTables(sqlite3 *db);

struct HistoryDbItem {
    std::string url;
    // visit time (seconds since 2001) and title (nullopt: NULL)
    std::vector<std::pair<double, std::optional<std::string>>> visits;
};
void InsertHistoryItem(sqlite3 *db, const HistoryDbItem &item);

// ---- photos (Photos.sqlite of iOS 14 and later) ----------------------------

void CreateAssetTables(sqlite3 *db);  // ZASSET, no ZGENERICASSET
void InsertAsset(sqlite3 *db, const std::string &directory, const std::string &fileName);

}  // namespace sample

#endif
