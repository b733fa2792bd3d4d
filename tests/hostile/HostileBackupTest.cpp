// Backups built to hurt the reader: every row is one attack on one file, and
// the sound outcome is the backup still listed, the category read as far as
// it safely goes, and the problem named through KindReadProblems.
#include "../kinds/KindsTestSupport.h"
#include "CraftedFiles.h"

#include "PlistGuard.h"
#include "kinds/StoredDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace {

using kindtest::At;
using kindtest::Count;
using kindtest::Str;
using kindtest::Tree;
using kindtest::UInt;
using sample::Exec;

// Forty hex digits, the shape of a device folder's name; a test needing another name passes its
// own to Crafted.
constexpr const char *kDevice = "0123456789abcdef0123456789abcdef01234567";

// A backup written by the sample builder, then tampered with, then listed.
class Crafted {
public:
    explicit Crafted(const std::string &deviceFolder = kDevice) : builder(root.path() + deviceFolder) {}
    ~Crafted()
    {
        // The list goes back through the service that made it, so it is freed before the service
        // is. The temporary folders are members and outlast this body, so the backup's files still
        // exist while the list is being freed.
        if (list)
            service->FreeBackupList(list);
        FreeiDeviceBackupService(service);
    }

    // Call it once per object, after the builder has written: `list` keeps a single result for the
    // destructor to free. The environment setting lives until this function returns, and later
    // extractions work from the list kept here.
    BackupEntry *List()
    {
        testsupport::ScopedEnv env("RESTAVIO_BACKUP_ROOT", root.path().c_str());
        list = service->ListBackups();
        return list;
    }
    Tree Extract(int32_t kind) { return Tree(list ? service->ExtractKind(list, kind) : nullptr); }

    // Problem by kind number (KindReadProblems for the backup's own files).
    std::map<uint64_t, uint64_t> Problems()
    {
        std::map<uint64_t, uint64_t> out;
        Tree problems = Extract(KindReadProblems);
        // An entry without a kind is filed under 999 and one without a problem reads as 0, so an
        // incomplete entry still makes the map non-empty. Two entries for one kind would leave the
        // later one.
        for (uint32_t i = 0; i < Count(problems.get()); ++i)
            out[UInt(At(problems.get(), i), ZV_KEY_PROBLEM_KIND).value_or(999)] =
                UInt(At(problems.get(), i), ZV_KEY_PROBLEM_PROBLEM).value_or(0);
        return out;
    }

    // With a Manifest.db the stored files are spread over subfolders named after the first two
    // characters, so "ab12..." lies at ab/ab12...; otherwise they lie flat in the backup folder.
    // The builder's format must therefore be set before this is asked.
    std::string Stored(const sample::DevicePath &where) const
    {
        const std::string name = sample::StoredNameOf(where.domain, where.path);
        if (builder.format == sample::BackupBuilder::ManifestFormat::Db)
            return builder.folder() + name.substr(0, 2) + "/" + name;
        return builder.folder() + name;
    }

    // ASSERT_TRUE returns from the function it stands in, so this helper has to be void. A failure
    // marks the test as failed but does not stop the caller.
    void Replace(const std::string &path, const std::string &bytes)
    {
        ASSERT_TRUE(sample::WriteFileBytes(path, bytes));
    }

    void ReplaceWithLink(const std::string &path, const std::string &target)
    {
        ::unlink(path.c_str());
        // symlink() refuses a path that already exists, hence the unlink before it. The unlink's
        // own result needs no check, because a leftover file makes this call fail.
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }

    // Must stay declared before `builder`: members are initialised in declaration order, and the
    // constructor builds the builder's folder from root.path().
    testsupport::TempFolder root;
    // Holds the targets of links that lead out of the backup; it is separate from `root`, the
    // folder that List() has scanned.
    testsupport::TempFolder outside{"outside"};
    sample::BackupBuilder builder;
    DataRecoveryService *service = CreateDataRecoveryService();
    BackupEntry *list = nullptr;
};

// One message from one handle that is joined to one chat, so a complete read yields exactly 1. The
// log tests add a second row to this one and tell the two outcomes apart by 2 or 1.
void SmsWithOneChat(sqlite3 *db)
{
    sample::CreateSmsTables(db);
    Exec(db,
         "INSERT INTO handle (ROWID, id, country, service) VALUES (1, '+1 415 555 0132', 'us', 'SMS');"
         "INSERT INTO chat (ROWID, guid, chat_identifier) VALUES (1, 'c1', 'a');"
         "INSERT INTO chat_handle_join VALUES (1, 1);"
         "INSERT INTO message (guid, text, handle_id, country, service, date, is_from_me) VALUES"
         " ('m1', 'settled', 1, 'us', 'SMS', 446860800, 0);");
}

// Call it before builder.Write(), and after choosing the manifest format where the test needs a
// particular one.
void WithSms(Crafted &c)
{
    ASSERT_TRUE(c.builder.AddDatabase(sample::kSmsDb.domain, sample::kSmsDb.path, SmsWithOneChat));
}

uint32_t MessagesOf(plist_t chats)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < Count(chats); ++i)
        n += Count(plist_dict_get_item(At(chats, i), ZV_KEY_CHAT_MESSAGES));
    return n;
}

// `craft` is a plain function pointer, so a row's lambda cannot capture anything; whatever it
// needs has to be reachable through the Crafted it is given.
struct Attack {
    const char *name;
    void (*craft)(Crafted &);
    int32_t kind;     // read after listing; KindReadProblems: listing only
    int32_t problem;  // expected for that kind (or for the backup's files)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Attack. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Attack &attack, std::ostream *out)
{
    *out << attack.name;
}

// Rows that alter a file on disk do so after Write(), once the file exists. The nested Safari
// history is instead handed to the builder as the file's content.
const Attack kAttacks[] = {
    {"Info.plist of 100,000 nested arrays (binary)",
     [](Crafted &c) {
         ASSERT_TRUE(c.builder.Write());
         // Each level takes 5 bytes for the array and 4 for its offset, so 100,000 levels fit in
         // about 900 KB: a limit on file size alone would have to be very low to catch this.
         c.Replace(c.builder.folder() + "Info.plist", crafted::DeepBinaryList(100000));
     },
     KindReadProblems, ReadRefused},
    {"Info.plist of 200,000 nested arrays (XML)",
     [](Crafted &c) {
         ASSERT_TRUE(c.builder.Write());
         // A level costs 15 characters, 7 to open and 8 to close, which makes this file about 3
         // MB.
         c.Replace(c.builder.folder() + "Info.plist", crafted::DeepXmlList(200000));
     },
     KindReadProblems, ReadRefused},
    {"Info.plist naming one object three million times",
     [](Crafted &c) {
         ASSERT_TRUE(c.builder.Write());
         // The list is only two levels deep, so a depth check would let it through; it is the
         // number of references that has to be noticed.
         c.Replace(c.builder.folder() + "Info.plist", crafted::RepeatedReferences(3000000));
     },
     KindReadProblems, ReadRefused},
    {"Manifest.plist copying a 100 KB text 2,000 times",
     [](Crafted &c) {
         ASSERT_TRUE(c.builder.Write());
         // The file is about 102 KB, but a parser that copies the text for each reference would
         // need 2,000 x 100,000 bytes, some 200 MB.
         c.Replace(c.builder.folder() + "Manifest.plist", crafted::RepeatedReferences(2000, 100000));
     },
     KindReadProblems, ReadRefused},
    {"Manifest.db file description of 100,000 nested arrays",
     [](Crafted &c) {
         c.builder.format = sample::BackupBuilder::ManifestFormat::Db;
         WithSms(c);
         ASSERT_TRUE(c.builder.Write());
         ASSERT_TRUE(
             crafted::ReplaceFileDescriptions(c.builder.folder() + "Manifest.db", crafted::DeepBinaryList(100000)));
     },
     // Descriptions are decoded as a category first needs the record.
     KindMessages, ReadRefused},
    {"Manifest.db whose Files is a view repeating itself",
     [](Crafted &c) {
         c.builder.format = sample::BackupBuilder::ManifestFormat::Db;
         WithSms(c);
         ASSERT_TRUE(c.builder.Write());
         // The file still opens as a valid database and the trouble appears only while rows are
         // being stepped, so the expected answer is ReadStopped and not ReadRefused.
         ASSERT_TRUE(crafted::EndlessView(c.builder.folder() + "Manifest.db", "Files"));
     },
     KindReadProblems, ReadStopped},
    {"Safari History.plist of 100,000 nested arrays",
     [](Crafted &c) {
         c.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path, crafted::DeepBinaryList(100000));
         ASSERT_TRUE(c.builder.Write());
     },
     KindSafari, ReadRefused},
    {"Safari History.plist that is a link to an endless device",
     [](Crafted &c) {
         // The short content gets the file listed in the manifest and stored on disk, ready to be
         // swapped for the link. Reading /dev/zero until its end would not finish.
         c.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path, "bplist00");
         ASSERT_TRUE(c.builder.Write());
         c.ReplaceWithLink(c.Stored(sample::kSafariHistory), "/dev/zero");
     },
     KindSafari, ReadRefused},
    {"sms.db whose chat table is a view repeating itself",
     [](Crafted &c) {
         WithSms(c);
         ASSERT_TRUE(c.builder.Write());
         ASSERT_TRUE(crafted::EndlessView(c.Stored(sample::kSmsDb), "chat"));
     },
     KindMessages, ReadStopped},
    {"sms.db that is a FIFO",
     [](Crafted &c) {
         WithSms(c);
         ASSERT_TRUE(c.builder.Write());
         ::unlink(c.Stored(sample::kSmsDb).c_str());
         // Opening a FIFO for reading normally blocks until some writer opens it, so a plain open
         // would hang the test here.
         ASSERT_EQ(::mkfifo(c.Stored(sample::kSmsDb).c_str(), 0600), 0);
     },
     KindMessages, ReadRefused},
    {"sms.db that is a link to a database outside the backup",
     [](Crafted &c) {
         WithSms(c);
         ASSERT_TRUE(c.builder.Write());
         const std::string secret = c.outside / "secret.db";
         // The link's target is a complete, readable database, so the refusal has to come from the
         // link itself and not from bad content. rename() works within one file system, so both
         // temporary folders must share one.
         ASSERT_EQ(::rename(c.Stored(sample::kSmsDb).c_str(), secret.c_str()), 0);
         c.ReplaceWithLink(c.Stored(sample::kSmsDb), secret);
     },
     KindMessages, ReadRefused},
    {"sms.db in a stored-file folder that is a link to outside",
     [](Crafted &c) {
         c.builder.format = sample::BackupBuilder::ManifestFormat::Db;
         WithSms(c);
         ASSERT_TRUE(c.builder.Write());
         const std::string stored = c.Stored(sample::kSmsDb);
         // The database itself stays a regular file and only the folder above it becomes a link,
         // so a check of the last path component alone would miss it. The row needs the
         // Manifest.db layout, where stored files have such a subfolder.
         const std::string folder = stored.substr(0, stored.rfind('/'));
         const std::string away = c.outside / "moved";
         ASSERT_EQ(::rename(folder.c_str(), away.c_str()), 0);
         ASSERT_EQ(::symlink(away.c_str(), folder.c_str()), 0);
     },
     KindMessages, ReadRefused},
};

class HostileBackup : public ::testing::TestWithParam<Attack> {};

TEST_P(HostileBackup, IsListedAndNamesTheProblem)
{
    const Attack &attack = GetParam();
    Crafted c;
    // A failed ASSERT inside the row's lambda returns only from that lambda; the failure is
    // recorded and the test goes on from here.
    attack.craft(c);
    BackupEntry *entry = c.List();
    ASSERT_NE(entry, nullptr) << "the backup must still be listed";
    EXPECT_EQ(entry->next, nullptr);
    // The category is read before Problems() is asked, because its problem comes to light during
    // that reading. For KindReadProblems the listing alone has to bring it out.
    if (attack.kind != KindReadProblems) {
        Tree items = c.Extract(attack.kind);
        // Multiplying by zero leaves the number of messages open, as the table does not lay down
        // how much gets through; what counts is that the returned tree can be walked.
        EXPECT_EQ(MessagesOf(items.get()) * 0, 0u);  // read without crash or hang
    }
    const auto problems = c.Problems();
    // Looked up with find(), so a kind that was not reported fails the test instead of reading as
    // 0.
    const auto found = problems.find(uint64_t(attack.kind));
    ASSERT_NE(found, problems.end());
    EXPECT_EQ(found->second, uint64_t(attack.problem));
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileBackup, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<Attack> &info) {
                             // GoogleTest wants names of letters, digits and underscores, so
                             // "sms.db that is a FIFO" becomes sms_db_that_is_a_FIFO. Names must
                             // also be unique, so two rows may not differ in punctuation alone.
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The counterpart to the attacks: a reader that refused everything could satisfy many of the rows
// above but would fail here. Problems are asked for last, so that they cover the listing and both
// readings.
TEST(HostileBackup, SoundBackupHasNoProblems)
{
    Crafted c;
    WithSms(c);
    c.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path,
                      sample::EncodeHistoryPlist({{"https://example.com/", "Example", 446860800, 2}}));
    ASSERT_TRUE(c.builder.Write());
    BackupEntry *entry = c.List();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->deviceName, "Sample iPhone");
    Tree chats = c.Extract(KindMessages);
    EXPECT_EQ(MessagesOf(chats.get()), 1u);
    Tree history = c.Extract(KindSafari);
    EXPECT_EQ(Count(history.get()), 1u);
    EXPECT_TRUE(c.Problems().empty());
}

// Older databases may hold a zero byte inside a text; what follows it is
// part of the message too.
TEST(HostileBackup, TextAfterAZeroByteIsKept)
{
    Crafted c;
    ASSERT_TRUE(c.builder.AddDatabase(sample::kSmsDb.domain, sample::kSmsDb.path, [](sqlite3 *db) {
        SmsWithOneChat(db);
        // SQLite keeps the zero byte inside the value, so a reader that took the text as a C
        // string would return just "before".
        Exec(db, "UPDATE message SET text = 'before' || char(0) || 'after';");
    }));
    ASSERT_TRUE(c.builder.Write());
    ASSERT_NE(c.List(), nullptr);
    Tree chats = c.Extract(KindMessages);
    ASSERT_EQ(MessagesOf(chats.get()), 1u);
    // The zero byte comes out as U+FFFD. The literal is split because "a" and "f" are hex digits
    // and would otherwise be taken into the \xBD escape.
    EXPECT_EQ(Str(At(plist_dict_get_item(At(chats.get(), 0), ZV_KEY_CHAT_MESSAGES), 0), ZV_KEY_MESSAGE_TEXT),
              "before\xEF\xBF\xBD"
              "after");
}

// A runaway statement on real tables: the budget stops it, the category
// says so. The budget is lowered so that even this small database spends it.
TEST(HostileBackup, SpentQueryBudgetStopsTheCategory)
{
    Crafted c;
    WithSms(c);
    ASSERT_TRUE(c.builder.Write());
    ASSERT_NE(c.List(), nullptr);
    // Lowered after List(), so the listing runs under the usual budget and just the category
    // spends this one.
    zvib::SetQueryBudget(0, 0);
    Tree chats = c.Extract(KindMessages);
    // The budget is not tied to one service, so it is put back before any check: an early return
    // from a failed ASSERT would leave it at zero for later tests.
    zvib::SetQueryBudget(500000000, 1000);
    EXPECT_EQ(MessagesOf(chats.get()), 0u);
    EXPECT_EQ(c.Problems()[KindMessages], uint64_t(ReadStopped));
    // The next reading starts a fresh connection with the full budget.
    Tree again = c.Extract(KindMessages);
    EXPECT_EQ(MessagesOf(again.get()), 1u);
    // A complete reading clears what the stopped one reported; the problems describe the latest
    // reading of a category.
    EXPECT_TRUE(c.Problems().empty());
}

// The second callback's row stays in the write-ahead log: a reader that uses the log finds 2
// messages, one that sees only the main file finds 1. Unlike WithSms, this also writes the backup.
void WalSms(Crafted &c)
{
    ASSERT_TRUE(
        sample::AddWalDatabase(c.builder, sample::kSmsDb.domain, sample::kSmsDb.path, SmsWithOneChat, [](sqlite3 *db) {
            Exec(db,
                 "INSERT INTO message (guid, text, handle_id, country, service, date, is_from_me) VALUES"
                 " ('m2', 'only in the log', 1, 'us', 'SMS', 446860900, 1);");
        }));
    ASSERT_TRUE(c.builder.Write());
}

std::vector<std::string> CopiesIn(const std::string &folder)
{
    std::vector<std::string> found;
    // rfind with position 0 can match only at the start, which makes it a prefix test. Directory
    // order is unspecified, so comparing two results is dependable only while there is at most one
    // copy.
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("restavio-db-", 0) == 0)
            found.push_back(e.path().string());
    return found;
}

// Both message categories read sms.db and its log from one copy, made once
// and gone with the list.
TEST(HostileBackup, LogIsCopiedOncePerListAndRemovedWithIt)
{
    testsupport::TempFolder temp("tmpdir");
    testsupport::ScopedEnv tmpdir("TMPDIR", temp.dir().c_str());
    // Held by pointer so that the list and the service can be destroyed in mid-test, while the
    // temporary folder is still there to be inspected.
    auto c = std::make_unique<Crafted>();
    WalSms(*c);
    ASSERT_NE(c->List(), nullptr);
    Tree chats = c->Extract(KindMessages);
    EXPECT_EQ(MessagesOf(chats.get()), 2u);
    const auto first = CopiesIn(temp.dir());
    ASSERT_EQ(first.size(), 1u);
    struct stat before {};
    ASSERT_EQ(::stat((first[0] + "/db").c_str(), &before), 0);
    Tree attachments = c->Extract(KindMessageAttachments);
    Tree chatsAgain = c->Extract(KindMessages);
    EXPECT_EQ(MessagesOf(chatsAgain.get()), 2u);
    EXPECT_EQ(CopiesIn(temp.dir()), first);
    struct stat after {};
    ASSERT_EQ(::stat((first[0] + "/db").c_str(), &after), 0);
    // An equal path could still hold a file written anew, so the inode numbers are compared too.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(c->Problems().empty());
    c.reset();
    EXPECT_TRUE(CopiesIn(temp.dir()).empty());
}

// No place for the copy: the settled rows are shown and the category says
// that the log's rows are missing, instead of passing for complete.
TEST(HostileBackup, LogThatCannotBeCopiedIsNamed)
{
    Crafted c;
    WalSms(c);
    testsupport::ScopedEnv tmpdir("TMPDIR", "/nonexistent-folder-for-copies");
    ASSERT_NE(c.List(), nullptr);
    Tree chats = c.Extract(KindMessages);
    EXPECT_EQ(MessagesOf(chats.get()), 1u);
    EXPECT_EQ(c.Problems()[KindMessages], uint64_t(ReadLogMissing));
}

// A folder name that is not UTF-8 (Latin-1 "Gerät"): the stored file's
// exact bytes come with the item, and they open the file.
TEST(HostileBackup, StoredPathsKeepTheFolderBytes)
{
    // In UTF-8 the byte E4 opens a three-byte sequence, and the "t" after it cannot continue one,
    // so the name is invalid as UTF-8.
    Crafted c("Ger\xE4t-backup");
    c.builder.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "not really a photo");
    ASSERT_TRUE(c.builder.AddDatabase(sample::kPhotosDb.domain, sample::kPhotosDb.path, [](sqlite3 *db) {
        sample::CreatePhotosTables(db);
        Exec(db, "INSERT INTO ZGENERICASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES (1, 'DCIM/100APPLE', 'IMG_0001.JPG');");
    }));
    ASSERT_TRUE(c.builder.Write());
    ASSERT_NE(c.List(), nullptr);
    Tree photos = c.Extract(KindCameraRoll);
    ASSERT_EQ(Count(photos.get()), 1u);
    plist_t photo = At(photos.get(), 0);
    plist_t bytes = plist_dict_get_item(photo, ZV_KEY_FILE_PATH_BYTES);
    ASSERT_NE(bytes, nullptr);
    uint64_t length = 0;
    // The pointer leads into the node, which belongs to `photos`: it is not freed here, and the
    // bytes are taken by length because they need not end in a zero.
    const char *data = plist_get_data_ptr(bytes, &length);
    const std::string path(data, size_t(length));
    EXPECT_EQ(path, c.builder.folder() + sample::StoredNameOf("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG"));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // The shown text is valid UTF-8, the broken byte repaired.
    const auto shown = Str(photo, ZV_KEY_FILE_PATH);
    ASSERT_TRUE(shown.has_value());
    EXPECT_NE(shown->find("Ger\xEF\xBF\xBDt-backup"), std::string::npos);
}

TEST(PlistGuard, AcceptsDeviceListsAndRefusesCraftedOnes)
{
    sample::DeviceFacts facts;
    for (bool binary : {true, false}) {
        facts.binaryPlists = binary;
        const std::string info = sample::EncodeInfoPlist(facts);
        EXPECT_TRUE(zvib::PlistWithinLimits(info.data(), info.size(), zvib::kBackupInfoLimits)) << binary;
    }
    struct Case {
        const char *name;
        std::string bytes;
        bool fits;
    };
    // The pairs at 64 and 65 pin the depth limit from both sides in both encodings;
    // DeepBinaryList(64) is 63 arrays holding one another plus an empty innermost one. Reference 7
    // points past a list whose only object is number 0. The self-reference is built with
    // std::string(1, '\0') because a "\0" literal would append nothing.
    const Case cases[] = {
        {"64 levels, binary", crafted::DeepBinaryList(64), true},
        {"65 levels, binary", crafted::DeepBinaryList(65), false},
        {"64 levels, XML", crafted::DeepXmlList(64), true},
        {"65 levels, XML", crafted::DeepXmlList(65), false},
        {"a million references", crafted::RepeatedReferences(1 << 20), false},
        {"a thousand references", crafted::RepeatedReferences(1000), true},
        {"reference past the objects", crafted::BinaryList({crafted::ArrayHead(1) + "\x07"}, 1), false},
        {"array naming itself", crafted::BinaryList({crafted::ArrayHead(1) + std::string(1, '\0')}, 1), false},
        {"XML not well-formed", "<plist><array></plist>", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zvib::PlistWithinLimits(c.bytes.data(), c.bytes.size(), zvib::kBackupInfoLimits), c.fits) << c.name;
}

// Trees deeper than the free of the list library can take are taken apart
// from the leaves.
TEST(PlistGuard, FreesTreesOfAnyDepth)
{
    plist_t root = plist_new_array();
    plist_t node = root;
    // Dictionaries and arrays alternate, so the freeing has to cope with both kinds a million
    // levels down. Every thousandth step also hangs a string on the root, 1,000 in all, which
    // makes the tree wide as well as deep.
    for (int i = 0; i < 1000000; ++i) {
        plist_t child = (i % 2) ? plist_new_array() : plist_new_dict();
        if (plist_get_node_type(node) == PLIST_ARRAY)
            plist_array_append_item(node, child);
        else
            plist_dict_set_item(node, "k", child);
        if (i % 1000 == 0)
            plist_array_append_item(root, plist_new_string("wide"));
        node = child;
    }
    // Each child belongs to the container it was put in, so this one call has to release the whole
    // tree. Returning from it without exhausting the stack is the result being tested.
    zvib::FreePlistTree(root);
    SUCCEED();
}

}  // namespace
