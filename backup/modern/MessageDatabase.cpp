// Messages databases of both shapes. Table and column names in the SQL below
// are fixed texts of this file, chosen after checking the schema.
#include "MessageDatabase.h"

#include "AppleTime.h"
#include "DeviceDatabase.h"
#include "MessageExtras.h"
#include "TypedStream.h"
#include "../ReadProblem.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zvib {

namespace {

// `prefix` + `column` when the columns hold it, else the SQL literal `fallback`.
std::string ColumnOr(const std::vector<std::string> &columns, const char *prefix, const char *column, const char *fallback)
{
    // Names are compared without regard to ASCII case, as SQLite itself does for column names.
    // `prefix` goes only before a column that was found; `fallback` is returned as it stands. With
    // an empty prefix and fallback the call is a plain test for the column, which is how many
    // callers below use it.
    for (const std::string &c : columns) {
        if (sqlite3_stricmp(c.c_str(), column) == 0)
            return std::string(prefix) + column;
    }
    return fallback;
}

// An empty table and a statement that cannot be prepared both give false. `table` goes into the
// SQL as it is, so it must be a fixed text.
bool HasAny(sqlite3 *db, const char *table)
{
    SqliteStatement st = Prepare(db, std::string("select 1 from ") + table + " limit 1");
    return st && sqlite3_step(st.get()) == SQLITE_ROW;
}

// The text of an archived body, or "".
std::string BodyText(sqlite3_stmt *st, int column)
{
    if (ColumnIsNull(st, column))
        return std::string();
    // The value is fetched before its size: SQLite may convert a column while fetching it, and the
    // byte count then belongs to the converted form.
    const void *blob = sqlite3_column_blob(st, column);
    const int bytes = sqlite3_column_bytes(st, column);
    return AttributedBodyText(blob, bytes > 0 ? static_cast<size_t>(bytes) : 0).value_or(std::string());
}

// ColumnText into a string that keeps its room.
void AssignText(std::string &out, sqlite3_stmt *st, int column)
{
    // The text is fetched first, so that the byte count taken below is that of its UTF-8 form. A
    // null column empties `out`, which matters because callers pass in strings that still hold the
    // previous row's text.
    const unsigned char *text = sqlite3_column_text(st, column);
    if (!text)
        out.clear();
    else
        out.assign(reinterpret_cast<const char *>(text), static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

void SortByDate(std::vector<MessageRow> &messages)
{
    // The sort has to be stable: a message that belongs to two chats is there twice with the same
    // date and id, and the two copies compare equal.
    std::stable_sort(messages.begin(), messages.end(), [](const MessageRow &a, const MessageRow &b) {
        return a.appleSeconds != b.appleSeconds ? a.appleSeconds < b.appleSeconds : a.messageId < b.messageId;
    });
}

// Each conversation's messages together, in date order within it.
void SortByChatAndDate(std::vector<MessageRow> &messages)
{
    // No stable sort is needed here. The only caller reads each row of the message table once, so
    // the message ids differ and no two rows tie.
    std::sort(messages.begin(), messages.end(), [](const MessageRow &a, const MessageRow &b) {
        if (a.chatId != b.chatId)
            return a.chatId < b.chatId;
        return a.appleSeconds != b.appleSeconds ? a.appleSeconds < b.appleSeconds : a.messageId < b.messageId;
    });
}

// A statement that stopped on an error rather than at its end met a damaged
// page; an interrupted one was stopped by its budget, noted there.
void NoteDamage(int step)
{
    if (step != SQLITE_DONE && step != SQLITE_INTERRUPT)
        NoteReadProblem(ReadDamaged);
}

// ---- chat, handle and message tables (iOS 6 on) ----------------------------

void ReadChats(sqlite3 *db, std::vector<ChatRow> &chats)
{
    // Neither a missing chat table nor a failing statement is reported. The caller goes on to the
    // messages with whatever chats have been collected.
    const std::vector<std::string> cols = TableColumns(db, "chat");
    if (cols.empty())
        return;
    const bool members = HasTable(db, "chat_handle_join");
    // The places in the select are fixed: id, display name, style, first member, member count.
    // Whatever the database lacks is filled with a literal, "null, 0" for the last two, so the
    // column numbers used below hold for every shape. The first member is the one with the lowest
    // handle_id.
    const std::string sql = "select c.ROWID, " + ColumnOr(cols, "c.", "display_name", "null") + ", " +
        ColumnOr(cols, "c.", "style", "null") + ", " +
        (members ? "(select h.id from chat_handle_join j join handle h on h.ROWID = j.handle_id"
                   " where j.chat_id = c.ROWID order by j.handle_id limit 1),"
                   " (select count(*) from chat_handle_join j where j.chat_id = c.ROWID)"
                 : "null, 0") +
        " from chat c order by c.ROWID";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        ChatRow chat;
        chat.id = sqlite3_column_int(st.get(), 0);
        chat.displayName = ColumnText(st.get(), 1);
        chat.firstMember = ColumnText(st.get(), 3);
        // Style 43 marks a group; a chat of an older shape shows it by its members.
        chat.group = ColumnIsNull(st.get(), 2) ? sqlite3_column_int(st.get(), 4) > 1
                                               : sqlite3_column_int(st.get(), 2) == 43;
        chats.push_back(std::move(chat));
    }
    if (!members)
        return;
    SqliteStatement joined = Prepare(db,
                                     "select j.chat_id, h.id from chat_handle_join j join handle h"
                                     " on h.ROWID = j.handle_id order by j.chat_id, j.handle_id");
    // Both lists are in ascending chat id, so one forward walk pairs them. With chats 1, 3 and 5
    // and joined rows for 1, 2 and 5, row 2 moves `at` on to chat 3 and is dropped as no match,
    // then row 5 moves it to chat 5. Changing either "order by" would lose members.
    size_t at = 0;
    while (joined && sqlite3_step(joined.get()) == SQLITE_ROW) {
        const int32_t id = sqlite3_column_int(joined.get(), 0);
        while (at < chats.size() && chats[at].id < id)
            ++at;
        if (at < chats.size() && chats[at].id == id)
            chats[at].members.push_back(ColumnText(joined.get(), 1));
    }
}

// The blob of a column, null when none.
std::pair<const void *, size_t> ColumnBlob(sqlite3_stmt *st, int column)
{
    const void *blob = sqlite3_column_blob(st, column);
    const int bytes = sqlite3_column_bytes(st, column);
    return {blob, blob && bytes > 0 ? static_cast<size_t>(bytes) : 0};
}

using ReactionsByGuid = std::unordered_map<std::string, std::vector<ReactionRow>>;

// Every reaction left standing, by the guid of the message it is on: each
// sender's newest one per part, a removal taking the sender's away. The row
// ids of all reaction rows go into `rows`, as they are no messages.
ReactionsByGuid ReadReactions(sqlite3 *db, const std::vector<std::string> &cols, std::unordered_set<int64_t> &rows)
{
    ReactionsByGuid byGuid;
    // Without both columns nothing can be tied to a message: the map stays empty and `rows`
    // untouched, so every row is later read as an ordinary message.
    if (ColumnOr(cols, "", "associated_message_type", "") == "" || ColumnOr(cols, "", "associated_message_guid", "") == "")
        return byGuid;
    // A sticker placed on a message carries a sticker attachment.
    const bool stickers = HasColumn(db, "attachment", "is_sticker") &&
        HasColumn(db, "message_attachment_join", "attachment_id");
    const std::string sticker = stickers
        ? "exists (select 1 from message_attachment_join j join attachment a on a.ROWID = j.attachment_id"
          " where j.message_id = m.ROWID and a.is_sticker = 1)"
        : "0";
    // The order by date, then row id, is what makes the newest reaction win, since the loop below
    // replays the rows one after another and lets each replace what stood before.
    const std::string sql = "select m.ROWID, m.associated_message_type, m.associated_message_guid, " +
        ColumnOr(cols, "m.", "associated_message_emoji", "null") + ", h.id, m.is_from_me, m.date, " + sticker +
        " from message m left join handle h on h.ROWID = m.handle_id"
        " where m.associated_message_type between 2000 and 2007 or m.associated_message_type between 3000 and 3007"
        " or m.associated_message_type = " +
        std::to_string(kStickerPlacement) + " order by m.date, m.ROWID";
    SqliteStatement st = Prepare(db, sql);
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
        const int64_t type = sqlite3_column_int64(st.get(), 1);
        ReactionType reaction = ReactionTypeOf(type);
        if (type == kStickerPlacement) {
            if (!sqlite3_column_int(st.get(), 7))
                continue;  // some other associated row: a message of its own
            reaction.kind = "sticker";
        }
        // The row is noted before its target is checked, so a reaction whose target cannot be read
        // is still kept out of the messages.
        rows.insert(sqlite3_column_int64(st.get(), 0));
        const ReactionTarget target = ReactionTargetOf(ColumnText(st.get(), 2));
        if (target.guid.empty())
            continue;
        ReactionRow row;
        // The device owner's own reactions get an empty sender, and the comparison below matches
        // them by it.
        row.sender = sqlite3_column_int(st.get(), 5) ? std::string() : ColumnText(st.get(), 4);
        row.kind = std::move(reaction.kind);
        if (row.kind == "emoji")
            row.emoji = ColumnText(st.get(), 3);
        row.part = target.part;
        row.appleSeconds = AppleSecondsFromTimestamp(sqlite3_column_int64(st.get(), 6));
        std::vector<ReactionRow> &on = byGuid[target.guid];
        // Stickers are placed side by side; one tapback per person and part.
        if (type != kStickerPlacement) {
            // The sender's standing tapback on this part goes first, whatever its kind. If A sends
            // type 2000 and then 2001 on part 0, the first is erased and the second added; a
            // following 3001 erases that one and adds nothing. The comparison uses sender and part
            // only, as the kind has already been moved into `row`.
            on.erase(std::remove_if(on.begin(), on.end(),
                                    [&](const ReactionRow &r) {
                                        return r.sender == row.sender && r.part == row.part && r.kind != "sticker";
                                    }),
                     on.end());
        }
        if (!reaction.removal)
            on.push_back(std::move(row));
    }
    return byGuid;
}

// The columns of newer databases, each read only where the table has it.
// Their place in the select follows kExtraColumns.
enum ExtraColumn {
    // Each value is an offset from the first extra column of the select, as well as an index into
    // the list in ExtraColumns. A new column has to take the same place in both.
    kGuid,
    kItemType,
    kGroupAction,
    kGroupTitle,
    kOtherHandle,
    kBundle,
    kPayload,
    kEffect,
    kAudio,
    kReplyTo,
    kDateEdited,
    kDateRetracted,
    kSummary,
    // Must stay last, as it sizes that list. An enumerator without its entry there would leave an
    // empty string in the list and so a stray comma in the SQL.
    kExtraCount
};

// Returns the columns with a leading comma each, ready to be put straight after the last column of
// a select whose message table is called `m`.
std::string ExtraColumns(const std::vector<std::string> &cols)
{
    // This column and the payload are wrapped in larger expressions that name them directly, so
    // their presence is tested beforehand; naming a column the table lacks would make the whole
    // statement fail to prepare.
    const bool other = ColumnOr(cols, "", "other_handle", "") != "";
    // Both columns are needed because the expression names both. It fetches the payload only for
    // rows with a bundle id, which spares the others the reading of a blob.
    const bool payload = ColumnOr(cols, "", "payload_data", "") != "" &&
        ColumnOr(cols, "", "balloon_bundle_id", "") != "";
    const std::string list[kExtraCount] = {
        ColumnOr(cols, "m.", "guid", "null"),
        ColumnOr(cols, "m.", "item_type", "0"),
        ColumnOr(cols, "m.", "group_action_type", "0"),
        ColumnOr(cols, "m.", "group_title", "null"),
        other ? "(select o.id from handle o where o.ROWID = m.other_handle)" : "null",
        ColumnOr(cols, "m.", "balloon_bundle_id", "null"),
        payload ? "case when m.balloon_bundle_id is not null then m.payload_data end" : "null",
        ColumnOr(cols, "m.", "expressive_send_style_id", "null"),
        ColumnOr(cols, "m.", "is_audio_message", "0"),
        ColumnOr(cols, "m.", "thread_originator_guid", "null"),
        ColumnOr(cols, "m.", "date_edited", "0"),
        ColumnOr(cols, "m.", "date_retracted", "0"),
        ColumnOr(cols, "m.", "message_summary_info", "null"),
    };
    std::string out;
    for (const std::string &column : list)
        out += ", " + column;
    return out;
}

// The newer columns of a row starting at `first` into `row`, whose text is read.
void ReadExtras(sqlite3_stmt *st, int first, const ReactionsByGuid &reactions, MessageRow &row)
{
    // `row` still holds the previous message, so every field handled here has to be set or cleared
    // on each path. One left alone would carry over into this message.
    AssignText(row.guid, st, first + kGuid);
    row.reactions.clear();
    if (!row.guid.empty()) {
        // The reactions are copied out and not moved: a message that belongs to two chats is read
        // once for each and needs them again.
        auto on = reactions.find(row.guid);
        if (on != reactions.end())
            row.reactions = on->second;
    }
    row.event = GroupEventRow();
    row.event.action = GroupActionOf(sqlite3_column_int64(st, first + kItemType),
                                     sqlite3_column_int64(st, first + kGroupAction));
    // A group event has no text of its own, so the text is dropped before the balloon and the
    // unsent test below look at it. The actor is taken from `row.sender`, which the caller must
    // have set already; it is empty when the event is the device owner's.
    if (!row.event.action.empty()) {
        row.text.clear();
        row.event.actor = row.sender;
        row.event.target = ColumnText(st, first + kOtherHandle);
        row.event.title = ColumnText(st, first + kGroupTitle);
    }
    // The pointer belongs to the statement's current row and is used up before the next step.
    const std::pair<const void *, size_t> payload = ColumnBlob(st, first + kPayload);
    Balloon balloon = ReadBalloon(ColumnText(st, first + kBundle), payload.first, payload.second, row.text);
    row.app = std::move(balloon.app);
    row.url = std::move(balloon.url);
    row.title = std::move(balloon.title);
    row.summary = std::move(balloon.summary);
    row.amount = std::move(balloon.amount);
    const std::string effect = ColumnText(st, first + kEffect);
    row.effect = effect.empty() ? std::string() : EffectOf(effect);
    row.audio = sqlite3_column_int(st, first + kAudio) != 0;
    AssignText(row.replyTo, st, first + kReplyTo);

    const int64_t edited = sqlite3_column_int64(st, first + kDateEdited);
    const bool retracted = sqlite3_column_int64(st, first + kDateRetracted) != 0;
    const std::pair<const void *, size_t> summary = ColumnBlob(st, first + kSummary);
    EditHistory history = ReadEditHistory(summary.first, summary.second);
    row.unsent = false;
    row.unsentParts = 0;
    // A message counts as unsent as a whole only when nothing of it is left: no text, and no group
    // event to explain the lack of it. With two unsent parts and some text remaining, `unsent`
    // stays false and `unsentParts` is 2; with no text, `unsent` is true and `unsentParts` stays
    // 0.
    if ((retracted || !history.unsentParts.empty()) && row.text.empty() && row.event.action.empty()) {
        row.unsent = true;
    } else {
        row.unsentParts = static_cast<uint32_t>(history.unsentParts.size());
    }
    // An unsent message shows no edit time, and without an edit time the earlier texts are dropped
    // too, even if the history holds some.
    row.editedSeconds = edited != 0 && !row.unsent ? AppleSecondsFromTimestamp(edited) : 0;
    row.edits.clear();
    if (row.editedSeconds != 0)
        row.edits = std::move(history.earlierTexts);
}

bool ReadHandleMessages(sqlite3 *db, const std::function<void(const MessageRow &)> &message)
{
    const std::vector<std::string> cols = TableColumns(db, "message");
    // A join table that is there but empty counts as missing, so that the messages are then
    // reached through their handles instead of none being found.
    const bool byJoin = HasTable(db, "chat_message_join") && HasAny(db, "chat_message_join");
    if (!byJoin && !HasTable(db, "chat_handle_join"))
        return false;
    // The archived body is only fetched where the text column is empty.
    const std::string body = ColumnOr(cols, "", "attributedBody", "") != ""
        ? "case when m.text is null then m.attributedBody end"
        : "null";
    std::unordered_set<int64_t> reactionRows;
    const ReactionsByGuid reactions = ReadReactions(db, cols, reactionRows);
    // With the chat id put in front as column 0, these are columns 1 to 7, the archived body is 8
    // and the extra columns start at 9. The reading loop relies on these numbers. Country and
    // service come from the handle, and from the message where the handle has none.
    const std::string columns = "m.ROWID, coalesce(h.country, " + ColumnOr(cols, "m.", "country", "null") +
        "), coalesce(h.service, " + ColumnOr(cols, "m.", "service", "null") +
        "), h.id, m.text, m.date, m.is_from_me, " + body + ExtraColumns(cols);
    // The left join keeps messages without a handle. Without a filled join table a message is
    // given to each chat its handle is in, one without a handle is left out, and "distinct" keeps
    // a pair listed twice from doubling it. Both forms deliver the rows chat by chat, in date
    // order within each.
    const std::string sql = byJoin ? "select j.chat_id, " + columns +
            " from chat_message_join j join message m on m.ROWID = j.message_id"
            " left join handle h on h.ROWID = m.handle_id order by j.chat_id, m.date, m.ROWID"
                                   : "select distinct j.chat_id, " + columns +
            " from message m join handle h on h.ROWID = m.handle_id"
            " join chat_handle_join j on j.handle_id = h.ROWID order by j.chat_id, m.date, m.ROWID";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return false;
    // One row for all: its texts keep their room from one message to the next.
    MessageRow row;
    // Kept beyond the loop, since only the last result tells a normal end from an error.
    int step;
    while ((step = sqlite3_step(st.get())) == SQLITE_ROW) {
        row.messageId = sqlite3_column_int64(st.get(), 1);
        if (!reactionRows.empty() && reactionRows.count(row.messageId))
            continue;
        row.chatId = sqlite3_column_int(st.get(), 0);
        AssignText(row.country, st.get(), 2);
        AssignText(row.service, st.get(), 3);
        AssignText(row.handle, st.get(), 4);
        // Tests for null just as the SQL does. A text that is empty but not null is taken as it
        // is, because the body was not fetched for it.
        if (ColumnIsNull(st.get(), 5))
            row.text = BodyText(st.get(), 8);
        else
            AssignText(row.text, st.get(), 5);
        row.appleSeconds = AppleSecondsFromTimestamp(sqlite3_column_int64(st.get(), 6));
        row.isFromMe = sqlite3_column_int(st.get(), 7);
        if (row.isFromMe)
            row.sender.clear();
        else
            row.sender = row.handle;
        // Has to come after text and sender are set, as it reads both and may clear the text.
        ReadExtras(st.get(), 9, reactions, row);
        // The receiver is handed the shared row and must copy what it wants to keep, since the
        // next step overwrites it.
        message(row);
    }
    NoteDamage(step);
    // Messages read before an error have already been handed on by now; false tells the caller
    // that the run was cut short.
    return step == SQLITE_DONE;
}

// ---- msg_group, group_member and message tables (iOS 5) --------------------

constexpr int64_t kMadridFromMe = 0x8000;

// The text parts of multimedia messages, which keep their text there rather
// than in the message row: each message's parts in order, one per line.
std::map<int64_t, std::string> ReadTextParts(sqlite3 *db)
{
    std::map<int64_t, std::string> texts;
    const std::vector<std::string> cols = TableColumns(db, "msg_pieces");
    if (ColumnOr(cols, "", "data", "") == "" || ColumnOr(cols, "", "content_type", "") == "" ||
        ColumnOr(cols, "", "message_id", "") == "")
        return texts;
    // The pattern also takes in types with parameters, such as "text/plain; charset=utf-8". Where
    // there is no part_id, the row id alone gives the order of the parts.
    SqliteStatement st = Prepare(db,
                                 "select message_id, data from msg_pieces where content_type like 'text/plain%'"
                                 " order by message_id, " +
                                     ColumnOr(cols, "", "part_id", "ROWID") + ", ROWID");
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st.get(), 1));
        const int bytes = sqlite3_column_bytes(st.get(), 1);
        if (!data || bytes <= 0)
            continue;
        std::string &text = texts[sqlite3_column_int64(st.get(), 0)];
        // The line break goes only between parts: "Hi" and "there" give two lines. Empty parts
        // were skipped above and so leave no blank line.
        if (!text.empty())
            text += '\n';
        text.append(data, static_cast<size_t>(bytes));
    }
    return texts;
}

bool ReadGroupMessages(sqlite3 *db, std::vector<ChatRow> &chats, const std::function<void(const MessageRow &)> &message)
{
    SqliteStatement groups = Prepare(db,
                                     "select g.ROWID, (select m.address from group_member m where m.group_id = g.ROWID"
                                     " order by m.ROWID limit 1),"
                                     " (select count(*) from group_member m where m.group_id = g.ROWID)"
                                     " from msg_group g order by g.ROWID");
    if (!groups)
        return false;
    while (sqlite3_step(groups.get()) == SQLITE_ROW) {
        ChatRow chat;
        chat.id = sqlite3_column_int(groups.get(), 0);
        chat.firstMember = ColumnText(groups.get(), 1);
        chat.group = sqlite3_column_int(groups.get(), 2) > 1;
        chats.push_back(std::move(chat));
    }

    const std::vector<std::string> cols = TableColumns(db, "message");
    const std::string madrid = ColumnOr(cols, "", "is_madrid", "0");
    // Twelve columns, 0 to 11, whose places the loop below uses as numbers; a literal stands in
    // for each optional one that is missing. Without is_madrid the "0" makes every row an SMS.
    const std::string sql = "select ROWID, group_id, country, " + madrid + ", address, " +
        ColumnOr(cols, "", "madrid_handle", "null") + ", text, date, flags, " +
        ColumnOr(cols, "", "madrid_flags", "0") + ", " +
        (ColumnOr(cols, "", "madrid_attributedBody", "") != "" ? "case when text is null then madrid_attributedBody end"
                                                               : "null") +
        ", " + ColumnOr(cols, "", "madrid_roomname", "null") + " from message";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return false;
    // Not in date order in the table: read whole, then sorted.
    std::vector<MessageRow> messages;
    std::map<int32_t, bool> rooms;  // groups whose messages name a chat room
    std::map<int64_t, std::string> parts = ReadTextParts(db);
    int step;
    while ((step = sqlite3_step(st.get())) == SQLITE_ROW) {
        MessageRow row;
        row.messageId = sqlite3_column_int64(st.get(), 0);
        row.chatId = sqlite3_column_int(st.get(), 1);
        row.country = ColumnText(st.get(), 2);
        const bool iMessage = sqlite3_column_int64(st.get(), 3) != 0;
        row.service = iMessage ? "iMessage" : "SMS";
        // Each kind of message has its own address column. The other one is tried when that is
        // empty.
        row.handle = ColumnText(st.get(), iMessage ? 5 : 4);
        if (row.handle.empty())
            row.handle = ColumnText(st.get(), iMessage ? 4 : 5);
        row.text = ColumnIsNull(st.get(), 6) ? BodyText(st.get(), 10) : ColumnText(st.get(), 6);
        if (row.text.empty()) {
            // Last source of text, after the text column and the archived body. The part may be
            // moved out because each message row is read only once.
            auto part = parts.find(row.messageId);
            if (part != parts.end())
                row.text = std::move(part->second);
        }
        // Text messages count from 1970, iMessages from 2001.
        const int64_t date = sqlite3_column_int64(st.get(), 7);
        // Both kinds end up counted from 2001, which lets them be sorted together.
        row.appleSeconds = iMessage ? AppleSecondsFromTimestamp(date) : date - kAppleEpochOffset;
        // The two kinds mark direction in different columns. An iMessage with madrid_flags 0x8005
        // is from the owner as bit 0x8000 is set; for an SMS the lowest bit decides, so flags 3 is
        // from the owner and 2 is not.
        row.isFromMe = iMessage ? (sqlite3_column_int64(st.get(), 9) & kMadridFromMe) != 0
                                : (sqlite3_column_int64(st.get(), 8) & 1) != 0;
        if (!row.isFromMe)
            row.sender = row.handle;
        if (!ColumnIsNull(st.get(), 11) && !ColumnText(st.get(), 11).empty())
            rooms[row.chatId] = true;
        messages.push_back(std::move(row));
    }
    // Done once all messages are seen: a conversation with a single listed member is still a group
    // if one of its messages names a room.
    for (ChatRow &chat : chats)
        chat.group = chat.group || rooms.count(chat.id);
    NoteDamage(step);
    // Nothing has been passed to `message` yet, so in this shape a failed read delivers no
    // messages at all.
    if (step != SQLITE_DONE)
        return false;
    SortByChatAndDate(messages);
    for (const MessageRow &row : messages)
        message(row);
    return true;
}

}  // namespace

// In both shapes `chats` is complete before the first call of `message`, so the receiver may look
// up a row's chat there. On failure `chats` is emptied, but rows already passed on are not taken
// back.
bool ReadConversations(sqlite3 *db, std::vector<ChatRow> &chats, const std::function<void(const MessageRow &)> &message)
{
    chats.clear();
    bool ok = false;
    if (HasTable(db, "message")) {
        if (HasTable(db, "handle")) {
            ReadChats(db, chats);
            ok = ReadHandleMessages(db, message);
        } else if (HasTable(db, "msg_group") && HasTable(db, "group_member")) {
            ok = ReadGroupMessages(db, chats, message);
        }
    }
    if (!ok)
        chats.clear();
    return ok;
}

Conversations ReadConversations(sqlite3 *db)
{
    Conversations out;
    // push_back copies the row, as it has to, because the reader may reuse it for the next
    // message.
    out.ok = ReadConversations(db, out.chats, [&](const MessageRow &row) { out.messages.push_back(row); });
    if (!out.ok)
        out = Conversations();
    // Read conversation by conversation; a message in two of them stays in
    // their order.
    SortByDate(out.messages);
    return out;
}

// Gives an empty list both for a failed read and for a database without messages; a caller that
// must tell them apart needs `ok` from ReadConversations.
std::vector<MessageRow> ReadMessageRows(sqlite3 *db)
{
    return ReadConversations(db).messages;
}

// ---- attachments -------------------------------------------------------------

namespace {

// The path below the device's home: "~/Library/SMS/..." and
// "/var/mobile/Library/SMS/..." both give "Library/SMS/...".
std::string HomeRelative(const std::string &stored)
{
    static const std::string home = "~/";
    static const std::string mobile = "/var/mobile/";
    if (stored.compare(0, home.size(), home) == 0)
        return stored.substr(home.size());
    if (stored.compare(0, mobile.size(), mobile) == 0)
        return stored.substr(mobile.size());
    // Other paths only lose their leading slashes: "//private/x" gives "private/x".
    size_t start = 0;
    while (start < stored.size() && stored[start] == '/')
        ++start;
    return stored.substr(start);
}

// A name is only a name: a sender's "../x" must not lead anywhere.
bool UsableName(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string BaseName(const std::string &path)
{
    // A path that ends in a slash gives an empty name, which makes AppendAttachmentRows skip the
    // row.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Rows of a statement selecting path, MIME type, transfer name, message and
// chat, in that order; a row without a file name is left out, and an
// unusable transfer name gives way to the file's own name.
void AppendAttachmentRows(sqlite3_stmt *st, std::vector<AttachmentRow> &rows)
{
    while (sqlite3_step(st) == SQLITE_ROW) {
        AttachmentRow row;
        row.devicePath = HomeRelative(ColumnText(st, 0));
        const std::string base = BaseName(row.devicePath);
        if (base.empty())
            continue;
        row.mimeType = ColumnText(st, 1);
        row.name = ColumnText(st, 2);
        if (!UsableName(row.name))
            row.name = base;
        // A null message or chat is read as 0, so 0 stands for an attachment tied to none.
        row.messageId = sqlite3_column_int64(st, 3);
        row.chatId = sqlite3_column_int(st, 4);
        rows.push_back(std::move(row));
    }
}

// The attachment table of iOS 6 on, tied to messages and chats by the joins.
void ReadAttachmentTable(sqlite3 *db, const std::vector<std::string> &cols, std::vector<AttachmentRow> &rows)
{
    const bool byMessage = HasColumn(db, "message_attachment_join", "attachment_id");
    // The chat is found by way of the message, so it needs both join tables.
    const bool byChat = byMessage && HasColumn(db, "chat_message_join", "message_id");
    // A subquery and not a join, so that an attachment on several messages still gives one row,
    // with the lowest message id.
    const std::string message = byMessage
        ? "(select min(j.message_id) from message_attachment_join j where j.attachment_id = a.ROWID)"
        : "null";
    const std::string chat = byChat ? "(select min(c.chat_id) from message_attachment_join j join chat_message_join c"
                                      " on c.message_id = j.message_id where j.attachment_id = a.ROWID)"
                                    : "null";
    const std::string sql = "select a.filename, " + ColumnOr(cols, "a.", "mime_type", "null") + ", " +
        ColumnOr(cols, "a.", "transfer_name", "null") + ", " + message + ", " + chat +
        " from attachment a order by a.ROWID";
    SqliteStatement st = Prepare(db, sql);
    if (!st)
        return;
    AppendAttachmentRows(st.get(), rows);
}

// The older shape: iMessage attachments in madrid_attachment (a file path
// like the attachment table's), MMS parts in msg_pieces (a file per part
// below the parts folder, the text parts being the message's text). Both
// belong to their message's group.
void ReadOlderAttachments(sqlite3 *db, std::vector<AttachmentRow> &rows)
{
    // Shared by both selects below, which is why each must call its own table `x`.
    const std::string group = HasColumn(db, "message", "group_id")
        ? "(select m.group_id from message m where m.ROWID = x.message_id)"
        : "null";
    const std::vector<std::string> madrid = TableColumns(db, "madrid_attachment");
    if (ColumnOr(madrid, "", "filename", "") != "" && ColumnOr(madrid, "", "message_id", "") != "") {
        SqliteStatement st = Prepare(db,
                                     "select x.filename, " + ColumnOr(madrid, "x.", "mime_type", "null") + ", " +
                                         ColumnOr(madrid, "x.", "transfer_name", "null") + ", x.message_id, " + group +
                                         " from madrid_attachment x order by x.message_id, x.ROWID");
        if (st)
            AppendAttachmentRows(st.get(), rows);
    }
    const std::vector<std::string> pieces = TableColumns(db, "msg_pieces");
    if (ColumnOr(pieces, "", "message_id", "") != "" && ColumnOr(pieces, "", "part_id", "") != "") {
        // The layout (SMIL) and the text parts are not files a person sent,
        // nor is a picture's preview: a row marked as one (preview_part 0;
        // real parts have -1) with neither a content type nor data.
        const std::string preview = ColumnOr(pieces, "", "preview_part", "") != "" &&
                ColumnOr(pieces, "", "content_type", "") != "" && ColumnOr(pieces, "", "data", "") != ""
            ? " where not (x.preview_part >= 0 and ifnull(x.content_type, '') = '' and ifnull(length(x.data), 0) = 0)"
            : "";
        SqliteStatement st = Prepare(db,
                                     "select x.message_id, x.part_id, " + ColumnOr(pieces, "x.", "content_type", "null") +
                                         ", " + ColumnOr(pieces, "x.", "content_loc", "null") + ", " + group +
                                         " from msg_pieces x" + preview + " order by x.message_id, x.part_id, x.ROWID");
        while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
            AttachmentRow row;
            row.mimeType = ColumnText(st.get(), 2);
            // Parameters are cut off before comparing: "text/plain;charset=utf-8" becomes
            // "text/plain". With no semicolon, find gives npos and the whole type is kept.
            const std::string type = row.mimeType.substr(0, row.mimeType.find(';'));
            if (sqlite3_stricmp(type.c_str(), "text/plain") == 0 || sqlite3_stricmp(type.c_str(), "application/smil") == 0)
                continue;
            row.messageId = sqlite3_column_int64(st.get(), 0);
            // Message 12, part 0 gives "12-0". These rows carry this stem in place of a device
            // path, so an unusable name is cleared below and not replaced by the file's own.
            row.partStem = std::to_string(row.messageId) + "-" + std::to_string(sqlite3_column_int64(st.get(), 1));
            row.name = ColumnText(st.get(), 3);
            if (!UsableName(row.name))
                row.name.clear();
            row.chatId = sqlite3_column_int(st.get(), 4);
            rows.push_back(std::move(row));
        }
    }
    // Each message's attachments together, in message order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AttachmentRow &a, const AttachmentRow &b) { return a.messageId < b.messageId; });
}

}  // namespace

// Relative to the device's home, the same form that HomeRelative gives.
const char kMmsPartsFolder[] = "Library/SMS/Parts/";

std::vector<AttachmentRow> ReadAttachmentRows(sqlite3 *db)
{
    std::vector<AttachmentRow> rows;
    const std::vector<std::string> cols = TableColumns(db, "attachment");
    // Once an attachment table exists the older tables are not looked at, even if it has no
    // filename column and the result stays empty.
    if (!cols.empty()) {
        if (ColumnOr(cols, "", "filename", "") != "")
            ReadAttachmentTable(db, cols, rows);
    } else if (HasTable(db, "msg_group")) {
        ReadOlderAttachments(db, rows);
    }
    return rows;
}

// Returns `name` unchanged the first time and a numbered form after that: "photo.jpg" claimed
// three times gives "photo.jpg", "photo (2).jpg" and "photo (3).jpg".
std::string UniqueNames::Claim(const std::string &name)
{
    if (used_.insert(name).second)
        return name;
    // A leading dot starts a hidden name, not an extension.
    const size_t dot = name.rfind('.');
    // Only the last dot counts, so "a.tar.gz" becomes "a.tar (2).gz", while ".hidden" becomes
    // ".hidden (2)".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    for (int n = 2;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        // The numbered name is claimed as well, so a file really called "photo (2).jpg" that comes
        // later gets "photo (2) (2).jpg".
        if (used_.insert(candidate).second)
            return candidate;
    }
}

}  // namespace zvib
