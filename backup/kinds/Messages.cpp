// Conversations with their messages, and the attachments found in the backup.
#include "CachedItems.h"
#include "../../utility/ZVTool.h"
#include "../Locator.h"
#include "KindRows.h"
#include "KindText.h"
#include "Kinds.h"
#include "StoredDatabase.h"
#include "ZV_IB_Keys.h"
#include "../modern/DeviceDatabase.h"
#include "../modern/MessageDatabase.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>

namespace zvib {

namespace {

// The handle's address without dashes and blanks: "+1 555-0100" is "+15550100".
std::string PhoneText(const char *handle)
{
    std::string phone;
    if (!handle)
        return phone;
    // The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
    // Other punctuation stays: "(555) 010-0100" becomes "(555)0100100".
    for (const char *p = handle; *p; ++p) {
        const char c = *p;
        if (c == '-' || c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        phone += c;
    }
    return phone;
}

// Lets the choice between no name and NameOf() stay a reference on both sides; a "" literal there
// would make a new string each time.
const std::string kNoText;

void SetTrue(plist_t dict, const char *key)
{
    plist_dict_set_item(dict, key, plist_new_bool(1));
}

// An empty value leaves no key at all, so a reader of the record has to expect it to be missing.
void SetTextIfAny(plist_t dict, const char *key, const std::string &value)
{
    if (!value.empty())
        SetText(dict, key, value);
}

// The texts keep their order, and empty ones keep their place. The caller owns the array until it
// is put into a dictionary.
plist_t TextArray(const std::vector<std::string> &texts)
{
    plist_t array = plist_new_array();
    for (const std::string &text : texts)
        plist_array_append_item(array, NewText(text.c_str(), text.size()));
    return array;
}

}  // namespace

// The device paths of the older MMS parts among `rows`: the file below the
// parts folder whose name is the part's stem with any extension ("12-1.jpg"
// for "12-1", not its "12-1-preview-left.jpg"). A part that keeps no name
// of its own takes its file's, or the stem when the backup lacks the file.
static void FindMmsParts(const Mbdb *manifest, std::vector<AttachmentRow> &rows)
{
    // Points into `rows`, so the vector must not grow or be reordered while this map is in use. A
    // stem that occurs twice stays with its first row.
    std::unordered_map<std::string, AttachmentRow *> wanted;
    for (AttachmentRow &row : rows) {
        if (!row.partStem.empty())
            wanted.emplace(row.partStem, &row);
    }
    if (wanted.empty())
        return;
    if (manifest) {
        const std::string_view folder = kMmsPartsFolder;
        manifest->ForEachPath([&](size_t, std::string_view, std::string_view path) {
            if (path.substr(0, folder.size()) != folder)
                return;
            // Without a slash rfind() gives npos, and npos + 1 is 0, so the whole path is the
            // base. The stem ends at the first dot: "12-1.jpg" gives "12-1", while
            // "12-1-preview-left.jpg" gives "12-1-preview-left" and finds nothing. If several
            // files share a stem, the last one visited sets the path.
            const std::string_view base = path.substr(path.rfind('/') + 1);
            auto it = wanted.find(std::string(base.substr(0, base.find('.'))));
            if (it != wanted.end())
                it->second->devicePath.assign(path.data(), path.size());
        });
    }
    for (auto &entry : wanted) {
        AttachmentRow &row = *entry.second;
        if (row.name.empty())
            row.name = row.devicePath.empty() ? row.partStem : row.devicePath.substr(row.devicePath.rfind('/') + 1);
    }
}

// The attachment names of every messages database in manifest order, each
// database's rows with the names they are listed under. Conversations and
// the attachment list both read them this way, so their names agree.
static std::vector<AttachmentRow> NamedAttachments(sqlite3 *db, const Mbdb *manifest, UniqueNames &names)
{
    // FindMmsParts() has to run before the names are claimed, because it may supply the very name
    // a row claims. Rows are claimed in reading order, so another order would give out other
    // names.
    std::vector<AttachmentRow> rows = ReadAttachmentRows(db);
    FindMmsParts(manifest, rows);
    for (AttachmentRow &row : rows)
        row.name = names.Claim(row.name);
    return rows;
}

// ---- Sms -------------------------------------------------------------------

const std::string &Sms::NameOf(const std::string &address)
{
    // An address without a contact is remembered too, with an empty name, so the address book is
    // asked once per spelling of an address.
    auto it = names_.find(address);
    if (it != names_.end())
        return it->second;
    std::string name;
    if (contact_) {
        // An "@" decides which search is used. Mail addresses are looked up as they stand, numbers
        // only after PhoneText() has removed dashes and blanks.
        const bool email = address.find('@') != std::string::npos;
        if (auto found = email ? contact_->FindNameByEmail(address, manifest_)
                               : contact_->FindNameByNumber(PhoneText(address.c_str()).c_str(), manifest_))
            name = *found;
    }
    return names_.emplace(address, std::move(name)).first->second;
}

// Adds the keys that only some messages have; nearly all are left out when there is nothing to
// tell. `positions` holds the earlier messages of the same conversation, as Read() enters a
// message only after this call.
void Sms::AddNewerKeys(plist_t message, const MessageRow &row, const std::unordered_map<std::string, uint64_t> &positions)
{
    if (!row.reactions.empty()) {
        plist_t reactions = plist_new_array();
        for (const ReactionRow &r : row.reactions) {
            plist_t reaction = plist_new_dict();
            SetText(reaction, ZV_KEY_REACTION_SENDER, r.sender);
            SetText(reaction, ZV_KEY_REACTION_SENDER_NAME, r.sender.empty() ? kNoText : NameOf(r.sender));
            SetText(reaction, ZV_KEY_REACTION_KIND, r.kind);
            if (r.kind == ZV_REACTION_EMOJI)
                SetText(reaction, ZV_KEY_REACTION_EMOJI, r.emoji);
            // Part 0 is not written, so a reaction without this key is not tied to a later part.
            if (r.part > 0)
                SetUInt(reaction, ZV_KEY_REACTION_PART, static_cast<uint64_t>(r.part));
            SetText(reaction, ZV_KEY_REACTION_DATE, AppleDate(r.appleSeconds).text);
            plist_array_append_item(reactions, reaction);
        }
        plist_dict_set_item(message, ZV_KEY_MESSAGE_REACTIONS, reactions);
    }
    if (row.editedSeconds != 0) {
        SetText(message, ZV_KEY_MESSAGE_EDITED, AppleDate(row.editedSeconds).text);
        if (!row.edits.empty())
            plist_dict_set_item(message, ZV_KEY_MESSAGE_EDITS, TextArray(row.edits));
    }
    // A message taken back as a whole gets only the flag; the count is for messages that lost some
    // of their parts.
    if (row.unsent)
        SetTrue(message, ZV_KEY_MESSAGE_UNSENT);
    else if (row.unsentParts > 0)
        SetUInt(message, ZV_KEY_MESSAGE_UNSENT_PARTS, row.unsentParts);
    // Place 0 is a real message, so an answer whose original is not among the earlier messages
    // gets no key rather than a 0.
    if (!row.replyTo.empty()) {
        auto answered = positions.find(row.replyTo);
        if (answered != positions.end())
            SetUInt(message, ZV_KEY_MESSAGE_REPLY_TO, answered->second);
    }
    if (!row.event.action.empty()) {
        plist_t event = plist_new_dict();
        SetText(event, ZV_KEY_EVENT_ACTION, row.event.action);
        SetText(event, ZV_KEY_EVENT_ACTOR, row.event.actor);
        // The actor and target keys are written even when empty, unlike the title, so every event
        // has the same basic shape.
        SetText(event, ZV_KEY_EVENT_ACTOR_NAME, row.event.actor.empty() ? kNoText : NameOf(row.event.actor));
        SetText(event, ZV_KEY_EVENT_TARGET, row.event.target);
        SetText(event, ZV_KEY_EVENT_TARGET_NAME, row.event.target.empty() ? kNoText : NameOf(row.event.target));
        SetTextIfAny(event, ZV_KEY_EVENT_TITLE, row.event.title);
        plist_dict_set_item(message, ZV_KEY_MESSAGE_EVENT, event);
    }
    if (!row.app.empty()) {
        SetText(message, ZV_KEY_MESSAGE_APP, row.app);
        SetTextIfAny(message, ZV_KEY_MESSAGE_URL, row.url);
        SetTextIfAny(message, ZV_KEY_MESSAGE_TITLE, row.title);
        SetTextIfAny(message, ZV_KEY_MESSAGE_SUMMARY, row.summary);
        SetTextIfAny(message, ZV_KEY_MESSAGE_AMOUNT, row.amount);
    }
    if (row.audio)
        SetTrue(message, ZV_KEY_MESSAGE_AUDIO);
    SetTextIfAny(message, ZV_KEY_MESSAGE_EFFECT, row.effect);
}

namespace {

// The whole list in one array; a database that failed part way is taken
// out again, so that it shows none of its conversations.
class WholeList : public ChatOutput {
public:
    plist_t Piece() override { return list_.get(); }
    void PieceDone() override {}
    void DatabaseBegins() override { databaseStart_ = plist_array_get_size(list_.get()); }
    void DatabaseFailed() override
    {
        // Removes from the end, so the remaining indexes stay valid and earlier databases are
        // untouched. With 5 records at the start and 8 now, indexes 7, 6 and 5 go, and 0 to 4
        // stay.
        for (uint32_t n = plist_array_get_size(list_.get()); n > databaseStart_; --n)
            plist_array_remove_item(list_.get(), n - 1);
    }
    RecordList Release() { return list_.release(); }

private:
    PlistTree list_{plist_new_array()};
    uint32_t databaseStart_ = 0;
};

}  // namespace

// With SIZE_MAX as the piece size no conversation is ever cut, so each one is a single record with
// all its messages.
RecordList Sms::Extract(const Mbdb *manifest, int32_t)
{
    WholeList list;
    Read(manifest, SIZE_MAX, list);
    return list.Release();
}

// Streams each database into `out`. ReadConversations() hands over one message at a time; the
// messages gather in `messages` until the conversation ends or the piece is full, and then go out
// in a record. Messages and records both count towards `pieceSize`.
void Sms::Read(const Mbdb *manifest, size_t pieceSize, ChatOutput &out)
{
    // NameOf() searches the contacts with this manifest, so it is set before any name is asked
    // for.
    manifest_ = manifest;
    // Shared by all databases, as in SmsAttachment::Extract(). One set per database could give the
    // same attachment different names in the two lists.
    UniqueNames attachmentNames;
    for (const StoredFile &file : DatabaseFiles(manifest, SmsDb)) {
        DeviceDatabase db = OpenStoredDatabase(*manifest, file);
        const std::vector<AttachmentRow> attachments = NamedAttachments(db.get(), manifest, attachmentNames);
        // The values point to the names inside `attachments`, which therefore must stay unchanged
        // while messages are read. Rows with message id 0 belong to no message, but have claimed
        // their names all the same.
        std::multimap<int64_t, const std::string *> attachmentsOf;  // equal keys in reading order
        for (const AttachmentRow &row : attachments) {
            if (row.messageId)
                attachmentsOf.emplace(row.messageId, &row.name);
        }
        // Must come before the first record of this database: WholeList notes here how far to go
        // back after a failure.
        out.DatabaseBegins();
        // The messages come conversation by conversation, so each is
        // listed as soon as the next one starts; the conversations between
        // two with messages have none. A piece is done when it is full.
        std::vector<ChatRow> chatRows;                        // all known before the first message
        size_t nextChat = 0;                                  // the first of chatRows not yet listed
        ChatRow chat;                                         // the conversation being read...
        bool reading = false;                                 // ... when this is set
        std::string phone;                                    // its number, from its first message with one
        std::unordered_map<std::string, uint64_t> positions;  // its messages' places, by guid
        uint64_t position = 0;                                // the next message's place
        PlistTree messages;                                   // its messages since it was last cut
        size_t inPiece = 0;
        auto add = [&](plist_t dict) {
            plist_array_append_item(out.Piece(), dict);
            ++inPiece;
        };
        // Ends a full piece, first writing out the messages of an unfinished conversation under
        // its id alone. Number, name and members follow in the record made by `list`. With a piece
        // size of 3 and 5 messages, the first piece holds a continued record with 3 messages, the
        // next one the closing record with the other 2.
        auto cutWhenFull = [&] {
            if (inPiece < pieceSize)
                return;
            if (messages) {
                plist_t dict = plist_new_dict();
                // A signed id is widened with its sign before it turns unsigned, so -1 is written
                // as 18446744073709551615.
                SetUInt(dict, ZV_KEY_CHAT_ID, static_cast<uint64_t>(static_cast<int64_t>(chat.id)));
                plist_dict_set_item(dict, ZV_KEY_CHAT_MESSAGES, messages.release());
                plist_dict_set_item(dict, ZV_KEY_CHAT_CONTINUED, plist_new_bool(1));
                add(dict);
            }
            out.PieceDone();
            inPiece = 0;
        };
        // Writes the closing record of a conversation and takes whatever messages were not yet cut
        // off. For one without messages `messages` must be null by then, or it would receive those
        // of another conversation.
        auto list = [&](const ChatRow &row, const std::string &firstPhone) {
            plist_t dict = plist_new_dict();
            std::string number = firstPhone.empty() ? PhoneText(row.firstMember.c_str()) : firstPhone;
            // A group's own name comes first; a person's from the address book.
            std::string another = row.displayName;
            if (another.empty() && !number.empty())
                another = NameOf(number);
            SetUInt(dict, ZV_KEY_CHAT_ID, static_cast<uint64_t>(static_cast<int64_t>(row.id)));
            SetText(dict, ZV_KEY_CHAT_PHONE, number);
            SetText(dict, ZV_KEY_CHAT_ANOTHER, another);
            if (messages)
                plist_dict_set_item(dict, ZV_KEY_CHAT_MESSAGES, messages.release());
            SetText(dict, ZV_KEY_CHAT_GROUP, row.group ? "YES" : "NO");
            // The two arrays run in step: the name at an index belongs to the member at that
            // index, and is empty when no contact was found.
            if (row.group && !row.members.empty()) {
                std::vector<std::string> names;
                for (const std::string &member : row.members)
                    names.push_back(NameOf(member));
                plist_dict_set_item(dict, ZV_KEY_CHAT_MEMBERS, TextArray(row.members));
                plist_dict_set_item(dict, ZV_KEY_CHAT_MEMBER_NAMES, TextArray(names));
            }
            add(dict);
            cutWhenFull();
        };
        const bool ok = ReadConversations(db.get(), chatRows, [&](const MessageRow &row) {
            // Relies on ascending ids in both streams. With conversations 1, 2 and 5 and messages
            // for 1 and then 5, record 1 is closed, 2 is listed empty and 5 is opened. A message
            // for 3 would list 2 and be dropped, leaving 5 for its own messages.
            if (!reading || chat.id != row.chatId) {
                if (reading)
                    list(chat, phone);
                reading = false;
                for (; nextChat < chatRows.size() && chatRows[nextChat].id < row.chatId; ++nextChat)
                    list(chatRows[nextChat], std::string());
                // A message of no listed conversation (or out of order) is left out.
                if (nextChat == chatRows.size() || chatRows[nextChat].id != row.chatId)
                    return;
                // Stepping past the row here keeps the final loop from listing this conversation a
                // second time.
                chat = chatRows[nextChat++];
                reading = true;
                phone.clear();
                positions.clear();
                position = 0;
            }
            // The first message with an address fixes the number.
            if (phone.empty())
                phone = PhoneText(row.handle.c_str());
            // Made only when a message arrives, so a conversation cut right after its last message
            // closes without a messages key.
            if (!messages)
                messages.reset(plist_new_array());
            plist_t message = plist_new_dict();
            plist_array_append_item(messages.get(), message);
            SetText(message, ZV_KEY_MESSAGE_COUNTRY, row.country);
            SetText(message, ZV_KEY_MESSAGE_SERVICE, row.service);
            SetText(message, ZV_KEY_MESSAGE_TEXT, row.text);
            SetText(message, ZV_KEY_MESSAGE_DATE, AppleDate(row.appleSeconds).text);
            SetUInt(message, ZV_KEY_MESSAGE_TYPE, static_cast<uint64_t>(static_cast<int64_t>(row.isFromMe)));
            SetText(message, ZV_KEY_MESSAGE_SENDER, row.sender);
            SetText(message, ZV_KEY_MESSAGE_SENDER_NAME, row.sender.empty() ? kNoText : NameOf(row.sender));
            // Set even when empty, so each message has the attachments key.
            plist_t names = plist_new_array();
            if (!attachmentsOf.empty()) {
                const auto range = attachmentsOf.equal_range(row.messageId);
                for (auto a = range.first; a != range.second; ++a)
                    plist_array_append_item(names, NewText(a->second->c_str(), a->second->size()));
            }
            plist_dict_set_item(message, ZV_KEY_MESSAGE_ATTACHMENTS, names);
            // Comes before the message's own guid is entered, so a message cannot be found as the
            // answer to itself.
            AddNewerKeys(message, row, positions);
            if (!row.guid.empty())
                positions.emplace(row.guid, position);
            // Counts messages without a guid too, and goes on across cuts: a place is counted from
            // the start of the conversation, not of the piece.
            ++position;
            ++inPiece;
            // Only once the message is complete, since a cut gives the array holding it away.
            cutWhenFull();
        });
        db = DeviceDatabase();
        // What was read before a failure is kept; the conversations not
        // reached are not listed.
        if (reading)
            list(chat, phone);
        // After a full read, the rows left over are conversations with ids above the last
        // message's, which have no messages.
        if (ok) {
            for (; nextChat < chatRows.size(); ++nextChat)
                list(chatRows[nextChat], std::string());
        }
        if (inPiece > 0)
            out.PieceDone();
        // Comes last, after the open conversation was listed, so that WholeList takes that record
        // out as well.
        if (!ok)
            out.DatabaseFailed();
    }
}

// ---- SmsAttachment ---------------------------------------------------------

RecordList SmsAttachment::Build() const
{
    // An attachment whose file was not located has no path and yields null instead of a record.
    return BuildRecordList(items_, [](const AttachmentAsset &asset, size_t) -> PlistTree {
        if (asset.path.empty())
            return nullptr;
        PlistTree owner(plist_new_dict());
        plist_t dict = owner.get();
        SetText(dict, ZV_KEY_ATTACHMENT_FILE_NAME, asset.name);
        SetPath(dict, asset.path);
        SetUInt(dict, ZV_KEY_FILE_SIZE, asset.size);
        if (asset.modified > 0)
            SetUInt(dict, ZV_KEY_FILE_MODIFIED, static_cast<uint64_t>(asset.modified));
        SetUInt(dict, ZV_KEY_ATTACHMENT_TYPE, static_cast<uint64_t>(static_cast<int64_t>(asset.type)));
        SetText(dict, ZV_KEY_ATTACHMENT_QUERY_PATH, asset.queryPath);
        if (asset.chatId)
            SetUInt(dict, ZV_KEY_ATTACHMENT_CHAT_ID, static_cast<uint64_t>(static_cast<int64_t>(asset.chatId)));
        return owner;
    });
}

RecordList SmsAttachment::Extract(const Mbdb *manifest, int32_t)
{
    // Items from an earlier call are used again without reading the databases, whatever manifest
    // is passed. An empty result is not remembered and leads to a new read.
    if (!items_.empty())
        return Build();
    manifest_ = manifest;
    UniqueNames names;
    ReadEachDatabase(manifest, SmsDb, [&](sqlite3 *db) {
        for (AttachmentRow &row : NamedAttachments(db, manifest, names)) {
            AttachmentAsset asset;
            asset.queryPath = std::move(row.devicePath);
            asset.name = std::move(row.name);
            // "image/jpeg" gives 0; "video/mp4" and a missing type give 1.
            asset.type = row.mimeType.find("image") != std::string::npos ? 0 : 1;
            asset.chatId = row.chatId;
            items_.push_back(std::move(asset));
        }
    });
    // Runs once, after all databases have added their items, so one call covers the whole list.
    if (manifest)
        LocateAssets(*manifest, items_);
    return Build();
}

}  // namespace zvib
