// The program's own copies of the library's records: one Device per backup
// and one small item class per kind of data. Plain data, filled by the scan
// task and read by the screens, grids and exporters.
#ifndef RESTAVIO_ITEM_MODEL_H
#define RESTAVIO_ITEM_MODEL_H

#include "MessageExtras.h"
#include "PackedThumbnail.h"
#include "ZvBase.h"
#include "ZV_IB.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class wxWindow;

// The items of one kind, in the order of the library's RecordList. Every
// element is of the class its category's item maker makes (see Category.h);
// readers cast with static_cast. Owns its items.
using ItemList = std::vector<ZvBase *>;

// Deletes a list and every item in it (null is allowed).
void DeleteItemList(ItemList *list);

// The owner of a list that is nobody else's.
struct ItemListFree {
    void operator()(ItemList *list) const { DeleteItemList(list); }
};
using ItemListOwner = std::unique_ptr<ItemList, ItemListFree>;

// One backup. Created once when the backup list first fills; lives (with its
// lists) for the rest of the run.
class Device : public ZvBase {
public:
    Device();            // one slot per category of the table (KindTable.h)
    ~Device() override;  // deletes the item lists; not the grids, not the entry
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    wxString name;
    wxString backupDate;
    wxString serialNumber;
    wxString productVersion;  // the system version of the device, "17.4.1"; empty when unknown
    uint64_t sizeOnDisk = 0;  // bytes of the backup folder's files
    int32_t encrypted = 0;
    bool unlocked = false;              // an encrypted backup opened with its password
    BackupEntry *entry = nullptr;       // not owned: the library's list stays alive
    std::vector<ItemList *> kindItems;  // indexed by RecoveryKind; null until its event arrives
    std::vector<wxWindow *> kindGrids;  // indexed by RecoveryKind; windows belong to their parents
    // What kept the scan from reading everything (ReadProblem values, 0 when
    // complete): per RecoveryKind, and for the backup's own files.
    std::vector<int32_t> readProblems;
    int32_t backupReadProblem = ReadComplete;

    // True once the scan has handed over a category: the backup is not
    // scanned again.
    bool Scanned() const;
};

class CallHistory : public ZvBase {
public:
    wxString name;
    wxString address;
    wxString date;
    wxString type;  // "Incoming", "Outgoing", "Missed" or "Unknown"
    wxString duration;
    wxString service;  // "Phone", "FaceTime Audio", "FaceTime Video" or ""
};

// One labelled value of a contact (a phone number, an e-mail address...).
class ContactProperty : public ZvBase {
public:
    wxString label;
    wxString value;
    int64_t property = 0;  // the address book's property number (ContactValues.h); 0 when unknown
    std::vector<std::pair<std::string, wxString>> parts;  // a value kept in parts: key as stored, text

    // The text of one part ("Street", "City"...); "" when the value has none.
    wxString Part(const char *key) const;
    // The value on one line: an address as "street, city, region postal
    // code, country", a messaging account as "name (service)", a social
    // profile as its address (or its name), anything else as stored.
    wxString Line() const;
    // The same in lines: an address in its usual form, street, then "city,
    // region postal code", then country.
    wxString Lines() const;
};

class Contact : public ZvBase {
public:
    Contact() = default;
    ~Contact() override;
    Contact(const Contact &) = delete;
    Contact &operator=(const Contact &) = delete;

    wxString name;
    wxString organization;
    wxString department;
    wxString note;
    wxString birthday;
    wxString jobTitle;
    wxString nickName;
    wxString creationDate;
    std::vector<ContactProperty *> properties;  // owned
};

// One message of a conversation. A large backup holds a million of them, so
// its texts live as UTF-8 in one block of its own, and a chat keeps its
// messages by value: read them through the accessors and turn them into
// window text only where they are shown.
class Message {
public:
    // What a message is built from; the views need only live during the call.
    struct Texts {
        std::string_view country;
        std::string_view service;
        std::string_view text;
        std::string_view date;
        std::string_view sender;                    // the sender's address; "" for the owner's own messages
        std::string_view senderName;                // the sender's name from the address book, "" when unknown
        std::vector<std::string_view> attachments;  // file names; empty ones are left out
    };

    Message() = default;
    Message(const Texts &texts, uint64_t type);
    Message(const Message &other);
    Message &operator=(const Message &other);
    Message(Message &&other) noexcept { *this = std::move(other); }
    Message &operator=(Message &&other) noexcept;  // leaves `other` empty

    std::string_view country() const { return Part(kCountry); }
    std::string_view service() const { return Part(kService); }
    std::string_view text() const { return Part(kText); }
    std::string_view date() const { return Part(kDate); }
    std::string_view sender() const { return Part(kSender); }
    std::string_view senderName() const { return Part(kSenderName); }
    // The attached files' names, as the attachments list names them.
    std::vector<std::string_view> attachments() const;
    bool hasAttachments() const { return !Part(kAttachments).empty(); }
    // Reactions, edits, events and the like; null for a plain message.
    const MessageExtras *extras() const { return extras_.get(); }
    void SetExtras(std::unique_ptr<MessageExtras> extras) { extras_ = std::move(extras); }
    // A group event stands among the messages but is none.
    bool IsEvent() const { return extras_ && !extras_->event.action.empty(); }

    uint64_t type = 0;  // nonzero: sent by the device's owner; 0: received

private:
    enum { kCountry, kService, kText, kDate, kSender, kSenderName, kAttachments, kParts };
    std::string_view Part(int part) const
    {
        const uint32_t begin = part == 0 ? 0 : ends_[part - 1];
        return std::string_view(bytes_.get() + begin, ends_[part] - begin);
    }

    // The texts one after another; the attachments each end with a NUL.
    std::unique_ptr<char[]> bytes_;
    uint32_t ends_[kParts] = {};
    std::unique_ptr<MessageExtras> extras_;
};

// One conversation.
class Sms : public ZvBase {
public:
    wxString phone;
    wxString another;
    wxString members;               // a group's members' names (or addresses), "" for none
    bool group = false;             // more than one other person takes part
    std::vector<Message> messages;  // in the order read, group events among them
};

class Note : public ZvBase {
public:
    wxString createDate;
    wxString title;
    wxString body;         // stored HTML
    bool locked = false;   // password-protected: the body stays empty
    bool deleted = false;  // in the notes' trash ("Recently Deleted")
};

class SafariHistory : public ZvBase {
public:
    wxString title;
    wxString type;
    wxString url;
    wxString lastVisited;  // history items only; "" for bookmarks
    wxString visits;       // the visit count as a number's text; "" for bookmarks
};

// Calendar events and reminders.
class Calendar : public ZvBase {
public:
    wxString title;
    wxString location;
    wxString description;
    wxString url;
    wxString startDate;
    wxString endDate;
    wxString area;
    wxString allDay;
    wxString status;
};

class VoiceMemos : public ZvBase {
public:
    wxString name;
    wxString duration;
    wxString date;
    wxString path;           // the stored file's path as shown (broken bytes repaired)
    std::string storedPath;  // the same as the file system has it: opened by these bytes
    wxString sizeText;
    wxString title;        // the name the memo was given, "" when none
    int64_t modified = 0;  // seconds since 1970 from the manifest; 0: unknown
};

// Message attachments, camera roll and other photos.
class Photo : public ZvBase {
public:
    Photo() = default;
    Photo(const Photo &) = delete;
    Photo &operator=(const Photo &) = delete;

    wxString fileName;
    wxString path;           // the stored file's path as shown (broken bytes repaired)
    std::string storedPath;  // the same as the file system has it: opened by these bytes
    wxString sizeText;
    int64_t modified = 0;  // seconds since 1970 from the manifest; 0: unknown
    bool missing = false;  // listed by the device, not held by the backup
    // Waiting until the batch of the thumbnail task that covers this photo
    // has been delivered on the window thread; then the photo scaled into a
    // 100 x 100 box and compressed, the video icon, or a failure (drawn as
    // the theme's placeholder picture).
    PackedThumbnail thumbnail;
};

#endif
