// WhatsApp chats. The store is Core Data: chats, messages, group members,
// media items and push names in tables of their own, joined here by their
// Z_PK numbers. Columns differ between app versions, so each statement
// names only the columns the table has; table and column names are fixed
// texts of this file, and nothing read from the store goes into SQL.
#include "WhatsApp.h"

#include "CachedItems.h"
#include "KindText.h"
#include "StoredColumns.h"
#include "../modern/AppleTime.h"
#include "../modern/DeviceDatabase.h"
#include "../modern/ModernDatabases.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace zvib {

namespace {

// Builds an array of chat dictionaries with their messages, and ties media messages to files in
// the backup. Extract runs ReadStore on each matching store, then LocateMedia once over all chats,
// and keeps the result in read_. ReadStore loads chats, push names, group members and media items
// into maps first, then walks the messages once and resolves their references there. Extract must
// set manifest_ before either step, since name lookups and file lookups use it. The set fileNames_
// spans all stores of one read, so attachment names stay unique across them.
struct Session {
    std::string jid, name;
    bool group = false;
};

// A row of the group member table. An empty contactName makes memberName look for a name elsewhere
// by the JID.
struct Member {
    std::string jid, contactName;
};

struct Media {
    std::string localPath, title;
    double latitude = 0, longitude = 0;
    // Kept apart from the numbers because SQLite reads NULL as 0.0, which is also a valid
    // coordinate.
    bool hasCoordinates = false;
    uint64_t fileSize = 0;
    int64_t duration = 0;
};

// Status updates are other people's stories, not a chat with the owner.
constexpr int64_t kStatusSession = 3;
// Session types and message types come from different columns, so the value 3 means a status
// session in one and a voice message in the other.
constexpr int64_t kGroupSession = 1;
constexpr int64_t kVoiceMessage = 3;
constexpr int64_t kLocationMessage = 5;
constexpr int64_t kGroupEventMessage = 6;

// A path ending in a slash gives an empty name, which UniqueFileName replaces with one made from
// the media number.
std::string LastComponent(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name not given to another file yet: a repeated one gets the media
// item's number in front.
std::string UniqueFileName(const std::string &name, int64_t mediaId, std::set<std::string> &taken)
{
    // The insert both tests and reserves a name. For media item 42, a.jpg stays a.jpg if free,
    // else it becomes 42-a.jpg, and if that is taken too, _42-a.jpg, with one more underscore for
    // each further clash.
    std::string unique = name.empty() ? "media-" + std::to_string(mediaId) : name;
    if (!taken.insert(unique).second) {
        unique = std::to_string(mediaId) + "-" + unique;
        while (!taken.insert(unique).second)
            unique = "_" + unique;
    }
    return unique;
}

}  // namespace

// Numbers without a word of their own, such as 9 or an unknown type, give "other", so a message is
// kept even when its type is not recognised.
const char *WhatsAppKindWord(int64_t messageType)
{
    switch (messageType) {
    case 0: return "text";
    case 1: return "image";
    case 2: return "video";
    case 3: return "voice";
    case 4: return "contact";
    case 5: return "location";
    case 6: return "event";
    case 7: return "link";
    case 8: return "document";
    case 10: return "system";
    case 15: return "sticker";
    default: return "other";
    }
}

// Turns a path of the store into the form the manifest uses. Both "/Media/a.jpg" and "Media/a.jpg"
// give "Message/Media/a.jpg", while a path that already starts with "Message/" gets no second
// prefix. An empty path, or one of slashes alone, gives "", which ReadStore takes as no file.
std::string WhatsAppMediaPath(const std::string &localPath)
{
    size_t start = 0;
    while (start < localPath.size() && localPath[start] == '/')
        ++start;
    const std::string path = localPath.substr(start);
    if (path.empty())
        return path;
    return path.rfind("Message/", 0) == 0 ? path : "Message/" + path;
}

// Looks the number in a JID up in the address book, and gives "" when there is no book, no
// manifest or no match.
std::string WhatsAppChats::BookName(const std::string &jid)
{
    if (!contact_ || !manifest_)
        return std::string();
    // Without an "@" the whole text is taken. Only digits pass: 12345 is looked up as +12345,
    // while a user part with a hyphen or a letter is no phone number and gets no name.
    const std::string user = jid.substr(0, jid.find('@'));
    if (user.empty() || !std::all_of(user.begin(), user.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::string();
    // JIDs hold the number in international form without its "+".
    if (auto found = contact_->FindNameByNumber(("+" + user).c_str(), manifest_))
        return *found;
    return std::string();
}

// Reads one store in dependency order: the maps must be filled before the chats and messages that
// look things up in them. The chats are appended to the caller's array only at the end, including
// those without messages.
void WhatsAppChats::ReadStore(sqlite3 *db, plist_t chats)
{
    const StoredColumns sessionColumns(db, "ZWACHATSESSION");
    const StoredColumns messageColumns(db, "ZWAMESSAGE");
    // These two columns are named outright in the statements below, and nothing can be tied
    // together without them. The optional ones get a literal instead.
    if (!sessionColumns.Has("Z_PK") || !messageColumns.Has("ZCHATSESSION"))
        return;

    std::map<int64_t, Session> sessions;
    if (SqliteStatement st = Prepare(db,
                                     "select Z_PK, " + sessionColumns.Or("ZCONTACTJID") + ", " +
                                         sessionColumns.Or("ZPARTNERNAME") + ", " +
                                         sessionColumns.Or("ZSESSIONTYPE", "0") + " from ZWACHATSESSION order by Z_PK")) {
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const int64_t type = sqlite3_column_int64(st.get(), 3);
            if (type == kStatusSession)
                continue;
            Session &s = sessions[sqlite3_column_int64(st.get(), 0)];
            s.jid = ColumnText(st.get(), 1);
            s.name = ColumnText(st.get(), 2);
            // When the session type column is missing, the type reads 0, and the group suffix in
            // the JID still tells a group.
            s.group = type == kGroupSession || s.jid.find("@g.us") != std::string::npos;
        }
    }

    // Push names are keyed by JID, and emplace keeps the first one, so a repeated JID takes the
    // name from the row with the lowest Z_PK.
    std::unordered_map<std::string, std::string> pushNames;
    const StoredColumns pushColumns(db, "ZWAPROFILEPUSHNAME");
    if (pushColumns.Has("ZJID") && pushColumns.Has("ZPUSHNAME"))
        if (SqliteStatement st = Prepare(db, "select ZJID, ZPUSHNAME from ZWAPROFILEPUSHNAME order by Z_PK"))
            while (sqlite3_step(st.get()) == SQLITE_ROW)
                pushNames.emplace(ColumnText(st.get(), 0), ColumnText(st.get(), 1));
    auto pushName = [&](const std::string &jid) {
        auto found = pushNames.find(jid);
        return found == pushNames.end() ? std::string() : found->second;
    };

    std::map<int64_t, Member> members;
    std::map<int64_t, std::vector<int64_t>> membersOfChat;
    const StoredColumns memberColumns(db, "ZWAGROUPMEMBER");
    if (memberColumns.Has("Z_PK") && memberColumns.Has("ZMEMBERJID"))
        if (SqliteStatement st = Prepare(db,
                                         "select Z_PK, " + memberColumns.Or("ZCHATSESSION") + ", ZMEMBERJID, " +
                                             memberColumns.Or("ZCONTACTNAME") + " from ZWAGROUPMEMBER order by Z_PK")) {
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                const int64_t id = sqlite3_column_int64(st.get(), 0);
                members[id] = {ColumnText(st.get(), 2), ColumnText(st.get(), 3)};
                // A member without a chat number stays in the members map, so a message can still
                // name it as its sender, but it appears in no chat's member list.
                if (!ColumnIsNull(st.get(), 1))
                    membersOfChat[sqlite3_column_int64(st.get(), 1)].push_back(id);
            }
        }
    // The store's own contact name wins, then the push name, and the address book is asked last.
    auto memberName = [&](const Member &m) {
        if (!m.contactName.empty())
            return m.contactName;
        std::string name = pushName(m.jid);
        return name.empty() ? BookName(m.jid) : name;
    };

    // Messages name their media item; older stores only have the media
    // item name its message.
    std::map<int64_t, Media> media;
    std::map<int64_t, int64_t> mediaOfMessage;
    const StoredColumns mediaColumns(db, "ZWAMEDIAITEM");
    if (mediaColumns.Has("Z_PK"))
        if (SqliteStatement st = Prepare(db,
                                         "select Z_PK, " + mediaColumns.Or("ZMEDIALOCALPATH") + ", " +
                                             mediaColumns.Or("ZTITLE") + ", " + mediaColumns.Or("ZLATITUDE") + ", " +
                                             mediaColumns.Or("ZLONGITUDE") + ", " + mediaColumns.Or("ZFILESIZE") +
                                             ", " + mediaColumns.Or("ZMOVIEDURATION") + ", " +
                                             mediaColumns.Or("ZMESSAGE") + " from ZWAMEDIAITEM order by Z_PK")) {
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                const int64_t id = sqlite3_column_int64(st.get(), 0);
                // The back link is used only for messages without a media number. If several items
                // name the same message, emplace keeps the one with the lowest Z_PK.
                if (!ColumnIsNull(st.get(), 7))
                    mediaOfMessage.emplace(sqlite3_column_int64(st.get(), 7), id);
                Media &m = media[id];
                m.localPath = ColumnText(st.get(), 1);
                m.title = ColumnText(st.get(), 2);
                // Both halves must be present, as a single coordinate gives no position.
                m.hasCoordinates = !ColumnIsNull(st.get(), 3) && !ColumnIsNull(st.get(), 4);
                m.latitude = sqlite3_column_double(st.get(), 3);
                m.longitude = sqlite3_column_double(st.get(), 4);
                const int64_t size = sqlite3_column_int64(st.get(), 5);
                // A NULL or negative size becomes 0 instead of wrapping to a huge unsigned number.
                m.fileSize = size > 0 ? uint64_t(size) : 0;
                m.duration = sqlite3_column_int64(st.get(), 6);
            }
        }

    // The chats in number order, each with its messages in date order.
    std::map<int64_t, plist_t> messagesOf;
    // The trees own the chats while messages are added, and messagesOf only borrows each chat's
    // message array. If something throws midway, the chats are freed with the vector.
    std::vector<PlistTree> chatTrees;
    for (const auto &[id, s] : sessions) {
        PlistTree chat(plist_new_dict());
        SetUInt(chat.get(), ZV_KEY_CHAT_ID, uint64_t(id));
        SetText(chat.get(), ZV_KEY_CHAT_PHONE, s.jid);
        std::string name = s.name;
        // A chat without a stored name takes the partner's name, from the address book before the
        // push name. A group's JID belongs to no single person, so an unnamed group stays unnamed.
        if (name.empty() && !s.group) {
            name = BookName(s.jid);
            if (name.empty())
                name = pushName(s.jid);
        }
        SetText(chat.get(), ZV_KEY_CHAT_ANOTHER, name);
        SetText(chat.get(), ZV_KEY_CHAT_GROUP, s.group ? "YES" : "NO");
        auto found = membersOfChat.find(id);
        if (s.group && found != membersOfChat.end()) {
            plist_t jids = plist_new_array();
            plist_t names = plist_new_array();
            // Both arrays grow in step, so the same index in each means the same member, even when
            // a name is empty.
            for (int64_t member : found->second) {
                plist_array_append_item(jids, NewText(members[member].jid.c_str()));
                plist_array_append_item(names, NewText(memberName(members[member]).c_str()));
            }
            plist_dict_set_item(chat.get(), ZV_KEY_CHAT_MEMBERS, jids);
            plist_dict_set_item(chat.get(), ZV_KEY_CHAT_MEMBER_NAMES, names);
        }
        plist_t list = plist_new_array();
        plist_dict_set_item(chat.get(), ZV_KEY_CHAT_MESSAGES, list);
        messagesOf[id] = list;
        chatTrees.push_back(std::move(chat));
    }

    // Sorting by result position works even where a literal replaces a column. Without
    // ZMESSAGEDATE every date is 0, and the message number alone decides the order within a chat.
    // The positions must change along with the select list, as must the column numbers 0 to 8 read
    // below.
    const std::string sql = "select ZCHATSESSION, " + messageColumns.Or("ZISFROMME", "0") + ", " +
        messageColumns.Or("ZMESSAGEDATE", "0") + ", " + messageColumns.Or("ZTEXT") + ", " +
        messageColumns.Or("ZMESSAGETYPE", "0") + ", " + messageColumns.Or("ZFROMJID") + ", " +
        messageColumns.Or("ZGROUPMEMBER") + ", " + messageColumns.Or("ZMEDIAITEM") + ", " +
        messageColumns.Or("Z_PK", "rowid") + " from ZWAMESSAGE order by 1, 3, 9";  // chat, date, number
    if (SqliteStatement st = Prepare(db, sql)) {
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const int64_t chatId = sqlite3_column_int64(st.get(), 0);
            auto chat = messagesOf.find(chatId);
            // This drops messages of the skipped status sessions and those whose chat has no row.
            if (chat == messagesOf.end())
                continue;
            const Session &s = sessions[chatId];
            const bool fromMe = sqlite3_column_int64(st.get(), 1) != 0;
            const int64_t type = sqlite3_column_int64(st.get(), 4);
            std::string sender, senderName;
            if (!fromMe) {
                // The NULL test comes first because SQLite reads NULL as 0, which would then be
                // looked up as a member number.
                auto member = ColumnIsNull(st.get(), 6) ? members.end() : members.find(sqlite3_column_int64(st.get(), 6));
                if (member != members.end()) {
                    sender = member->second.jid;
                    senderName = memberName(member->second);
                } else {
                    // In a one-to-one chat the partner speaks; in a group
                    // without a member row only the group's JID is known.
                    sender = s.group ? ColumnText(st.get(), 5) : s.jid;
                    // Here the push name comes first, then the address book, then the chat's
                    // stored name, so a partner known only from the session row is still named.
                    senderName = s.group ? std::string() : pushName(sender);
                    if (senderName.empty() && !s.group)
                        senderName = BookName(sender);
                    if (senderName.empty() && !s.group)
                        senderName = s.name;
                }
            }
            PlistTree message(plist_new_dict());
            plist_t m = message.get();
            const bool event = type == kGroupEventMessage;
            // An event's text is left out of the message. The event dictionary below carries the
            // sender as the actor instead, with the action given as other.
            SetText(m, ZV_KEY_MESSAGE_TEXT, event ? std::string() : ColumnText(st.get(), 3));
            SetText(m, ZV_KEY_MESSAGE_DATE, AppleTimeText(AppleSecondsFromReal(sqlite3_column_double(st.get(), 2))));
            // This holds the direction, 1 for sent by the owner and 0 for received. The store's
            // own message type goes out as a word under ZV_KEY_WA_KIND.
            SetUInt(m, ZV_KEY_MESSAGE_TYPE, fromMe ? 1 : 0);
            SetText(m, ZV_KEY_MESSAGE_SENDER, sender);
            SetText(m, ZV_KEY_MESSAGE_SENDER_NAME, senderName);
            SetText(m, ZV_KEY_WA_KIND, WhatsAppKindWord(type));
            if (type == kVoiceMessage)
                plist_dict_set_item(m, ZV_KEY_MESSAGE_AUDIO, plist_new_bool(1));
            if (event) {
                plist_t e = plist_new_dict();
                SetText(e, ZV_KEY_EVENT_ACTION, ZV_EVENT_OTHER);
                SetText(e, ZV_KEY_EVENT_ACTOR, sender);
                SetText(e, ZV_KEY_EVENT_ACTOR_NAME, senderName);
                plist_dict_set_item(m, ZV_KEY_MESSAGE_EVENT, e);
            }
            int64_t mediaId = sqlite3_column_int64(st.get(), 7);
            // The message's own link wins. Only when it is NULL is the back link tried, by the
            // message's number, and -1 stands for no item.
            if (ColumnIsNull(st.get(), 7)) {
                auto back = mediaOfMessage.find(sqlite3_column_int64(st.get(), 8));
                mediaId = back == mediaOfMessage.end() ? -1 : back->second;
            }
            auto item = media.find(mediaId);
            if (item != media.end()) {
                const Media &x = item->second;
                if (!x.title.empty())
                    SetText(m, ZV_KEY_WA_TITLE, x.title);
                if (x.duration > 0)
                    SetUInt(m, ZV_KEY_WA_DURATION, uint64_t(x.duration));
                // The same columns hold other numbers on pictures.
                if (type == kLocationMessage && x.hasCoordinates && std::isfinite(x.latitude) &&
                    std::isfinite(x.longitude)) {
                    plist_dict_set_item(m, ZV_KEY_WA_LATITUDE, plist_new_real(x.latitude));
                    plist_dict_set_item(m, ZV_KEY_WA_LONGITUDE, plist_new_real(x.longitude));
                }
                const std::string path = WhatsAppMediaPath(x.localPath);
                if (!path.empty()) {
                    // Only the attachment name is made unique, and the query path stays as it is
                    // for LocateMedia to match. Two messages sharing item 42 with a.jpg get a.jpg
                    // and 42-a.jpg but the same query path.
                    const std::string name = UniqueFileName(LastComponent(path), item->first, fileNames_);
                    SetText(m, ZV_KEY_WA_FILE_NAME, name);
                    SetText(m, ZV_KEY_WA_QUERY_PATH, path);
                    // This is the size the store claims. LocateMedia sets the size of the
                    // backed-up file instead when it finds one.
                    SetUInt(m, ZV_KEY_FILE_SIZE, x.fileSize);
                    plist_t names = plist_new_array();
                    plist_array_append_item(names, NewText(name.c_str()));
                    plist_dict_set_item(m, ZV_KEY_MESSAGE_ATTACHMENTS, names);
                }
            }
            // The release hands the dictionary over to the chat's array, which frees it from then
            // on.
            plist_array_append_item(chat->second, message.release());
        }
    }
    for (PlistTree &chat : chatTrees)
        plist_array_append_item(chats, chat.release());
}

// Finds the backup file of each media message and marks the messages left without one. It changes
// the dictionaries in place, so it has to run before the list is kept and copied.
void WhatsAppChats::LocateMedia(plist_t chats) const
{
    // Every media message by its path, then one walk over the manifest.
    std::unordered_map<std::string, std::vector<plist_t>> byPath;
    for (uint32_t c = 0; c < plist_array_get_size(chats); ++c) {
        plist_t list = plist_dict_get_item(plist_array_get_item(chats, c), ZV_KEY_CHAT_MESSAGES);
        for (uint32_t i = 0; list && i < plist_array_get_size(list); ++i) {
            plist_t m = plist_array_get_item(list, i);
            // Several messages may share one path, so each path holds a list. Messages without a
            // query path have no file to find and are never marked missing.
            if (const char *path = StringText(plist_dict_get_item(m, ZV_KEY_WA_QUERY_PATH)))
                byPath[path].push_back(m);
        }
    }
    if (byPath.empty())
        return;
    // Messages are told apart by their node pointers, which stay valid because no message is added
    // or removed here.
    std::set<plist_t> located;
    if (manifest_) {
        manifest_->ForEachPath([&](size_t index, std::string_view domain, std::string_view path) {
            // The domain is tested first, so a string for the lookup is built only for paths in
            // this domain.
            if (domain != kWhatsAppDomain)
                return;
            auto found = byPath.find(std::string(path));
            if (found == byPath.end())
                return;
            const Mbdb::MBFileRecord *record = manifest_->RecordAt(index);
            if (!record)
                return;
            const std::string stored = StoredFilePath(*manifest_, record->storedName);
            // Listed but gone from the folder, or a link: no file to give.
            if (!ZVIsPlainFile(stored.c_str()))
                return;
            for (plist_t m : found->second) {
                SetPath(m, stored);
                SetUInt(m, ZV_KEY_FILE_SIZE, StoredFileSize(*manifest_, *record));
                // A time of zero or less counts as unknown, and the key is left out.
                if (record->modifiedSeconds > 0)
                    SetUInt(m, ZV_KEY_FILE_MODIFIED, uint64_t(record->modifiedSeconds));
                located.insert(m);
            }
        });
    }
    for (const auto &[path, messages] : byPath)
        for (plist_t m : messages)
            if (!located.count(m))
                plist_dict_set_item(m, ZV_KEY_WA_MISSING, plist_new_bool(1));
}

// Reads the stores once and answers later calls from read_, whatever manifest they pass. Without a
// manifest the list stays empty and the result is null.
RecordList WhatsAppChats::Extract(const Mbdb *manifest, int32_t)
{
    if (!read_) {
        manifest_ = manifest;
        PlistTree chats(plist_new_array());
        if (manifest) {
            // An earlier call that found no chats leaves read_ unset, so this can run again. Names
            // reserved then must not force prefixes on this read.
            fileNames_.clear();
            ReadEachDatabase(*manifest, StoredFilesForPath(*manifest, kWhatsAppStorePath, kWhatsAppDomain),
                             [&](sqlite3 *db) { ReadStore(db, chats.get()); });
        }
        // An empty result is not kept, so a later call tries again.
        if (plist_array_get_size(chats.get()) == 0)
            return nullptr;
        // Running this after all stores are read lets one walk over the manifest serve them all.
        LocateMedia(chats.get());
        read_ = std::move(chats);
    }
    // The caller owns this deep copy and may change it without touching the kept list.
    return plist_copy(read_.get());
}

}  // namespace zvib
