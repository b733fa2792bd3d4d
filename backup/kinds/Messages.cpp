// Conversations with their messages, and the attachments found in the backup.
#include "CachedItems.h"
#include "../../utility/ZVTool.h"
#include "../Locator.h"
#include "KindRows.h"
#include "KindText.h"
#include "Kinds.h"
#include "StoredDatabase.h"
#include "../modern/AppleTime.h"
#include "../modern/DeviceDatabase.h"
#include "../modern/TypedStream.h"

#include <cstring>

namespace zvib {

namespace {

// The handle's address without dashes and blanks: "+1 555-0100" is "+15550100".
std::string PhoneText(const char *handle) {
    std::string phone;
    if (!handle)
        return phone;
    for (const char *p = handle; *p; ++p) {
        const char c = *p;
        if (c == '-' || c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        phone += c;
    }
    return phone;
}

// Message dates count seconds since 2001, or nanoseconds from iOS 11 on.
int64_t MessageSeconds(const char *date) {
    const int64_t value = ColumnLong(date);
    if (IsNanosecondTimestamp(value))
        return AppleSecondsFromTimestamp(value);
    return ColumnInt(date);
}

}  // namespace

// ---- Sms -------------------------------------------------------------------

bool Sms::ReadChats(sqlite3 *db, ChatMap &chats) {
    if (!RunRows(db, "select rowid from chat", [&chats](int n, char **v) {
            const char *rowid = Column(n, v, 0);
            if (!rowid)
                return;
            auto chat = std::make_unique<Chat>();
            chat->id = ColumnInt(rowid);
            const int32_t id = chat->id;
            chats[id] = std::move(chat);
        }))
        return false;
    // Newer databases leave `text` NULL when the message only lives in its
    // archived attributed string; that column is read, as hex, only then.
    const bool withBody = HasColumn(db, "message", "attributedBody");
    const char *sql = withBody
        ? "select distinct chj.chat_id,h.country,h.service,h.id, m.text,m.date,m.is_from_me,"
          "case when m.text is null then hex(m.attributedBody) end from message m ,handle h , chat_handle_join chj "
          "where m.handle_id = h.ROWID and h.ROWID = chj.handle_id order by m.date"
        : "select distinct chj.chat_id,h.country,h.service,h.id, m.text,m.date,m.is_from_me from message m "
          ",handle h , chat_handle_join chj where m.handle_id = h.ROWID and h.ROWID = chj.handle_id order "
          "by m.date";
    return RunRows(db, sql, [&chats](int n, char **v) {
        auto it = chats.find(ColumnInt(Column(n, v, 0)));
        if (it == chats.end())
            return;
        Chat &chat = *it->second;
        // The first message in date order fixes the number.
        if (chat.phone.empty())
            chat.phone = PhoneText(Column(n, v, 3));
        if (!chat.messages)
            chat.messages.reset(plist_new_array());
        plist_t message = plist_new_dict();
        plist_array_append_item(chat.messages.get(), message);
        SetText(message, "country", Column(n, v, 1));
        SetText(message, "service", Column(n, v, 2));
        const char *text = Column(n, v, 4);
        if (text) {
            SetText(message, "text", text);
        } else {
            const char *body = Column(n, v, 7);
            SetText(message, "text", body ? AttributedBodyTextFromHex(body).value_or(std::string()) : std::string());
        }
        SetText(message, "date", AppleDate(MessageSeconds(Column(n, v, 5))).text);
        SetUInt(message, "type", static_cast<uint64_t>(static_cast<int64_t>(ColumnInt(Column(n, v, 6)))));
    });
}

RecordList Sms::Extract(const Mbdb *manifest, int32_t) {
    manifest_ = manifest;
    PlistTree result(plist_new_array());
    for (const StoredFile &file : DatabaseFiles(manifest, SmsDb)) {
        maps_.emplace_back();
        ChatMap &chats = maps_.back();
        bool ok;
        {
            DeviceDatabase db = OpenStoredDatabase(*manifest, file);
            ok = ReadChats(db.get(), chats);
        }
        if (!ok)
            continue;
        for (auto &entry : chats) {
            Chat &chat = *entry.second;
            if (!contact_ || !chat.another.empty())
                continue;
            if (auto found = contact_->FindNameByNumber(chat.phone.c_str(), manifest))
                chat.another = *found;
        }
        for (auto &entry : chats) {
            Chat &chat = *entry.second;
            plist_t dict = plist_new_dict();
            plist_array_append_item(result.get(), dict);
            SetUInt(dict, "id", static_cast<uint64_t>(static_cast<int64_t>(chat.id)));
            SetText(dict, "phone", chat.phone);
            SetText(dict, "another", chat.another);
            if (chat.messages)
                plist_dict_set_item(dict, "message", chat.messages.release());
        }
    }
    return result.release();
}

// ---- SmsAttachment ---------------------------------------------------------

bool SmsAttachment::ReadAttachments(sqlite3 *db, std::vector<AttachmentAsset> &assets) {
    return RunRows(db, "select filename,mime_type from attachment", [&assets](int n, char **v) {
        if (n < 2 || !v)
            return;
        const char *file = v[0];
        if (!file || std::strlen(file) <= 2)
            return;
        AttachmentAsset asset;
        // Stored names begin with the two-character home prefix "~/".
        asset.queryPath = file + 2;
        const char *mime = v[1];
        asset.type = (mime && std::strstr(mime, "image")) ? 0 : 1;
        assets.push_back(std::move(asset));
    });
}

RecordList SmsAttachment::Build() const {
    return BuildRecordList(items_, [](const AttachmentAsset &asset, size_t i) -> PlistTree {
        if (asset.path.empty())
            return nullptr;
        const size_t dot = asset.queryPath.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : asset.queryPath.substr(dot);
        PlistTree owner(plist_new_dict());
        plist_t dict = owner.get();
        SetText(dict, "file_name", "IMG_" + std::to_string(i + 1) + ext);
        SetText(dict, "path", asset.path);
        SetUInt(dict, "size", asset.size);
        SetUInt(dict, "type", static_cast<uint64_t>(static_cast<int64_t>(asset.type)));
        SetText(dict, "query_path", asset.queryPath);
        return owner;
    });
}

RecordList SmsAttachment::Extract(const Mbdb *manifest, int32_t) {
    if (!items_.empty())
        return Build();
    manifest_ = manifest;
    ReadEachDatabase(manifest, SmsDb, [&](sqlite3 *db) { ReadAttachments(db, items_); });
    if (manifest)
        LocateAssets(*manifest, items_);
    return Build();
}

}  // namespace zvib
