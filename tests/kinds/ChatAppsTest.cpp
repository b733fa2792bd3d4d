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

struct ShapeCase {
    const char *label;
    StoreShape shape;
    std::string partnerName;  // the address book's, by number
    std::string memberName;
    std::string partnerSays;  // the partner's sender name: a push name comes before the address book
};

const ShapeCase kShapes[] = {
    {"older shapes, Manifest.mbdb", StoreShape::Older, "Emma Hartley", "Daniel Okafor", "Emma Hartley"},
    {"current shapes, Manifest.db", StoreShape::Current, "Ann Lee", "Chlo\xC3\xA9 Martin", "Annie"},
};

void FillDemo(sample::BackupBuilder &builder, StoreShape shape)
{
    if (shape == StoreShape::Current)
        sample::AddModernDemoContent(builder);
    else
        sample::AddDemoContent(builder);
}

bool Flag(plist_t dict, const char *key)
{
    plist_t node = plist_dict_get_item(dict, key);
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN)
        plist_get_bool_val(node, &value);
    return value != 0;
}

std::optional<double> Real(plist_t dict, const char *key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_REAL)
        return std::nullopt;
    double value = 0;
    plist_get_real_val(node, &value);
    return value;
}

std::vector<std::string> Texts(plist_t array)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; array && i < Count(array); ++i) {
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
    plist_t messages = plist_dict_get_item(chat, "message");
    for (uint32_t i = 0; i < Count(messages); ++i) {
        plist_t m = At(messages, i);
        out.push_back(Str(m, "kind").value_or("?") + "|" + std::to_string(UInt(m, "type").value_or(9)) + "|" +
                      Str(m, "sender_name").value_or("?") + "|" + Str(m, "text").value_or("?"));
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
        SampleScan scan;
        FillDemo(scan.builder, c.shape);
        Tree chats = scan.Extract(KindWhatsApp);
        ASSERT_EQ(Count(chats.get()), uint32_t(counts.chats)) << "the status session is no chat";

        plist_t one = At(chats.get(), 0);
        EXPECT_EQ(Str(one, "another"), c.partnerName);
        EXPECT_EQ(Str(one, "group"), "NO");
        EXPECT_EQ(Str(one, "phone")->find("@s.whatsapp.net") != std::string::npos, true);
        EXPECT_EQ(Lines(one),
                  (std::vector<std::string>{
                      "text|0|" + c.partnerSays + "|Are you coming to the climbing gym later?", "image|1||",
                      "system|0|" + c.partnerSays + "|Messages and calls are end-to-end encrypted.",
                      "text|0|" + c.partnerSays + "|See you at six!",  // only in the -wal
                  }));
        plist_t picture = At(plist_dict_get_item(one, "message"), 1);
        EXPECT_EQ(Str(picture, "sender"), "");
        const std::string file = Str(picture, "file_name").value_or("");
        EXPECT_EQ(Texts(plist_dict_get_item(picture, "attachments")), std::vector<std::string>{file});
        EXPECT_EQ(Str(picture, "query_path")->rfind("Message/Media/", 0), 0u);
        ASSERT_TRUE(Str(picture, "path"));
        EXPECT_EQ(UInt(picture, "size"), testsupport::ReadBytes(*Str(picture, "path")).size());
        EXPECT_FALSE(Real(picture, "latitude")) << "a picture's coordinate columns are no place";

        plist_t group = At(chats.get(), 1);
        EXPECT_EQ(Str(group, "another"), "Climbing Sunday");
        EXPECT_EQ(Str(group, "group"), "YES");
        EXPECT_EQ(Texts(plist_dict_get_item(group, "member_names")),
                  (std::vector<std::string>{"Coach Rita", c.memberName, current ? "Kenji \xF0\x9F\x8F\x94" : ""}));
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
        plist_t messages = plist_dict_get_item(group, "message");
        EXPECT_EQ(Str(At(messages, 1), "sender"), "33612345678@s.whatsapp.net") << "the member, not the group";
        EXPECT_TRUE(plist_dict_get_item(At(messages, 0), "event"));
        plist_t voice = At(messages, 3);
        EXPECT_TRUE(Str(voice, "path"));
        EXPECT_EQ(UInt(voice, "duration"), current ? std::optional<uint64_t>(7) : std::nullopt);
        plist_t place = At(messages, 4);
        EXPECT_EQ(Real(place, "latitude"), counts.latitude);
        EXPECT_EQ(Real(place, "longitude"), counts.longitude);
        plist_t document = At(messages, 5);
        EXPECT_TRUE(Flag(document, "missing"));
        EXPECT_FALSE(Str(document, "path"));
        EXPECT_EQ(Str(document, "title"), current ? std::optional<std::string>("Route topo.pdf") : std::nullopt);
        EXPECT_EQ(Str(document, "query_path")->rfind("Message/Media/", 0), 0u) << "no folder twice";
    }
}

TEST(WhatsAppKind, StoresWithoutTheirTablesGiveNothing)
{
    struct Case {
        const char *label;
        const char *sql;
        uint32_t chats;
    };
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
        ASSERT_TRUE(scan.builder.AddDatabase("AppDomainGroup-group.net.whatsapp.WhatsApp.shared", "ChatStorage.sqlite",
                                             [&](sqlite3 *db) { sample::Exec(db, c.sql); }));
        Tree chats = scan.Extract(KindWhatsApp);
        EXPECT_EQ(Count(chats.get()), c.chats);
        if (c.chats) {
            EXPECT_EQ(Count(plist_dict_get_item(At(chats.get(), 0), "message")), 1u);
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
            rows.push_back(Str(v, "name").value_or("?") + "|" + Str(v, "duration").value_or("?"));
            deleted += Flag(v, "deleted");
            missing += Flag(v, "missing");
            EXPECT_EQ(Str(v, "query_path"), "Library/Voicemail/" + std::to_string(i + 1) + ".amr");
            if (Flag(v, "missing")) {
                EXPECT_FALSE(Str(v, "path"));
            } else {
                ASSERT_TRUE(Str(v, "path"));
                EXPECT_EQ(UInt(v, "size"), testsupport::ReadBytes(*Str(v, "path")).size());
                EXPECT_TRUE(UInt(v, "modified"));
            }
        }
        EXPECT_EQ(rows,
                  (std::vector<std::string>{c.partnerName + "|00:00:23", "|00:00:09", c.partnerName + "|00:00:41",
                                            "|00:00:15"}));
        EXPECT_EQ(deleted, counts.deleted);
        EXPECT_TRUE(Flag(At(items.get(), 2), "deleted"));
        EXPECT_EQ(missing, counts.missingAudio);
        EXPECT_TRUE(Flag(At(items.get(), 3), "missing"));
        EXPECT_EQ(Str(At(items.get(), 1), "caller"), "") << "a withheld number";
        EXPECT_EQ(Str(At(items.get(), 3), "caller"), "+13125550987");
    }
}
