// Encrypted backups opened with their password through the C interface:
// what the password check answers, what an unlocked backup gives (the same
// as its plain twin), stored files without keys or with wrong sizes, and
// that neither the backup folder nor the temporary folder keeps a trace.
#include "DeviceContent.h"
#include "DeviceDatabases.h"
#include "KindsTestSupport.h"
#include "ModernContent.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <thread>

#include <sys/wait.h>

using namespace kindtest;

namespace {

using Format = sample::BackupBuilder::ManifestFormat;
constexpr char kPassword[] = "open sesame \xC3\xA4\xE5\xAF\x86";  // UTF-8, not only ASCII

sample::EncryptionSettings Settings(bool newerKeybag)
{
    sample::EncryptionSettings s;
    s.password = kPassword;
    if (!newerKeybag)
        s.passcodeIterations.reset();
    return s;
}

// XML of a list with one backup folder's name put in place of another's, and
// the bookmarks' "now" dates left out (they follow the clock).
std::string Comparable(plist_t list, const std::string &from, const std::string &to)
{
    if (!list)
        return "<none>";
    plist_t copy = plist_copy(list);
    for (uint32_t i = 0; i < plist_array_get_size(copy); ++i) {
        plist_t item = plist_array_get_item(copy, i);
        if (Str(item, ZV_KEY_SAFARI_TYPE) == std::string("bookmark"))
            plist_dict_remove_item(item, ZV_KEY_SAFARI_LAST_VISITED);
    }
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(copy, &xml, &length);
    std::string text(xml, length);
    plist_to_xml_free(xml);
    plist_free(copy);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string ReadDescriptor(int fd)
{
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, size_t(n));
    close(fd);
    return bytes;
}

// Several backups under one root, listed once.
class Backups {
public:
    Backups() : service_(CreateDataRecoveryService()) {}
    ~Backups()
    {
        Free();
        FreeiDeviceBackupService(service_);
    }
    sample::BackupBuilder &Add(const std::string &name)
    {
        builders_.emplace_back(std::make_unique<sample::BackupBuilder>(root.path() + name));
        return *builders_.back();
    }
    BackupEntry *Entry(const std::string &name)
    {
        if (!list_) {
            for (auto &b : builders_)
                EXPECT_TRUE(b->Write());
            ScopedEnv env("RESTAVIO_BACKUP_ROOT", root.path().c_str());
            list_ = service_->ListBackups();
        }
        for (BackupEntry *e = list_; e; e = e->next)
            if (std::string(e->folder) == root.path() + name + "/")
                return e;
        ADD_FAILURE() << "no entry " << name;
        return nullptr;
    }
    void Free()
    {
        if (list_)
            service_->FreeBackupList(list_);
        list_ = nullptr;
    }
    DataRecoveryService &service() { return *service_; }
    TempRoot root;

private:
    DataRecoveryService *service_;
    std::vector<std::unique_ptr<sample::BackupBuilder>> builders_;
    BackupEntry *list_ = nullptr;
};

// Changes the keybag and the Manifest.db key in a written backup's
// Manifest.plist; an edit that leaves a value empty removes it.
void EditManifestKeys(const std::string &folder, const std::function<void(std::string &, std::string &)> &edit)
{
    const std::string path = folder + "Manifest.plist";
    const std::string bytes = testsupport::ReadBytes(path);
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), uint32_t(bytes.size()), &parsed);
    Tree plist(parsed);
    ASSERT_TRUE(plist);
    auto data = [&](const char *key) {
        plist_t node = plist_dict_get_item(plist.get(), key);
        if (!node)
            return std::string();
        char *v = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &v, &n);
        std::string out(v, n);
        std::free(v);
        return out;
    };
    std::string keybag = data("BackupKeyBag"), manifestKey = data("ManifestKey");
    edit(keybag, manifestKey);
    for (const auto &[key, value] : {std::pair{"BackupKeyBag", keybag}, std::pair{"ManifestKey", manifestKey}}) {
        plist_dict_remove_item(plist.get(), key);
        if (!value.empty())
            plist_dict_set_item(plist.get(), key, plist_new_data(value.data(), value.size()));
    }
    char *bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(plist.get(), &bin, &length);
    testsupport::WriteBytes(path, std::string(bin, length));
    plist_to_bin_free(bin);
}

const int32_t kAllKinds[] = {0, 4, 5, 6, 7, 1, 2, 3, 8, 9, 10, KindWhatsApp, KindVoicemail};

}  // namespace

// For both manifest formats: an unlocked backup gives exactly what the same
// content gives unencrypted (databases with rows in their logs, the Safari
// property list, media paths and sizes, media bytes through OpenStoredFile),
// a category read while locked is read again after the unlock, and nothing
// is written to the backup folder or left in the temporary folder.
TEST(EncryptedBackup, UnlockedBackupsReadLikeTheirPlainTwinsAndLeaveNoTrace)
{
    for (const Format format : {Format::Mbdb, Format::Db}) {
        SCOPED_TRACE(format == Format::Db ? "Manifest.db" : "Manifest.mbdb");
        Backups backups;
        testsupport::TempFolder tmp("encrypted-tmp");
        auto fill = [format](sample::BackupBuilder &b) {
            if (format == Format::Db)
                sample::AddModernDemoContent(b);
            else
                sample::AddDemoContent(b);
        };
        fill(backups.Add("plain"));
        sample::BackupBuilder &locked = backups.Add("locked");
        locked.encryption = Settings(format == Format::Db);
        fill(locked);

        BackupEntry *plain = backups.Entry("plain");
        BackupEntry *entry = backups.Entry("locked");
        ASSERT_TRUE(plain && entry);
        const auto before = Snapshot(locked.folder());
        DataRecoveryService &s = backups.service();
        // The plain twin is read first: its log copies stay for the list's
        // life, elsewhere than the folder watched for decrypted copies.
        std::map<int32_t, Tree> wanted;
        for (int32_t kind : kAllKinds)
            wanted[kind].reset(s.ExtractKind(plain, kind));
        ScopedEnv privateTmp("TMPDIR", tmp.dir().c_str());

        EXPECT_EQ(entry->isEncrypted, 1);
        Tree early(s.ExtractKind(entry, KindContacts));
        EXPECT_EQ(Count(early.get()), 0u);
        const Tree &plainPhotos = wanted[KindCameraRoll];
        ASSERT_GT(Count(plainPhotos.get()), 0u);
        const std::string firstPhoto = *Str(At(plainPhotos.get(), 0), ZV_KEY_FILE_PATH);
        const std::string lockedPhoto = locked.folder() + firstPhoto.substr(backups.root.path().size() + 6);
        EXPECT_EQ(s.OpenStoredFile(entry, lockedPhoto.c_str()), -1) << "still locked";

        EXPECT_EQ(s.UnlockBackup(entry, "open sesame"), 0);
        EXPECT_EQ(s.UnlockBackup(entry, ""), 0);
        EXPECT_EQ(s.UnlockBackup(entry, kPassword), 1);
        EXPECT_EQ(s.UnlockBackup(entry, kPassword), 1) << "unlocking twice";
        EXPECT_EQ(entry->isEncrypted, 1);

        for (int32_t kind : kAllKinds) {
            const Tree &want = wanted[kind];
            Tree got(s.ExtractKind(entry, kind));
            EXPECT_GT(Count(got.get()), 0u) << "kind " << kind;
            EXPECT_EQ(Comparable(got.get(), locked.folder(), "<folder>/"),
                      Comparable(want.get(), backups.root.path() + "plain/", "<folder>/"))
                << "kind " << kind;
            // Decrypted copies go as soon as their handle closes.
            EXPECT_TRUE(std::filesystem::is_empty(tmp.dir())) << "kind " << kind;
        }

        // Media: the plaintext through a descriptor, the bytes of the plain twin.
        for (int32_t kind : {KindCameraRoll, KindVoiceMemos}) {
            Tree items(s.ExtractKind(entry, kind));
            for (uint32_t i = 0; i < Count(items.get()); ++i) {
                const std::string path = *Str(At(items.get(), i), ZV_KEY_FILE_PATH);
                const std::string twin = backups.root.path() + "plain/" + path.substr(locked.folder().size());
                const int fd = s.OpenStoredFile(entry, path.c_str());
                ASSERT_GE(fd, 0) << path;
                const std::string bytes = ReadDescriptor(fd);
                EXPECT_EQ(bytes, testsupport::ReadBytes(twin)) << path;
                EXPECT_EQ(UInt(At(items.get(), i), ZV_KEY_FILE_SIZE), bytes.size()) << path;
            }
        }
        // Only stored files of the entry, by the paths it gave.
        for (const std::string &foreign : {std::string("/etc/hostname"), locked.folder() + "Manifest.plist",
                                           locked.folder() + "../plain/" + lockedPhoto.substr(locked.folder().size())})
            EXPECT_EQ(s.OpenStoredFile(entry, foreign.c_str()), -1) << foreign;
        const int plainFd = s.OpenStoredFile(plain, firstPhoto.c_str());
        ASSERT_GE(plainFd, 0);
        EXPECT_EQ(ReadDescriptor(plainFd), testsupport::ReadBytes(firstPhoto));

        backups.Free();
        EXPECT_TRUE(Snapshot(locked.folder()) == before) << "the backup folder changed";
        EXPECT_TRUE(std::filesystem::is_empty(tmp.dir()));
    }
}

// The password decides: older keybags (SHA-1 step only) and newer ones
// (SHA-256 then SHA-1), right and wrong passwords, and the answers for an
// unencrypted entry and for no entry.
TEST(EncryptedBackup, PasswordsAreCheckedAgainstTheKeybag)
{
    Backups backups;
    sample::BackupBuilder &older = backups.Add("older");
    older.encryption = Settings(false);
    sample::AddDemoContent(older);
    sample::BackupBuilder &newer = backups.Add("newer");
    newer.encryption = Settings(true);
    newer.format = Format::Db;
    newer.AddFile("HomeDomain", "Library/Preferences/x.plist", "x");
    sample::BackupBuilder &plain = backups.Add("plain");
    plain.AddFile("HomeDomain", "Library/Preferences/x.plist", "x");

    DataRecoveryService &s = backups.service();
    const struct {
        const char *backup;
        const char *password;
        int32_t expected;
    } cases[] = {
        {"older", "open sesame \xC3\xA4", 0},
        {"older", nullptr, 0},
        {"newer", "OPEN SESAME \xC3\xA4\xE5\xAF\x86", 0},
        {"older", kPassword, 1},
        {"newer", kPassword, 1},
        {"plain", "anything", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.UnlockBackup(backups.Entry(c.backup), c.password), c.expected)
            << c.backup << " / " << (c.password ? c.password : "(null)");
    EXPECT_EQ(s.UnlockBackup(nullptr, kPassword), -1);
    Tree calls(s.ExtractKind(backups.Entry("older"), KindCallHistory));
    EXPECT_GT(Count(calls.get()), 0u);
}

// Keybags and manifests that cannot be used give -1 and leave the entry
// locked; none of them is mistaken for a wrong password.
TEST(EncryptedBackup, DamagedKeybagsCannotBeUnlocked)
{
    using Edit = std::function<void(std::string & keybag, std::string & manifestKey, std::string & manifestDb)>;
    auto at = [](std::string &bag, const char *tag, int nth = 1) {
        size_t pos = std::string::npos;
        for (int i = 0; i < nth; ++i)
            pos = bag.find(tag, pos == std::string::npos ? 0 : pos + 4);
        return pos;
    };
    // `wrong`: the answer to a wrong password, which shows whether the
    // damage is found before or after the password is tried.
    const struct {
        const char *name;
        Format format;
        Edit edit;
        int32_t wrong;
    } cases[] = {
        {"truncated inside a class key", Format::Mbdb,
         [&](std::string &b, std::string &, std::string &) { b.resize(at(b, "WPKY", 3) + 20); }, -1},
        {"not a backup keybag", Format::Mbdb,
         [&](std::string &b, std::string &, std::string &) { b[at(b, "TYPE") + 11] = 2; }, -1},
        {"one class key changed", Format::Mbdb,
         [&](std::string &b, std::string &, std::string &) { b[at(b, "WPKY", 5) + 20] ^= 1; }, 0},
        {"no keybag", Format::Mbdb, [](std::string &b, std::string &, std::string &) { b.clear(); }, -1},
        {"no manifest key", Format::Db, [](std::string &, std::string &k, std::string &) { k.clear(); }, 0},
        {"manifest key of another class", Format::Db, [](std::string &, std::string &k, std::string &) { k[0] = 2; }, 0},
        {"manifest cut mid-block", Format::Db,
         [](std::string &, std::string &, std::string &db) { db.resize(db.size() - 5); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Backups backups;
        sample::BackupBuilder &b = backups.Add("damaged");
        b.encryption = Settings(true);
        b.format = c.format;
        b.AddFile("HomeDomain", "Library/Preferences/x.plist", "x");
        ASSERT_TRUE(b.Write());

        // Rewrite Manifest.plist (and Manifest.db) with the damage.
        std::string manifestDb = c.format == Format::Db ? testsupport::ReadBytes(b.folder() + "Manifest.db") : "";
        EditManifestKeys(b.folder(), [&](std::string &keybag, std::string &manifestKey) {
            c.edit(keybag, manifestKey, manifestDb);
        });
        if (c.format == Format::Db)
            testsupport::WriteBytes(b.folder() + "Manifest.db", manifestDb);

        // Builders rewrite on Entry(): list the edited files as they are.
        ScopedEnv env("RESTAVIO_BACKUP_ROOT", backups.root.path().c_str());
        BackupEntry *list = backups.service().ListBackups();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(backups.service().UnlockBackup(list, kPassword), -1);
        EXPECT_EQ(backups.service().UnlockBackup(list, "wrong"), c.wrong);
        Tree none(backups.service().ExtractKind(list, KindCallHistory));
        EXPECT_EQ(Count(none.get()), 0u);
        backups.service().FreeBackupList(list);
    }
}

// Stored files that do not decrypt as they should: a database whose record
// lost its key gives nothing (the other categories still read), a photo
// without a key cannot be opened, a recorded size that disagrees with valid
// padding is ignored, and data without valid padding ends at the recorded size.
TEST(EncryptedBackup, FilesWithoutKeysOrWithWrongSizes)
{
    Backups backups;
    sample::BackupBuilder &b = backups.Add("odd");
    b.encryption = Settings(false);
    sample::AddDemoContent(b);
    const std::string dir = "Media/DCIM/100APPLE/";
    b.Find(sample::kAddressBookDb.domain, sample::kAddressBookDb.path)->leaveOutKey = true;
    b.Find("CameraRollDomain", dir + "IMG_0401.JPG")->leaveOutKey = true;
    sample::FileEntry *misrecorded = b.Find("CameraRollDomain", dir + "IMG_0402.JPG");
    const std::string misrecordedBytes = misrecorded->contents;
    misrecorded->fileLength = misrecordedBytes.size() - 100;
    sample::FileEntry *unpadded = b.Find("CameraRollDomain", dir + "IMG_0403.JPG");
    const std::string unpaddedBytes = unpadded->contents;
    unpadded->fileLength = unpaddedBytes.size();
    unpadded->contents.append(16 - unpaddedBytes.size() % 16, 'x');
    unpadded->unpadded = true;

    BackupEntry *entry = backups.Entry("odd");
    DataRecoveryService &s = backups.service();
    ASSERT_EQ(s.UnlockBackup(entry, kPassword), 1);
    Tree contacts(s.ExtractKind(entry, KindContacts));
    EXPECT_EQ(Count(contacts.get()), 0u);
    Tree calls(s.ExtractKind(entry, KindCallHistory));
    EXPECT_GT(Count(calls.get()), 0u);

    Tree photos(s.ExtractKind(entry, KindCameraRoll));
    std::map<std::string, plist_t> byName;
    for (uint32_t i = 0; i < Count(photos.get()); ++i)
        byName[*Str(At(photos.get(), i), ZV_KEY_PHOTO_FILE_NAME)] = At(photos.get(), i);
    const struct {
        const char *name;
        std::optional<std::string> bytes;
    } expected[] = {
        {"IMG_0401.JPG", std::nullopt},
        {"IMG_0402.JPG", misrecordedBytes},
        {"IMG_0403.JPG", unpaddedBytes},
    };
    for (const auto &e : expected) {
        ASSERT_TRUE(byName.count(e.name)) << e.name;
        const int fd = s.OpenStoredFile(entry, Str(byName[e.name], ZV_KEY_FILE_PATH)->c_str());
        if (!e.bytes) {
            EXPECT_EQ(fd, -1) << e.name;
            EXPECT_EQ(UInt(byName[e.name], ZV_KEY_FILE_SIZE), 0u) << e.name;
            continue;
        }
        ASSERT_GE(fd, 0) << e.name;
        EXPECT_EQ(ReadDescriptor(fd), *e.bytes) << e.name;
        EXPECT_EQ(UInt(byName[e.name], ZV_KEY_FILE_SIZE), e.bytes->size()) << e.name;
    }
}

// The program leaves through quick_exit, also while a scan of an unlocked
// backup runs on another thread: no decrypted copy stays behind.
TEST(EncryptedBackup, NoPlaintextOutlivesAProcessClosedMidScan)
{
    TempRoot root;
    sample::BackupBuilder b(root.path() + "locked");
    b.encryption = Settings(true);
    sample::AddModernDemoContent(b);  // databases with logs: decrypted into folders
    ASSERT_TRUE(b.Write());
    testsupport::TempFolder tmp("closed-mid-scan");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", tmp.dir().c_str(), 1);
        setenv("RESTAVIO_BACKUP_ROOT", root.path().c_str(), 1);
        DataRecoveryService *s = CreateDataRecoveryService();
        BackupEntry *entry = s->ListBackups();
        if (!entry || s->UnlockBackup(entry, kPassword) != 1)
            std::_Exit(3);
        std::atomic<int> extracted{0};
        std::thread scan([&] {
            for (;;)
                for (int32_t kind : kAllKinds) {
                    plist_free(s->ExtractKind(entry, kind));
                    ++extracted;
                }
        });
        scan.detach();
        while (extracted < 3)
            std::this_thread::yield();
        std::quick_exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.dir()));
}

namespace {

// The peak memory of this process so far, in bytes.
uint64_t PeakMemory()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

// Makes `path` a sparse file of `size` bytes: large, yet costs no disk.
void MakeSparse(const std::string &path, uint64_t size)
{
    ASSERT_EQ(::truncate(path.c_str(), 0), 0) << path;
    ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0) << path;
}

}  // namespace

// Manifest.db is checked before it is read whole: a huge file of zeros is
// refused at its first block without costing its size in memory, a file
// that is not whole blocks or whose first block is not a database is
// refused, and a manifest written without a padding block still opens.
TEST(EncryptedBackup, ManifestDbIsCheckedBeforeItIsReadWhole)
{
    const struct {
        const char *name;
        std::function<void(const std::string &manifestDb)> edit;
        int32_t expected;
    } cases[] = {
        {"2 GiB of zeros", [](const std::string &db) { MakeSparse(db, 2ull << 30); }, -1},
        {"first block changed",
         [](const std::string &db) {
             std::string bytes = testsupport::ReadBytes(db);
             bytes[3] ^= 1;
             testsupport::WriteBytes(db, bytes);
         },
         -1},
        {"without its padding block",
         [](const std::string &db) {
             const std::string bytes = testsupport::ReadBytes(db);
             testsupport::WriteBytes(db, bytes.substr(0, bytes.size() - 16));
         },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Backups backups;
        sample::BackupBuilder &b = backups.Add("manifest");
        b.encryption = Settings(true);
        b.format = Format::Db;
        sample::AddDemoContent(b);
        ASSERT_TRUE(b.Write());
        c.edit(b.folder() + "Manifest.db");

        ScopedEnv env("RESTAVIO_BACKUP_ROOT", backups.root.path().c_str());
        BackupEntry *list = backups.service().ListBackups();
        ASSERT_NE(list, nullptr);
        const uint64_t before = PeakMemory();
        EXPECT_EQ(backups.service().UnlockBackup(list, kPassword), c.expected);
        EXPECT_LT(PeakMemory() - before, uint64_t(64) << 20);
        Tree calls(backups.service().ExtractKind(list, KindCallHistory));
        EXPECT_EQ(Count(calls.get()) > 0, c.expected == 1);
        backups.service().FreeBackupList(list);
    }
}

// An encrypted property list beyond the limit of an unencrypted one is
// refused, and noted so, before it is read.
TEST(EncryptedBackup, LargePropertyListsAreRefusedUnread)
{
    Backups backups;
    sample::BackupBuilder &b = backups.Add("lists");
    b.encryption = Settings(false);
    sample::AddDemoContent(b);
    BackupEntry *entry = backups.Entry("lists");
    DataRecoveryService &s = backups.service();
    ASSERT_EQ(s.UnlockBackup(entry, kPassword), 1);
    MakeSparse(b.folder() + sample::StoredNameOf(sample::kSafariHistory.domain, sample::kSafariHistory.path),
               128ull << 20);

    const uint64_t before = PeakMemory();
    Tree history(s.ExtractKind(entry, KindSafari));
    EXPECT_LT(PeakMemory() - before, uint64_t(32) << 20);
    Tree problems(s.ExtractKind(entry, KindReadProblems));
    ASSERT_EQ(Count(problems.get()), 1u);
    EXPECT_EQ(UInt(At(problems.get(), 0), ZV_KEY_PROBLEM_KIND), uint64_t(KindSafari));
    EXPECT_EQ(UInt(At(problems.get(), 0), ZV_KEY_PROBLEM_PROBLEM), uint64_t(ReadRefused));
}

namespace {

// Files written by this process may not grow past `bytes` while it lives;
// a write beyond fails with EFBIG, as on a full temporary folder.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit saved_ {};
    void (*signal_)(int) = SIG_DFL;
};

}  // namespace

// Every way a stored file of an unlocked backup fails to decrypt is told:
// a database that cannot be decrypted (no room for its plaintext, data cut
// inside a block) is a read problem of its category, a log that cannot be
// decrypted is the missing log it is when unencrypted, and a stored file
// that cannot be opened says why through errno.
TEST(EncryptedBackup, DecryptionFailuresAreToldWithTheirReason)
{
    const std::string photo = "Media/DCIM/100APPLE/IMG_0401.JPG";
    const auto stored = [](const sample::BackupBuilder &b, const std::string &domain, const std::string &path) {
        return b.folder() + sample::StoredNameOf(domain, path);
    };
    const struct {
        const char *name;
        std::function<void(sample::BackupBuilder &)> before;       // on the content
        std::function<void(const sample::BackupBuilder &)> after;  // on the written backup
        bool noRoom;
        std::map<int32_t, int32_t> problems;  // of messages and camera roll
        bool messagesRead;
        int photoError;
    } cases[] = {
        {"no room in the temporary folder", nullptr, nullptr, true, {{KindMessages, ReadUndecryptable}}, false, ENOSPC},
        {"database cut inside a block",
         nullptr,
         [&](const sample::BackupBuilder &b) {
             const std::string db = stored(b, sample::kSmsDb.domain, sample::kSmsDb.path);
             ASSERT_EQ(::truncate(db.c_str(), off_t(testsupport::ReadBytes(db).size() - 5)), 0);
         },
         false,
         {{KindMessages, ReadUndecryptable}},
         false,
         0},
        {"log without its key",
         [](sample::BackupBuilder &b) {
             b.Find(sample::kSmsDb.domain, std::string(sample::kSmsDb.path) + "-wal")->leaveOutKey = true;
         },
         nullptr,
         false,
         {{KindMessages, ReadLogMissing}},
         true,
         0},
        {"photo without its key",
         [&](sample::BackupBuilder &b) { b.Find("CameraRollDomain", photo)->leaveOutKey = true; },
         nullptr,
         false,
         {{KindCameraRoll, ReadUndecryptable}},
         true,
         EBADMSG},
        {"photo no longer in the backup", nullptr, nullptr, false, {}, true, ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Backups backups;
        sample::BackupBuilder &b = backups.Add("failing");
        b.encryption = Settings(false);
        sample::AddDemoContent(b);
        if (c.before)
            c.before(b);
        BackupEntry *entry = backups.Entry("failing");
        ASSERT_NE(entry, nullptr);
        if (c.after)
            c.after(b);
        DataRecoveryService &s = backups.service();
        ASSERT_EQ(s.UnlockBackup(entry, kPassword), 1);

        Tree photos(s.ExtractKind(entry, KindCameraRoll));
        std::optional<std::string> photoPath;
        for (uint32_t i = 0; i < Count(photos.get()); ++i) {
            if (Str(At(photos.get(), i), ZV_KEY_PHOTO_FILE_NAME) == std::string("IMG_0401.JPG"))
                photoPath = Str(At(photos.get(), i), ZV_KEY_FILE_PATH);
        }
        ASSERT_TRUE(photoPath);
        if (c.photoError == ENOENT) {
            ASSERT_EQ(::unlink(stored(b, "CameraRollDomain", photo).c_str()), 0);
        }

        std::unique_ptr<FileSizeLimit> limit(c.noRoom ? new FileSizeLimit(1) : nullptr);
        Tree messages(s.ExtractKind(entry, KindMessages));
        errno = 0;
        const int fd = s.OpenStoredFile(entry, photoPath->c_str());
        const int photoError = fd < 0 ? errno : 0;
        limit.reset();
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(photoError, c.photoError);
        EXPECT_EQ(Count(messages.get()) > 0, c.messagesRead);

        std::map<int32_t, int32_t> problems;
        Tree list(s.ExtractKind(entry, KindReadProblems));
        for (uint32_t i = 0; i < Count(list.get()); ++i)
            problems[int32_t(*UInt(At(list.get(), i), ZV_KEY_PROBLEM_KIND))] = int32_t(
                *UInt(At(list.get(), i), ZV_KEY_PROBLEM_PROBLEM));
        EXPECT_EQ(problems, c.problems);
    }
}

// An unlock whose keybag asks for many rounds (within the bound) ends soon
// after CancelUnlock, answers -2 and leaves the entry locked; a cancel asked
// while no unlock runs does not end the next one.
TEST(EncryptedBackup, CancelEndsARunningUnlock)
{
    Backups backups;
    sample::BackupBuilder &b = backups.Add("slow");
    b.encryption = Settings(true);
    sample::AddDemoContent(b);
    BackupEntry *entry = backups.Entry("slow");
    ASSERT_NE(entry, nullptr);
    DataRecoveryService &s = backups.service();

    // The same keybag with 50,000,000 rounds in its SHA-256 step.
    const std::string manifestPlist = b.folder() + "Manifest.plist";
    const std::string original = testsupport::ReadBytes(manifestPlist);
    EditManifestKeys(b.folder(), [](std::string &keybag, std::string &) {
        const size_t at = keybag.find("DPIC");
        ASSERT_NE(at, std::string::npos);
        keybag.replace(at + 8, 4, std::string("\x02\xFA\xF0\x80", 4));
    });

    std::atomic<int32_t> result{99};
    std::thread unlock([&] { result = s.UnlockBackup(entry, kPassword); });
    // Until the attempt has seen one: a cancel before it starts is not its.
    while (result == 99) {
        s.CancelUnlock(entry);
        std::this_thread::yield();
    }
    unlock.join();
    EXPECT_EQ(result, -2);
    Tree none(s.ExtractKind(entry, KindCallHistory));
    EXPECT_EQ(Count(none.get()), 0u);

    testsupport::WriteBytes(manifestPlist, original);
    s.CancelUnlock(entry);
    EXPECT_EQ(s.UnlockBackup(entry, kPassword), 1);
    Tree calls(s.ExtractKind(entry, KindCallHistory));
    EXPECT_GT(Count(calls.get()), 0u);
}
