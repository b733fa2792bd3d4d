// The sample WhatsApp store and voicemail database. Table shapes follow the
// columns the devices write (Core Data's Z_ columns, the voicemail table);
// the counts match WhatsAppSampleCounts and VoicemailSampleCounts.
#include "ChatAppStores.h"

#include "DeviceDatabases.h"
#include "Images.h"
#include "SampleSql.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace sample {

namespace {

// Adds a WhatsApp chat store and a voicemail database to a backup, in an older or a current column
// set, together with their media files. AddWhatsAppStore hands AddWalDatabase two callbacks: one
// creates the tables and writes the settled rows, the other adds one message meant for the
// write-ahead log. Rows refer to each other by fixed ids (sessions, group members, messages,
// media), so an id changed in one list has to change in the others. The shape passed to the table
// creation and to the inserts must be the same, because the column lists differ.
constexpr const char kWhatsAppDomain[] = "AppDomainGroup-group.net.whatsapp.WhatsApp.shared";
constexpr const char kGroupJid[] = "120363025246125888@g.us";
constexpr const char kCoachJid[] = "33612345678@s.whatsapp.net";

// The current shape splices its extra columns into the middle of the older ones, so column
// positions differ between shapes and the inserts below name their columns instead of counting on
// order.
void CreateWhatsAppTables(sqlite3 *db, StoreShape shape)
{
    const bool current = shape == StoreShape::Current;
    Exec(db,
         std::string("CREATE TABLE ZWACHATSESSION (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,") +
             (current ? " ZARCHIVED INTEGER, ZSESSIONTYPE INTEGER, ZUNREADCOUNT INTEGER," : "") +
             " ZCONTACTJID VARCHAR, ZPARTNERNAME VARCHAR, ZLASTMESSAGEDATE TIMESTAMP);");
    Exec(db,
         std::string("CREATE TABLE ZWAMESSAGE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
                     " ZCHATSESSION INTEGER, ZGROUPMEMBER INTEGER,") +
             (current ? " ZMEDIAITEM INTEGER, ZSTARRED INTEGER, ZSENTDATE TIMESTAMP, ZSTANZAID VARCHAR," : "") +
             " ZISFROMME INTEGER, ZMESSAGETYPE INTEGER, ZMESSAGEDATE TIMESTAMP, ZFROMJID VARCHAR,"
             " ZTOJID VARCHAR, ZTEXT VARCHAR);");
    Exec(db,
         "CREATE TABLE ZWAGROUPMEMBER (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
         " ZCHATSESSION INTEGER, ZISADMIN INTEGER, ZMEMBERJID VARCHAR, ZCONTACTNAME VARCHAR);");
    Exec(db,
         std::string("CREATE TABLE ZWAMEDIAITEM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
                     " ZMESSAGE INTEGER, ZMEDIALOCALPATH VARCHAR, ZLATITUDE FLOAT, ZLONGITUDE FLOAT,"
                     " ZFILESIZE INTEGER") +
             (current ? ", ZTITLE VARCHAR, ZMOVIEDURATION INTEGER, ZMEDIAURL VARCHAR" : "") + ");");
    if (current)
        Exec(db,
             "CREATE TABLE ZWAPROFILEPUSHNAME (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
             " ZJID VARCHAR, ZPUSHNAME VARCHAR);");
    // Z_ENT here is the number the inserts write into their own Z_ENT column: 1 for sessions, 2
    // for messages, 3 for members, 4 for media. Keep Z_MAX at or above the highest Z_PK in use;
    // messages reach 11 under 20, media 5 under 6.
    Exec(db,
         "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
         "INSERT INTO Z_PRIMARYKEY VALUES (1, 'WAChatSession', 0, 3), (2, 'WAMessage', 0, 20),"
         " (3, 'WAGroupMember', 0, 3), (4, 'WAMediaItem', 0, 6);");
}

// One message independent of the shape. InsertMessage turns a zero member or media and a null
// string into SQL NULL; date counts seconds after 2001.
struct SampleMessage {
    int64_t id, chat, member;  // member 0: none
    bool fromMe;
    int64_t type;
    double date;
    const char *fromJid;
    const char *text;  // null: NULL
    int64_t media;     // 0: none
};

// The bound values follow the order of the question marks, so a new column needs both changed. The
// current shape binds the date twice, as message and sent date, and stores the media id; the older
// one has no column for that, and there a media item is found through its ZMESSAGE alone.
void InsertMessage(sqlite3 *db, StoreShape shape, const SampleMessage &m)
{
    const Value text = m.text ? Value(std::string(m.text)) : Value(nullptr);
    const Value member = m.member ? Value(m.member) : Value(nullptr);
    const Value from = m.fromJid ? Value(std::string(m.fromJid)) : Value(nullptr);
    if (shape == StoreShape::Current)
        Run(db,
            "INSERT INTO ZWAMESSAGE (Z_PK, Z_ENT, Z_OPT, ZCHATSESSION, ZGROUPMEMBER, ZMEDIAITEM, ZSTARRED, ZISFROMME,"
            " ZMESSAGETYPE, ZMESSAGEDATE, ZSENTDATE, ZFROMJID, ZTEXT) VALUES (?,2,1,?,?,?,0,?,?,?,?,?,?)",
            {m.id, m.chat, member, m.media ? Value(m.media) : Value(nullptr), int64_t(m.fromMe), m.type, m.date, m.date,
             from, text});
    else
        Run(db,
            "INSERT INTO ZWAMESSAGE (Z_PK, Z_ENT, Z_OPT, ZCHATSESSION, ZGROUPMEMBER, ZISFROMME, ZMESSAGETYPE,"
            " ZMESSAGEDATE, ZFROMJID, ZTEXT) VALUES (?,2,1,?,?,?,?,?,?,?)",
            {m.id, m.chat, member, int64_t(m.fromMe), m.type, m.date, from, text});
}

// title and duration reach the database in the current shape alone. In the older one the name of
// the location and the length of the voice note are dropped.
struct SampleMedia {
    int64_t id, message;
    const char *localPath;  // null: NULL
    double latitude, longitude;
    int64_t size;
    const char *title;
    int64_t duration;
};

void InsertMedia(sqlite3 *db, StoreShape shape, const SampleMedia &m)
{
    const Value path = m.localPath ? Value(std::string(m.localPath)) : Value(nullptr);
    if (shape == StoreShape::Current)
        Run(db,
            "INSERT INTO ZWAMEDIAITEM (Z_PK, Z_ENT, Z_OPT, ZMESSAGE, ZMEDIALOCALPATH, ZLATITUDE, ZLONGITUDE,"
            " ZFILESIZE, ZTITLE, ZMOVIEDURATION) VALUES (?,4,1,?,?,?,?,?,?,?)",
            {m.id, m.message, path, m.latitude, m.longitude, m.size,
             m.title ? Value(std::string(m.title)) : Value(nullptr), m.duration});
    else
        Run(db,
            "INSERT INTO ZWAMEDIAITEM (Z_PK, Z_ENT, Z_OPT, ZMESSAGE, ZMEDIALOCALPATH, ZLATITUDE, ZLONGITUDE,"
            " ZFILESIZE) VALUES (?,4,1,?,?,?,?,?)",
            {m.id, m.message, path, m.latitude, m.longitude, m.size});
}

// Gives 440 bytes: 4 of signature, 28 zeros, 8 of OpusHead and 400 of a pattern that depends on
// the seed. Seeds that are equal modulo 256 give equal bytes.
std::string VoiceNote(uint32_t seed)
{
    // The container's signature and a little payload: enough to copy.
    std::string bytes = "OggS";
    bytes.append(28, '\0');
    bytes += "OpusHead";
    for (uint32_t i = 0; i < 400; ++i)
        bytes += char((seed * 31 + i * 7) & 0xFF);
    return bytes;
}

}  // namespace

void AddWhatsAppStore(BackupBuilder &builder, StoreShape shape, const ChatAppPeople &people)
{
    // The location's coordinates are read from the struct meant for tests, so the row and the
    // expected place cannot drift apart.
    const WhatsAppSampleCounts counts;
    const std::string partnerJid = people.partner + "@s.whatsapp.net";
    const std::string memberJid = people.member + "@s.whatsapp.net";
    const std::string strangerJid = people.stranger + "@s.whatsapp.net";
    // The store names this file from Media/ on, while it lies under Message/; the AddFile calls
    // below put that folder in front, and a reader has to do the same.
    const std::string picture = "Media/" + partnerJid + "/a/3/a3f1c2d4-5b6e-4f70-8a91-b2c3d4e5f601.jpg";
    const std::string crag = "Media/" + std::string(kGroupJid) + "/7/b/7b2e9f10-3c4d-4e5f-9a0b-1c2d3e4f5a6b.jpg";
    const std::string voice = "Media/" + std::string(kGroupJid) + "/0/c/0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f.opus";
    // The current app writes some paths with their folder in front.
    const std::string topo = std::string(shape == StoreShape::Current ? "Message/" : "") + "Media/" + kGroupJid +
        "/e/1/e1f0a2b3-c4d5-4e6f-8a9b-0c1d2e3f4a5b.pdf";
    // Made before the rows, because ZFILESIZE takes the size of the very bytes that are added as
    // files later.
    const std::string jpegBytes = MakeJpeg(320, 240, 7301);
    const std::string cragBytes = MakeJpeg(240, 320, 7302);
    const std::string voiceBytes = VoiceNote(7303);
    const double t0 = double(people.appleStart);
    const bool current = shape == StoreShape::Current;

    // Captures by reference and passes c_str() pointers of the strings above, so it has to run
    // before this function returns.
    auto settled = [&](sqlite3 *db) {
        CreateWhatsAppTables(db, shape);
        if (current) {
            // Session 1 has no partner name: a reader must find one in the address book or among
            // the push names. Its last date, t0 + 180, is that of message 4, which comes from the
            // log; the group's t0 + 3900 is that of message 10.
            Run(db,
                "INSERT INTO ZWACHATSESSION (Z_PK, Z_ENT, Z_OPT, ZARCHIVED, ZSESSIONTYPE, ZUNREADCOUNT, ZCONTACTJID,"
                " ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES (1,1,1,0,0,0,?,NULL,?), (2,1,1,0,1,2,?,?,?),"
                " (3,1,1,0,3,0,'status@broadcast','Status',?)",
                {partnerJid, t0 + 180, std::string(kGroupJid), std::string("Climbing Sunday"), t0 + 3900, t0});
            Run(db,
                "INSERT INTO ZWAPROFILEPUSHNAME (Z_PK, Z_ENT, Z_OPT, ZJID, ZPUSHNAME) VALUES (1,5,1,?,?), (2,5,1,?,?)",
                {strangerJid, std::string("Kenji \xF0\x9F\x8F\x94"), partnerJid, std::string("Annie")});
        } else {
            Run(db,
                "INSERT INTO ZWACHATSESSION (Z_PK, Z_ENT, Z_OPT, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE)"
                " VALUES (1,1,1,?,NULL,?), (2,1,1,?,?,?)",
                {partnerJid, t0 + 180, std::string(kGroupJid), std::string("Climbing Sunday"), t0 + 3900});
        }
        // The messages' member column refers to these ids, 1 to 3. Only the coach has a name in
        // the row; the other two are known by their JID alone.
        Run(db,
            "INSERT INTO ZWAGROUPMEMBER (Z_PK, Z_ENT, Z_OPT, ZCHATSESSION, ZISADMIN, ZMEMBERJID, ZCONTACTNAME)"
            " VALUES (1,3,1,2,1,?,'Coach Rita'), (2,3,1,2,0,?,NULL), (3,3,1,2,0,?,NULL)",
            {std::string(kCoachJid), memberJid, strangerJid});
        const char *group = kGroupJid;
        // Id 4 is left out for the log. In a received group message fromJid is the group itself,
        // and the member id says who wrote; the owner's own message 8 has neither.
        const std::vector<SampleMessage> messages = {
            {1, 1, 0, false, 0, t0, partnerJid.c_str(), "Are you coming to the climbing gym later?", 0},
            {2, 1, 0, true, 1, t0 + 60, nullptr, nullptr, 1},
            {3, 1, 0, false, 10, t0 + 120, partnerJid.c_str(), "Messages and calls are end-to-end encrypted.", 0},
            {5, 2, 1, false, 6, t0 + 3600, group, "Coach Rita", 0},
            {6, 2, 1, false, 0, t0 + 3660, group, "Sunday 9am at the crag \xF0\x9F\xA7\x97", 0},
            {7, 2, 2, false, 1, t0 + 3720, group, "The view from the top", 2},
            {8, 2, 0, true, 3, t0 + 3780, nullptr, nullptr, 3},
            {9, 2, 3, false, 5, t0 + 3840, group, nullptr, 4},
            {10, 2, 2, false, 8, t0 + 3900, group, nullptr, 5},
        };
        for (const SampleMessage &m : messages)
            InsertMessage(db, shape, m);
        // Belongs to session 3, which the older shape does not have.
        if (current)
            InsertMessage(db, shape, {11, 3, 0, false, 1, t0 - 60, "status@broadcast", "A story", 0});
        // A picture's coordinate columns hold other numbers: never a place.
        const std::vector<SampleMedia> media = {
            {1, 2, picture.c_str(), 0.75, 1.0, int64_t(jpegBytes.size()), nullptr, 0},
            {2, 7, crag.c_str(), 1.333, 0.5, int64_t(cragBytes.size()), nullptr, 0},
            {3, 8, voice.c_str(), 0, 0, int64_t(voiceBytes.size()), nullptr, 7},
            {4, 9, nullptr, counts.latitude, counts.longitude, 0, "Crag car park", 0},
            {5, 10, topo.c_str(), 0, 0, 48213, "Route topo.pdf", 0},
        };
        // In the current shape the links run both ways: media 3 names message 8, and message 8
        // names media 3. Keep the two lists in step.
        for (const SampleMedia &m : media)
            InsertMedia(db, shape, m);
    };
    // The newest message is only in the log, as on a phone between checkpoints.
    auto inLog = [&](sqlite3 *db) {
        // Id 4 fills the gap left in the settled rows. It is the newest of the one-to-one chat;
        // the group goes on until t0 + 3900.
        InsertMessage(db, shape, {4, 1, 0, false, 0, t0 + 180, partnerJid.c_str(), "See you at six!", 0});
    };
    if (!AddWalDatabase(builder, kWhatsAppDomain, "ChatStorage.sqlite", settled, inLog)) {
        std::fprintf(stderr, "sample backup: the WhatsApp store could not be written\n");
        std::abort();
    }
    builder.AddFile(kWhatsAppDomain, "Message/" + picture, jpegBytes);
    builder.AddFile(kWhatsAppDomain, "Message/" + crag, cragBytes);
    builder.AddFile(kWhatsAppDomain, "Message/" + voice, voiceBytes);
    // The document (topo) is named by the store but not held by the backup.
}

std::string MakeAmrAudio(uint32_t seconds, uint32_t seed)
{
    // "#!AMR\n", then 50 frames a second: a mode-7 header byte and 31 bytes.
    std::string bytes = "#!AMR\n";
    // A frame is 32 bytes, so one second is 6 + 50 * 32 = 1606 bytes, and zero seconds leave the
    // bare signature.
    for (uint32_t frame = 0; frame < seconds * 50; ++frame) {
        // The mode sits in bits 3 to 6: (0x3C >> 3) & 15 = 7.
        bytes += char(0x3C);
        for (int i = 0; i < 31; ++i)
            bytes += char((seed + frame * 13 + uint32_t(i) * 7) & 0xFF);
    }
    return bytes;
}

void AddVoicemailStore(BackupBuilder &builder, StoreShape shape, const ChatAppPeople &people, int64_t unixStart)
{
    const bool current = shape == StoreShape::Current;
    // ChatAppPeople keeps numbers without the plus sign; the sender column here holds them with
    // it.
    const std::string partner = "+" + people.partner;
    builder.AddDatabase("HomeDomain", "Library/Voicemail/voicemail.db", [&](sqlite3 *db) {
        Exec(db,
             std::string("CREATE TABLE voicemail (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, remote_uid INTEGER,"
                         " date INTEGER, token TEXT, sender TEXT, callback_num TEXT, duration INTEGER,") +
                 (current ? " expiration INTEGER, receiver TEXT, label TEXT, uuid TEXT," : "") +
                 " trashed_date INTEGER, flags INTEGER);");
        // 103 is the remote_uid of row 3 (100 plus its id), the voicemail with a trashed date.
        if (current)
            Exec(db,
                 "CREATE TABLE deleted (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, remote_uid INTEGER);"
                 "INSERT INTO deleted (remote_uid) VALUES (103);");
        // Both statements have eight placeholders in the same order, so the one Run call below
        // serves either shape; the extra current columns are literals.
        const char *insert = current ? "INSERT INTO voicemail (ROWID, remote_uid, date, token, sender, callback_num,"
                                       " duration, expiration, receiver, label, trashed_date, flags)"
                                       " VALUES (?,?,?,'Complete',?,?,?,0,'+14155550100',NULL,?,?)"
                                     : "INSERT INTO voicemail (ROWID, remote_uid, date, token, sender, callback_num,"
                                       " duration, trashed_date, flags) VALUES (?,?,?,'Complete',?,?,?,?,?)";
        struct Row {
            int64_t id;
            // Seconds after unixStart. Row 3 arrives at 7200 and is trashed at 9000; a trashed
            // value of 0 marks a voicemail that was not deleted.
            int64_t offset;
            // Null for the withheld number; it is bound to both sender and callback_num.
            Value sender;
            int64_t duration;
            int64_t trashed;
        };
        const std::vector<Row> rows = {
            {1, 0, partner, 23, 0},
            {2, 3600, nullptr, 9, 0},
            {3, 7200, partner, 41, unixStart + 9000},
            {4, 10800, std::string("+13125550987"), 15, 0},
        };
        for (const Row &r : rows)
            Run(db, insert,
                {r.id, 100 + r.id, unixStart + r.offset, r.sender, r.sender, r.duration, r.trashed, int64_t(3)});
    });
    // The fourth message's audio is gone from the backup.
    for (uint32_t id = 1; id <= 3; ++id)
        builder.AddFile("HomeDomain", "Library/Voicemail/" + std::to_string(id) + ".amr", MakeAmrAudio(1, id));
}

}  // namespace sample
