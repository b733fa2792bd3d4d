// The conversations, messages and attachments of a messages database, in
// both shapes the backups this library reads hold: the chat/handle tables
// (iOS 6 on) and the older msg_group/group_member tables (iOS 5).
#ifndef ZV_MODERN_MESSAGEDATABASE_H
#define ZV_MODERN_MESSAGEDATABASE_H

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zvib {

struct ChatRow {
    int32_t id = 0;
    std::string displayName;           // the name given to a group, "" when none
    std::string firstMember;           // the first member's address, "" when unknown
    bool group = false;                // more than one other person takes part
    std::vector<std::string> members;  // the members' addresses, in handle order
};

// One person's reaction to a message (or to one part of it).
struct ReactionRow {
    std::string sender;  // "" for the owner
    std::string kind;    // "love", "like", ..., "emoji", "sticker"
    std::string emoji;   // for kind "emoji"
    int32_t part = 0;
    int64_t appleSeconds = 0;
};

// A group's event ("added", "renamed", ...), standing among its messages.
struct GroupEventRow {
    std::string action;  // "" when the row is a message
    std::string actor;   // "" for the owner
    std::string target;  // the address the event is about, "" when none
    std::string title;   // the conversation's new name
};

struct MessageRow {
    int64_t messageId = 0;
    int32_t chatId = 0;
    std::string country;
    std::string service;
    std::string handle;        // the other side's address as stored, "" when none
    std::string sender;        // the sender's address; "" for the owner's own messages
    std::string text;          // "" when no column gave text
    int64_t appleSeconds = 0;  // seconds since 2001
    int32_t isFromMe = 0;

    // Beside the text, where the database has the columns (iOS 10 on);
    // empty, false or 0 where they do not apply.
    std::string guid;
    std::vector<ReactionRow> reactions;  // in date order
    int64_t editedSeconds = 0;           // the last edit, 0 when never edited
    std::vector<std::string> edits;      // earlier texts, oldest first
    bool unsent = false;                 // every part taken back
    uint32_t unsentParts = 0;            // parts taken back while others stay
    std::string replyTo;                 // the guid of the message it answers
    GroupEventRow event;
    std::string app, url, title, summary, amount;  // an app balloon's (MessageExtras' Balloon)
    bool audio = false;
    std::string effect;
};

struct Conversations {
    bool ok = false;                   // the database has one of the two shapes
    std::vector<ChatRow> chats;        // by id
    std::vector<MessageRow> messages;  // in date order, equal dates by row id
};

// Every conversation and message. Messages belong to conversations through
// the chat-message join table where the database fills it, so the owner's
// messages in a group stay and a member's group messages do not show again
// in that member's own conversation; otherwise through the sender's handle.
Conversations ReadConversations(sqlite3 *db);

// The same without holding the messages: `chats` gets every conversation
// first, then `message` is called for each message conversation by
// conversation (ascending chat id; date order, equal dates by row id,
// within one), with a row that is reused for the next one. False (and
// `chats` empty) when it has neither shape or a statement fails; the
// messages handed over before a failure are sound, and a failure part way
// is noted as ReadDamaged.
bool ReadConversations(sqlite3 *db, std::vector<ChatRow> &chats, const std::function<void(const MessageRow &)> &message);

// The messages of ReadConversations alone.
std::vector<MessageRow> ReadMessageRows(sqlite3 *db);

struct AttachmentRow {
    int64_t messageId = 0;   // 0 when no message names it
    int32_t chatId = 0;      // 0 when the join tables do not say
    std::string devicePath;  // the stored file's path below the device's home
    std::string mimeType;
    std::string name;  // the name it was sent under; "" for a part not yet found
    // A picture or other part of an older MMS: "<message>-<part>", the name
    // of its file (without extension) somewhere below kMmsPartsFolder. The
    // database does not say which sub-folder, so devicePath stays "" until
    // the manifest is asked (FindMmsParts).
    std::string partStem;
};

// Where older devices keep the parts of multimedia messages.
extern const char kMmsPartsFolder[];  // "Library/SMS/Parts/"

// Every attachment with a usable file name: the attachment table's rows by
// row id, or in the older shape the iMessage attachments and the MMS parts
// that are not text, by message and then as stored.
std::vector<AttachmentRow> ReadAttachmentRows(sqlite3 *db);

// Hands out file names so that none is given twice: a name met again gets
// " (2)", " (3)", ... before its extension.
class UniqueNames {
public:
    std::string Claim(const std::string &name);

private:
    std::set<std::string> used_;
};

}  // namespace zvib

#endif
