// WhatsApp chats and visual voicemail through the C interface, from the
// older store shapes (in a Manifest.mbdb backup) and the current ones (in a
// Manifest.db backup), as the demo backups hold them.
#include "ChatAppStores.h"
#include "DeviceContent.h"
#include "KindsTestSupport.h"
#include "ModernContent.h"

using namespace kindtest;
using sample::StoreShape;

namespace {

// One row per store shape. The WhatsApp and voicemail tests loop over these rows, so both shapes
// face the same assertions and only the expected names differ.
struct ShapeCase {
    const char *label;
    StoreShape shape;
    std::string partnerName;  // the address book's, by number
    std::string memberName;
    std::string partnerSays;  // the partner's sender name: a push name comes before the address book
};

// Only the current row can prove which name wins: its partner is "Ann Lee" in the address book but
// "Annie" as a sender. In the older row both are "Emma Hartley".
const ShapeCase kShapes[] = {
    {"older shapes, Manifest.mbdb", StoreShape::Older, "Emma Hartley", "Daniel Okafor", "Emma Hartley"},
    {"current shapes, Manifest.db", StoreShape::Current, "Ann Lee", "Chlo\xC3\xA9 Martin", "Annie"},
};

// Must run before Extract, which reads what the builder holds by then.
void FillDemo(sample::BackupBuilder &builder, StoreShape shape)
{
    if (shape == StoreShape::Current)
        sample::AddModernDemoContent(builder);
    else
        sample::AddDemoContent(builder);
}

// Gives nullopt for a missing key and for a node that is not a real, so a test can tell "no
// coordinate" from a coordinate of 0.
std::optional<double> Real(plist_t dict, const char *key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_REAL)
        return std::nullopt;
    double value = 0;
    plist_get_real_val(node, &value);
    return value;
}

// A null array gives an empty vector. An element without a string gives "", so later entries keep
// their positions.
std::vector<std::string> Texts(plist_t array)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; array && i < Count(array); ++i) {
        // libplist hands back an allocated copy that the caller must free. Starting from null
        // covers a node that yields no string, and freeing null is harmless.
        char *s = nullptr;
        plist_get_string_val(At(array, i), &s);
        out.emplace_back(s ? s : "");
        std::free(s);
    }
    return out;
}

// "kind|from me|sender name|text" of each message.
std::vector<std::string> Lines(plist_t chat)
{
    std::vector<std::string> out;
    plist_t messages = plist_dict_get_item(chat, ZV_KEY_CHAT_MESSAGES);
    for (uint32_t i = 0; i < Count(messages); ++i) {
        plist_t m = At(messages, i);
        // Absent fields become "?" or 9, values the expected lines never use, so an absent field
        // cannot pass for an empty one. For example, "image|1||" demands a sender name and a text
        // that are both present and empty.
        out.push_back(
            Str(m, ZV_KEY_WA_KIND).value_or("?") + "|" + std::to_string(UInt(m, ZV_KEY_MESSAGE_TYPE).value_or(9)) +
            "|" + Str(m, ZV_KEY_MESSAGE_SENDER_NAME).value_or("?") + "|" + Str(m, ZV_KEY_MESSAGE_TEXT).value_or("?"));
    }
    return out;
}

}  // namespace

TEST(WhatsAppKind, ReadsChatsGroupsMediaAndTheLogFromBothShapes)
{
    const sample::WhatsAppSampleCounts counts;
    for (const ShapeCase &c : kShapes) {
        SCOPED_TRACE(c.label);
        const bool current = c.shape == StoreShape::Current;
        // A fresh scan for each row keeps the two demo backups apart.
        SampleScan scan;
        FillDemo(scan.builder, c.shape);
        Tree chats = scan.Extract(KindWhatsApp);
        // Fatal, because the code below indexes chats 0 and 1. A failure here ends the whole test,
        // including any shape still to come.
        ASSERT_EQ(Count(chats.get()), uint32_t(counts.chats)) << "the status session is no chat";

        plist_t one = At(chats.get(), 0);
        EXPECT_EQ(Str(one, ZV_KEY_CHAT_ANOTHER), c.partnerName);
        EXPECT_EQ(Str(one, ZV_KEY_CHAT_GROUP), "NO");
        EXPECT_EQ(Str(one, ZV_KEY_CHAT_PHONE)->find("@s.whatsapp.net") != std::string::npos, true);
        EXPECT_EQ(Lines(one),
                  (std::vector<std::string>{
                      "text|0|" + c.partnerSays + "|Are you coming to the climbing gym later?", "image|1||",
                      "system|0|" + c.partnerSays + "|Messages and calls are end-to-end encrypted.",
                      "text|0|" + c.partnerSays + "|See you at six!",  // only in the -wal
                  }));
        plist_t picture = At(plist_dict_get_item(one, ZV_KEY_CHAT_MESSAGES), 1);
        // An outgoing message carries an empty sender; a missing key would fail here.
        EXPECT_EQ(Str(picture, ZV_KEY_MESSAGE_SENDER), "");
        const std::string file = Str(picture, ZV_KEY_WA_FILE_NAME).value_or("");
        // The attachment list must hold exactly the file name. If both were absent, this would
        // still fail: no list gives {}, while the fallback name gives {""}.
        EXPECT_EQ(Texts(plist_dict_get_item(picture, ZV_KEY_MESSAGE_ATTACHMENTS)), std::vector<std::string>{file});
        // rfind with position 0 tries only the start of the string, so a result of 0 means "begins
        // with this prefix".
        EXPECT_EQ(Str(picture, ZV_KEY_WA_QUERY_PATH)->rfind("Message/Media/", 0), 0u);
        ASSERT_TRUE(Str(picture, ZV_KEY_FILE_PATH));
        // The reported size is checked against the bytes of the extracted file itself.
        EXPECT_EQ(UInt(picture, ZV_KEY_FILE_SIZE), testsupport::ReadBytes(*Str(picture, ZV_KEY_FILE_PATH)).size());
        EXPECT_FALSE(Real(picture, ZV_KEY_WA_LATITUDE)) << "a picture's coordinate columns are no place";

        plist_t group = At(chats.get(), 1);
        EXPECT_EQ(Str(group, ZV_KEY_CHAT_ANOTHER), "Climbing Sunday");
        EXPECT_EQ(Str(group, ZV_KEY_CHAT_GROUP), "YES");
        EXPECT_EQ(Texts(plist_dict_get_item(group, ZV_KEY_CHAT_MEMBER_NAMES)),
                  (std::vector<std::string>{"Coach Rita", c.memberName, current ? "Kenji \xF0\x9F\x8F\x94" : ""}));
        // The third member has a name only in the current shape. In the older one the name is
        // empty, yet the member still holds a place in the list and still sends the location
        // message.
        const std::string stranger = current ? "Kenji \xF0\x9F\x8F\x94" : "";
        EXPECT_EQ(Lines(group),
                  (std::vector<std::string>{
                      "event|0|Coach Rita|",
                      "text|0|Coach Rita|Sunday 9am at the crag \xF0\x9F\xA7\x97",
                      "image|0|" + c.memberName + "|The view from the top",
                      "voice|1||",
                      "location|0|" + stranger + "|",
                      "document|0|" + c.memberName + "|",
                  }));
        plist_t messages = plist_dict_get_item(group, ZV_KEY_CHAT_MESSAGES);
        EXPECT_EQ(Str(At(messages, 1), ZV_KEY_MESSAGE_SENDER), "33612345678@s.whatsapp.net")
            << "the member, not the group";
        EXPECT_TRUE(plist_dict_get_item(At(messages, 0), ZV_KEY_MESSAGE_EVENT));
        plist_t voice = At(messages, 3);
        EXPECT_TRUE(Str(voice, ZV_KEY_FILE_PATH));
        // The older shape must leave the duration out altogether; a reported 0 would fail against
        // nullopt.
        EXPECT_EQ(UInt(voice, ZV_KEY_WA_DURATION), current ? std::optional<uint64_t>(7) : std::nullopt);
        plist_t place = At(messages, 4);
        // Exact comparison: the coordinates must come through without rounding.
        EXPECT_EQ(Real(place, ZV_KEY_WA_LATITUDE), counts.latitude);
        EXPECT_EQ(Real(place, ZV_KEY_WA_LONGITUDE), counts.longitude);
        plist_t document = At(messages, 5);
        // A document whose file is absent is still listed: flagged missing and without a file
        // path, but with its query path and, in the current shape, its title.
        EXPECT_TRUE(Flag(document, ZV_KEY_WA_MISSING));
        EXPECT_FALSE(Str(document, ZV_KEY_FILE_PATH));
        EXPECT_EQ(Str(document, ZV_KEY_WA_TITLE), current ? std::optional<std::string>("Route topo.pdf") : std::nullopt);
        EXPECT_EQ(Str(document, ZV_KEY_WA_QUERY_PATH)->rfind("Message/Media/", 0), 0u) << "no folder twice";
    }
}

TEST(WhatsAppKind, StoresWithoutTheirTablesGiveNothing)
{
    struct Case {
        const char *label;
        const char *sql;
        // Expected chat count; when it is not zero, the first chat must also hold exactly one
        // message.
        uint32_t chats;
    };
    // In "bare tables", message (1, 99) belongs to chat 1 but names a media item for which no
    // table exists, and it must survive. Message (2, NULL) names a chat without a row, so it must
    // neither add a chat nor land in chat 1.
    const Case cases[] = {
        {"no tables", "CREATE TABLE other (x);", 0},
        {"chats without a message table",
         "CREATE TABLE ZWACHATSESSION (Z_PK INTEGER PRIMARY KEY, ZCONTACTJID VARCHAR);"
         "INSERT INTO ZWACHATSESSION VALUES (1, '1@s.whatsapp.net');",
         0},
        {"bare tables",
         "CREATE TABLE ZWACHATSESSION (Z_PK INTEGER PRIMARY KEY);"
         "CREATE TABLE ZWAMESSAGE (ZCHATSESSION INTEGER, ZMEDIAITEM INTEGER);"
         "INSERT INTO ZWACHATSESSION VALUES (1); INSERT INTO ZWAMESSAGE VALUES (1, 99), (2, NULL);",
         1},
        {"messages as a view",
         "CREATE TABLE ZWACHATSESSION (Z_PK INTEGER PRIMARY KEY);"
         "CREATE TABLE t (ZCHATSESSION INTEGER); CREATE VIEW ZWAMESSAGE AS SELECT * FROM t;",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SampleScan scan;
        // Fatal, since a database that was never added would also give no chats and let the zero
        // cases pass for the wrong reason.
        ASSERT_TRUE(scan.builder.AddDatabase("AppDomainGroup-group.net.whatsapp.WhatsApp.shared", "ChatStorage.sqlite",
                                             [&](sqlite3 *db) { sample::Exec(db, c.sql); }));
        Tree chats = scan.Extract(KindWhatsApp);
        EXPECT_EQ(Count(chats.get()), c.chats);
        if (c.chats) {
            EXPECT_EQ(Count(plist_dict_get_item(At(chats.get(), 0), ZV_KEY_CHAT_MESSAGES)), 1u);
        }
    }
}

TEST(VoicemailKind, ReadsCallersDeletedAndMissingAudioFromBothShapes)
{
    const sample::VoicemailSampleCounts counts;
    for (const ShapeCase &c : kShapes) {
        SCOPED_TRACE(c.label);
        SampleScan scan;
        FillDemo(scan.builder, c.shape);
        Tree items = scan.Extract(KindVoicemail);
        ASSERT_EQ(Count(items.get()), uint32_t(counts.voicemails));
        std::vector<std::string> rows;
        int deleted = 0, missing = 0;
        for (uint32_t i = 0; i < Count(items.get()); ++i) {
            plist_t v = At(items.get(), i);
            rows.push_back(Str(v, ZV_KEY_VOICEMAIL_NAME).value_or("?") + "|" +
                           Str(v, ZV_KEY_VOICEMAIL_DURATION).value_or("?"));
            // Each flag adds 0 or 1. The totals are compared after the loop, where items 2 and 3
            // are also checked by position.
            deleted += Flag(v, ZV_KEY_VOICEMAIL_DELETED);
            missing += Flag(v, ZV_KEY_VOICEMAIL_MISSING);
            // Files are numbered from 1 and items from 0, so item 0 expects "1.amr". The path is
            // required even when the audio is missing.
            EXPECT_EQ(Str(v, ZV_KEY_VOICEMAIL_QUERY_PATH), "Library/Voicemail/" + std::to_string(i + 1) + ".amr");
            if (Flag(v, ZV_KEY_VOICEMAIL_MISSING)) {
                EXPECT_FALSE(Str(v, ZV_KEY_FILE_PATH));
            } else {
                ASSERT_TRUE(Str(v, ZV_KEY_FILE_PATH));
                EXPECT_EQ(UInt(v, ZV_KEY_FILE_SIZE), testsupport::ReadBytes(*Str(v, ZV_KEY_FILE_PATH)).size());
                EXPECT_TRUE(UInt(v, ZV_KEY_FILE_MODIFIED));
            }
        }
        // Items 1 and 3 both have an empty name, for different reasons: the caller checks below
        // show that item 1 has no number at all, while item 3 has a number but no name to go with
        // it.
        EXPECT_EQ(rows,
                  (std::vector<std::string>{c.partnerName + "|00:00:23", "|00:00:09", c.partnerName + "|00:00:41",
                                            "|00:00:15"}));
        EXPECT_EQ(deleted, counts.deleted);
        EXPECT_TRUE(Flag(At(items.get(), 2), ZV_KEY_VOICEMAIL_DELETED));
        EXPECT_EQ(missing, counts.missingAudio);
        EXPECT_TRUE(Flag(At(items.get(), 3), ZV_KEY_VOICEMAIL_MISSING));
        EXPECT_EQ(Str(At(items.get(), 1), ZV_KEY_VOICEMAIL_CALLER), "") << "a withheld number";
        EXPECT_EQ(Str(At(items.get(), 3), ZV_KEY_VOICEMAIL_CALLER), "+13125550987");
    }
}
