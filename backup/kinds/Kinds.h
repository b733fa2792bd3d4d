// The kind objects: one per category group of a backup, each reading its
// device databases through the manifest and handing back a RecordList.
#ifndef ZV_KINDS_H
#define ZV_KINDS_H

#include "../Mbdb.h"
#include "PlistTree.h"
#include "ZvBase.h"
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zvib {

class ContactIndex;
class CallDeduplicator;
struct MessageRow;

// A category reader. Extract returns a new tree owned by the caller, or NULL
// where the kind says so; the flag only matters to Calendar and Photo.
// Kinds keep what they read between calls, so the callers of one object take
// turns (turn()); different objects may extract at the same time.
class Kind : public ZvBase {
public:
    virtual RecordList Extract(const Mbdb *manifest, int32_t flag) = 0;
    std::mutex &turn() { return turn_; }

private:
    std::mutex turn_;
};

// The stored names of one database list (empty without a manifest).
const std::vector<std::string> &DatabaseNames(const Mbdb *manifest, BackupDatabase which);

// ---- call history and contacts ---------------------------------------------

class Call : public ZvBase {
public:
    std::string name, address, date, type, duration, countryCode, networkCode, service;
};

// "Incoming", "Outgoing", "Missed" or "Unknown" (NULL flags) for the older
// call log's bit field; "Phone", "FaceTime Video" or "" for its service.
const char *OlderCallType(const char *flags, const char *duration);
const char *OlderCallService(const char *flags);
// The call store's service: its call type column, or else its provider.
std::string CallStoreService(int64_t callType, const std::string &provider);
// Whole seconds of a stored duration, rounded to the nearest.
uint32_t RoundedSeconds(double seconds);

struct LabeledValue {
    std::string label;
    std::string value;
    bool phone = false;  // a phone number (names are found by these ...)
    bool email = false;  // ... and by e-mail addresses
};

// One stored value of a person with the address book's property number
// (3 phone, 4 e-mail, 5 address, 12 date, 13 messaging, 22 web address, 23
// related name, 46 social profile...) and, for values kept in parts (an
// address, a messaging account), its parts as stored ("Street", "City"...).
struct ContactValue {
    std::string label;
    int64_t property = 0;
    std::string value;
    std::vector<std::pair<std::string, std::string>> parts;
};

class Person : public ZvBase {
public:
    int32_t id = 0;
    std::string name, organization, department, note, birthday, jobTitle, nickName, creationDate;
    std::vector<LabeledValue> properties;
    std::vector<ContactValue> values;  // every value, parts together, reading order
};

// A stored value as handed out with its property number: a date (12) is
// kept as seconds since 2001 and handed out as its day, "YYYY-MM-DD".
std::string ContactValueText(int64_t property, const char *text);

// The label of an address-book value: "_$!<Mobile>!$_" gives "Mobile".
std::string AddressBookLabel(const char *text);
// A stored value as listed: digit-and-dash texts lose their dashes.
std::string AddressBookValue(const char *text);
// The dictionary keys of a person's values in reading order: a label met
// again gets " 2", " 3", ... so that no value replaces another.
std::vector<std::string> UniqueLabels(const std::vector<LabeledValue> &values);

class Contact : public Kind {
public:
    Contact();
    ~Contact() override;
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

    // The name of the person whose phone number shares the most significant
    // digits with the number (SignificantDigits, MatchedDigits); among equal
    // matches the first in reading order (address books in manifest order,
    // persons by ascending id, values in order).
    // Safe while other threads look up names or extract contacts: the
    // address books are read once, by whichever caller comes first.
    std::optional<std::string> FindNameByNumber(const char *number, const Mbdb *manifest);
    // The name of the first person (same reading order) with this e-mail
    // address, compared whole and regardless of case.
    std::optional<std::string> FindNameByEmail(const std::string &address, const Mbdb *manifest);

    using PersonMap = std::map<int32_t, std::unique_ptr<Person>>;
    const std::vector<PersonMap> &maps() const { return maps_; }

private:
    void Load(const Mbdb *manifest);
    // The statements of one address-book database, into `map`.
    static void ReadAddressBook(sqlite3 *db, PersonMap &map);

    std::mutex loadMutex_;
    std::atomic<bool> loaded_{false};
    std::vector<PersonMap> maps_;
    std::unique_ptr<ContactIndex> index_;
    std::vector<const Person *> indexOwners_;                  // person of each index order
    std::unordered_map<std::string, const Person *> byEmail_;  // lower-case address
};

class CallHistory : public Kind {
public:
    explicit CallHistory(Contact *contact = nullptr) : contact_(contact) {}
    void SetContact(Contact *contact) { contact_ = contact; }
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    // The older call database; `seen` (when given) records every call read.
    static bool ReadCalls(sqlite3 *db, std::vector<Call> &calls, CallDeduplicator *seen);
    // The current call store, without the calls `older` already holds.
    static void ReadCallStore(sqlite3 *db, std::vector<Call> &calls, const CallDeduplicator &older);
    // Fills empty names from the address book.
    void NameCalls(const Mbdb *manifest);
    RecordList Build() const;

    std::vector<Call> items_;
    const Mbdb *manifest_ = nullptr;
    Contact *contact_ = nullptr;  // not owned
};

// ---- messages and attachments ----------------------------------------------

// Where the conversation reader puts its dictionaries. A whole list gives
// the same array every time; a list in pieces a new one after each
// PieceDone. Nothing is copied from one array into another.
class ChatOutput {
public:
    virtual ~ChatOutput() = default;
    // The array the next dictionaries go into; it belongs to the output.
    virtual plist_t Piece() = 0;
    // The array of the last Piece() is complete (it may be empty).
    virtual void PieceDone() = 0;
    // The dictionaries from here on come from one messages database...
    virtual void DatabaseBegins() {}
    // ... which failed part way: the output may drop what it gave.
    virtual void DatabaseFailed() {}
};

class Sms : public Kind {
public:
    explicit Sms(Contact *contact = nullptr) : contact_(contact) {}
    void SetContact(Contact *contact) { contact_ = contact; }
    // The whole list: Read without pieces, a failed database left out.
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

    // Every conversation, each one dictionary (the ZV_KEY_CHAT_ keys, no
    // messages list when it has none) in chat id order of each database in
    // manifest order, into `out`. A piece is done once it holds `pieceSize`
    // dictionaries and messages; a conversation cut there goes on in the
    // next piece, its earlier dictionary holding only its id, messages and
    // ZV_KEY_CHAT_CONTINUED = true. The messages are dictionaries (the
    // ZV_KEY_MESSAGE_ keys) in date order.
    void Read(const Mbdb *manifest, size_t pieceSize, ChatOutput &out);

private:
    // The name of a number or address from the address book, "" when none.
    const std::string &NameOf(const std::string &address);
    // The keys of newer databases (ZV_IB_MessageKeys.h) that apply to `row`;
    // `positions` holds the places of the conversation's earlier messages.
    void AddNewerKeys(plist_t message, const MessageRow &row, const std::unordered_map<std::string, uint64_t> &positions);

    const Mbdb *manifest_ = nullptr;
    Contact *contact_ = nullptr;                          // not owned
    std::unordered_map<std::string, std::string> names_;  // NameOf's answers
};

class AttachmentAsset : public ZvBase {
public:
    std::string queryPath, path, name;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since 1970, from the manifest record
    int32_t type = 1;
    int32_t chatId = 0;  // 0: not known
};

class SmsAttachment : public Kind {
public:
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    RecordList Build() const;

    std::vector<AttachmentAsset> items_;
    const Mbdb *manifest_ = nullptr;
};

// ---- notes, Safari, voice memos --------------------------------------------

class Note : public Kind {
public:
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    static bool ReadNotes(sqlite3 *db, plist_t result);
    static void ReadNoteStore(sqlite3 *db, plist_t result);  // NoteStore.sqlite
};

class History : public Kind {
public:
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    static void ReadHistoryPlist(plist_t tree, plist_t result);
    static void ReadHistoryDb(sqlite3 *db, plist_t result);  // History.db
    static bool ReadBookmarks(sqlite3 *db, const std::string &now, plist_t result);
};

class VoiceMemos : public ZvBase {
public:
    std::string date, duration, name, path, title;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since 1970, from the manifest record
};

class Recording : public Kind {
public:
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    static bool ReadRecordings(sqlite3 *db, std::vector<VoiceMemos> &memos);
    static void ReadCloudRecordings(sqlite3 *db, std::vector<VoiceMemos> &memos);  // CloudRecordings.db
    void LocateAudioFiles();
    RecordList Build() const;

    std::vector<VoiceMemos> items_;
    const Mbdb *manifest_ = nullptr;
};

// ---- calendar and reminders ------------------------------------------------

class CalendarItem : public ZvBase {
public:
    std::string title, location, description, url, startDate, endDate, area, allDay, status;
    int32_t type = 1;
};

// Calendar titles whose items are reminders rather than events.
extern const char *const ReminderCalendarNames[4];

class Calendar : public Kind {
public:
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    static bool ReadItems(sqlite3 *db, std::vector<CalendarItem> &items);
    // The Reminders stores of current devices, as reminder items.
    static void ReadReminderStore(sqlite3 *db, std::vector<CalendarItem> &items);
    RecordList Build(int32_t flag) const;

    std::vector<CalendarItem> items_;
    const Mbdb *manifest_ = nullptr;
};

// ---- photos and camera roll ------------------------------------------------

class GenericAsset : public ZvBase {
public:
    std::string fileName, queryPath, path;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since 1970, from the manifest record
    int32_t type = 0;
};

class Photo : public Kind {
public:
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    static void ReadAssets(sqlite3 *db, std::vector<GenericAsset> &assets);
    RecordList Build(int32_t flag) const;

    std::vector<GenericAsset> items_;
    const Mbdb *manifest_ = nullptr;
};

}  // namespace zvib

#endif
