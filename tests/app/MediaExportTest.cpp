// Exported files: copies that never replace what is there, names the target
// takes, the backup's modification times, full disks and read-only folders
// that fail loudly, and the output folder check.
#include "Exporter.h"
#include "MediaExport.h"
#include "OutputFile.h"
#include "OutputFolder.h"
#include "TestSupport.h"

#include "Images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Request {
    ExportRequest r;
    Request(int kind, const std::string &folder)
    {
        r.kind = kind;
        r.folder = folder;
        r.items = new ItemList;
    }
    ~Request() { DeleteItemList(r.items); }
    Photo *AddPhoto(const std::string &name, const std::string &path, int64_t modified = 0)
    {
        auto *p = new Photo;
        p->fileName = wxString::FromUTF8(name.c_str());
        p->path = wxString::FromUTF8(path.c_str());
        p->storedPath = path;
        p->modified = modified;
        r.items->push_back(p);
        r.selected.push_back(int32_t(r.items->size() - 1));
        return p;
    }
    void AddMemo(const std::string &name, const std::string &path)
    {
        auto *m = new VoiceMemos;
        m->name = wxString::FromUTF8(name.c_str());
        m->path = wxString::FromUTF8(path.c_str());
        m->storedPath = path;
        r.items->push_back(m);
        r.selected.push_back(int32_t(r.items->size() - 1));
    }
};

std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsValidUtf8(const std::string &s)
{
    return wxString::FromUTF8(s.c_str(), s.size()).utf8_str().length() == s.size() &&
        !wxString::FromUTF8(s.c_str(), s.size()).empty();
}

// A small file system of its own for a test (root only); unmounted at the end.
class SmallDisk {
public:
    SmallDisk(const std::string &at, const char *options, unsigned long flags = 0) : at_(at)
    {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

}  // namespace

// Regression: two ticked photos of one name, exported into a folder that held
// the user's own file of that name, left one file: the first photo and the
// user's file were gone.
TEST(MediaExport, ClashesGetNumbersAndNothingIsReplaced)
{
    TempFolder backup, out;
    const std::string first = sample::MakeJpeg(64, 48, 1), second = sample::MakeJpeg(32, 24, 2);
    WriteBytes(backup / "100APPLE", first);
    WriteBytes(backup / "101APPLE", second);
    fs::create_directory(out / "Camera Roll");
    WriteBytes(out / "Camera Roll/IMG_0001.JPG", "the user's own");

    Request q(KindCameraRoll, out.dir());
    q.AddPhoto("IMG_0001.JPG", backup / "100APPLE", 1425200000);
    q.AddPhoto("IMG_0001.JPG", backup / "101APPLE");
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(FilesIn(out / "Camera Roll"),
              (std::vector<std::string>{"IMG_0001 (2).JPG", "IMG_0001 (3).JPG", "IMG_0001.JPG"}));
    EXPECT_EQ(ReadBytes(out / "Camera Roll/IMG_0001.JPG"), "the user's own");
    EXPECT_EQ(ReadBytes(out / "Camera Roll/IMG_0001 (2).JPG"), first);
    EXPECT_EQ(ReadBytes(out / "Camera Roll/IMG_0001 (3).JPG"), second);

    // The backup's modification time where it records one.
    struct stat st {};
    ASSERT_EQ(stat((out / "Camera Roll/IMG_0001 (2).JPG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1425200000);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);  // as a plain create makes it, not the temporary 0600

    // A text page clashes the same way.
    Request page(KindSafari, out.dir());
    page.r.items->push_back(new SafariHistory);
    page.r.selected = {0};
    page.r.formats = FormatCsv;
    ExportKind(page.r);
    ExportKind(page.r);
    EXPECT_TRUE(Exists(out / "Safari.csv"));
    EXPECT_TRUE(Exists(out / "Safari (2).csv"));
}

TEST(MediaExport, MissingAndVanishedFilesAreCountedWithReasons)
{
    TempFolder backup, out;
    WriteBytes(backup / "m1", "audio-1");
    WriteBytes(backup / "m3", "");
    Request q(KindVoiceMemos, out.dir());
    q.AddMemo("First.m4a", backup / "m1");
    q.AddMemo("Lost.m4a", "");                   // the backup holds no file
    q.AddMemo("Vanished.m4a", backup / "gone");  // the backup lost it since the scan
    q.AddMemo("Empty.m4a", backup / "m3");
    q.r.selected.push_back(9);  // outside the list: not an item
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(FilesIn(out / "Voice Memos"), (std::vector<std::string>{"Empty.m4a", "First.m4a"}));
    EXPECT_EQ(fs::file_size(out / "Voice Memos/Empty.m4a"), 0u);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.failed, 1);
    ASSERT_EQ(result.issues.size(), 2u);
    EXPECT_EQ(result.issues[0].item, "Lost.m4a");
    EXPECT_FALSE(result.issues[0].failed);
    EXPECT_EQ(result.issues[1].item, "Vanished.m4a");
    EXPECT_EQ(result.issues[1].reason, "the backup no longer holds this file");
    ExportResult shown = result;
    shown.folder = "/home/u/out 100%";
    EXPECT_EQ(SummaryLine(shown), "2 of 4 items written to /home/u/out 100%");
}

TEST(MediaExport, AFileWhereTheFolderGoesFailsEveryItemAndStaysAsItWas)
{
    TempFolder backup, out;
    WriteBytes(backup / "m1", "audio-1");
    WriteBytes(out / "Voice Memos", "mine");
    Request q(KindVoiceMemos, out.dir());
    q.AddMemo("First.m4a", backup / "m1");
    q.AddMemo("Second.m4a", backup / "m1");
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.failed, 2);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].item, "Voice Memos");
    // Not "gone": the user must see that something of that name is in the way.
    EXPECT_EQ(result.issues[0].reason, "a file stands where the folder should be");
    EXPECT_EQ(ReadBytes(out / "Voice Memos"), "mine");
}

TEST(MediaExport, AnOutputFolderThatWentAwayIsNamedAsSuch)
{
    // A drive unplugged during the export: a missing path on the target side
    // is the folder, not a file the backup lost.
    TempFolder backup, out;
    WriteBytes(backup / "m1", "audio-1");
    const std::string gone = out / "unplugged";
    Request memos(KindVoiceMemos, gone);
    memos.AddMemo("First.m4a", backup / "m1");
    Request notes(KindNotes, gone);
    notes.r.items->push_back(new Note);
    notes.r.selected.push_back(0);
    notes.r.formats = FormatHtml | FormatCsv;
    for (Request *q : {&memos, &notes}) {
        const ExportResult result = ExportKind(q->r);
        EXPECT_EQ(result.written, 0) << q->r.kind;
        ASSERT_FALSE(result.issues.empty()) << q->r.kind;
        for (const ExportIssue &issue : result.issues)
            EXPECT_EQ(issue.reason, "the output folder no longer exists") << q->r.kind << ": " << issue.item;
    }
}

TEST(MediaExport, OnlyTheLastNameComponentIsUsed)
{
    TempFolder backup, out;
    WriteBytes(backup / "s", "x");
    Request q(KindPhotos, out.dir());
    for (const char *name : {"../../escape.jpg", "DCIM\\100APPLE\\IMG_9.JPG", "..", "dir/.", ""})
        q.AddPhoto(name, backup / "s");
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(result.written, 5);  // odd names are replaced, never skipped
    EXPECT_EQ(FilesIn(out / "Photos"), (std::vector<std::string>{"IMG_9.JPG", "_", "_ (2)", "_ (3)", "escape.jpg"}));
    EXPECT_EQ(FilesIn(out.dir()), (std::vector<std::string>{"Photos"}));
}

TEST(OutputFile, NamesAreMadeToFit)
{
    const struct {
        const char *name;
        size_t max;
        const char *fitted;
    } fits[] = {
        {"IMG_0001.JPG", 255, "IMG_0001.JPG"},
        {"a/b\x01"
         "c\x7f.txt",
         255, "a_b_c_.txt"},
        {"", 255, "_"},
        {"..", 255, "_"},
        {"abcdefghij.jpeg", 16, "abcd.jpeg"},                          // room kept for " (9999)"
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4.jpg", 14, "\xc3\xa4.jpg"},  // never half a character
        {"name.averyveryverylongextension", 20, "name.averyver"},      // too long to be an extension
        // Bidirectional controls would make "\u202Egnp.exe" read "exe.png".
        {"\xe2\x80\xaegnp.exe", 255, "_gnp.exe"},
        {"a\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9\xd8\x9c.txt", 255, "a______.txt"},
        // Their neighbours are ordinary characters.
        {"\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b", 255,
         "\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},
        {"cut\xe2\x80", 255, "cut\xe2\x80"},  // a broken sequence at the end is no control
    };
    for (const auto &f : fits)
        EXPECT_EQ(FitFileName(f.name, f.max), f.fitted) << f.name;
    EXPECT_EQ(PortableFileName("a:b*c?d\"e<f>g|h\\i. ."), "a_b_c_d_e_f_g_h_i");
    EXPECT_EQ(NumberedFileName("IMG.JPG", 1), "IMG.JPG");
    EXPECT_EQ(NumberedFileName("IMG.JPG", 3), "IMG (3).JPG");
    EXPECT_EQ(NumberedFileName(".hidden", 2), ".hidden (2)");
    EXPECT_EQ(NumberedFileName("archive.tar.gz", 2), "archive.tar (2).gz");
}

TEST(OutputFile, LongNameIsShortenedAndUnfinishedFileLeavesNothing)
{
    TempFolder out;
    std::string longName;
    for (int i = 0; i < 120; ++i)
        longName += "\xe6\x97\xa5";  // 360 bytes of a three-byte character
    longName += ".m4a";
    {
        OutputFile file;
        ASSERT_TRUE(file.Open(out.dir()));
        ASSERT_TRUE(file.Write("abc", 3));
        ASSERT_TRUE(file.Commit(longName));
        EXPECT_LE(file.name().size(), 255u);
        EXPECT_TRUE(IsValidUtf8(file.name()));
        EXPECT_EQ(file.name().substr(file.name().size() - 4), ".m4a");
        EXPECT_EQ(ReadBytes(file.path()), "abc");
    }
    {
        OutputFile abandoned;  // an error or a cancel before Commit
        ASSERT_TRUE(abandoned.Open(out.dir()));
        abandoned.Write("partial", 7);
    }
    EXPECT_EQ(FilesIn(out.dir()).size(), 1u);  // no temporary file left over
}

// Regression: " (9999)" was the last name a clash could get.
TEST(OutputFile, NumberingGoesOnPastFourDigits)
{
    TempFolder out;
    for (const std::string &name : {std::string("IMG.JPG"), std::string(240, 'n') + ".jpeg"}) {
        const std::string fitted = FitFileName(name, 255);
        for (int n = 1; n <= 9999; ++n)
            WriteBytes(out / NumberedFileName(fitted, n), "");
        OutputFile file;
        ASSERT_TRUE(file.Open(out.dir()));
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit(name)) << file.error();
        EXPECT_LE(file.name().size(), 255u);
        EXPECT_NE(file.name().find(" (10000)."), std::string::npos) << file.name();
        EXPECT_EQ(ReadBytes(file.path()), "new");
    }
}

// Regression: a folder name that became "" sent the files into "/".
TEST(OutputFile, NoFolderIsNeverTheRootFolder)
{
    TempFolder backup;
    WriteBytes(backup / "s", "x");
    OutputFile file;
    EXPECT_FALSE(file.Open(""));
    EXPECT_EQ(file.error(), ENOENT);
    Request photos(KindPhotos, "");
    photos.AddPhoto("IMG_1.JPG", backup / "s");
    Request notes(KindNotes, "");
    notes.r.items->push_back(new Note);
    notes.r.selected.push_back(0);
    for (Request *q : {&photos, &notes}) {
        const ExportResult result = ExportKind(q->r);
        EXPECT_EQ(result.written, 0) << q->r.kind;
        EXPECT_EQ(result.failed, 1) << q->r.kind;
    }
    EXPECT_FALSE(Exists("/Photos"));
    EXPECT_FALSE(Exists("/Notes.html"));
}

// A killed export's partial file goes; one that is being written stays, even
// when its writer is in this very process.
TEST(OutputFile, OnlyUnlockedPartialFilesOfOurNamingAreRemoved)
{
    TempFolder out;
    WriteBytes(out / ".restavio-Ab12Cd", "left by a killed export");
    WriteBytes(out / ".restavio-Ab12C-", "not of our naming");
    fs::create_directory(out / ".restavio-Dir123");
    OutputFile running;
    ASSERT_TRUE(running.Open(out.dir()));
    ASSERT_TRUE(running.Write("abc", 3));
    RemoveStalePartialFiles(out.dir());
    EXPECT_FALSE(Exists(out / ".restavio-Ab12Cd"));
    EXPECT_TRUE(Exists(out / ".restavio-Ab12C-"));
    EXPECT_TRUE(Exists(out / ".restavio-Dir123"));
    ASSERT_TRUE(running.Commit("done.txt"));
    EXPECT_EQ(ReadBytes(out / "done.txt"), "abc");
}

// Regression: a disk that filled up left a shorter copy under the real name,
// and the export looked successful.
TEST(OutputFile, FullDiskFailsWithNoSpaceLeftAndTouchesNothing)
{
    TempFolder root;
    SmallDisk disk(root / "disk", "size=256k");
    if (!disk.mounted())
        GTEST_SKIP() << "needs permission to mount a small file system";
    fs::create_directories(root / "disk/Photos");
    WriteBytes(root / "disk/Photos/IMG_1.JPG", "the user's own");
    TempFolder backup;
    WriteBytes(backup / "big", std::string(1 << 20, 'x'));
    WriteBytes(backup / "small", "tiny");

    Request q(KindPhotos, root / "disk");
    q.AddPhoto("IMG_1.JPG", backup / "big");
    q.AddPhoto("IMG_2.JPG", backup / "small");
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.written, 1);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].reason, "no space left");
    EXPECT_EQ(FilesIn(root / "disk/Photos"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(ReadBytes(root / "disk/Photos/IMG_1.JPG"), "the user's own");
    EXPECT_EQ(ReadBytes(root / "disk/Photos/IMG_2.JPG"), "tiny");
}

// Regression: exporting into a read-only folder wrote nothing and said nothing.
TEST(OutputFolder, ReadOnlyFolderIsRefusedAndItsExportFails)
{
    TempFolder root;
    SmallDisk disk(root / "ro", "size=64k", MS_RDONLY);
    if (!disk.mounted())
        GTEST_SKIP() << "needs permission to mount a small file system";
    EXPECT_EQ(CheckOutputFolder(root / "ro", {}), FolderProblem::NotWritable);
    Request q(KindCallHistory, root / "ro");
    q.r.items->push_back(new CallHistory);
    q.r.items->push_back(new CallHistory);
    q.r.selected = {0, 1};
    const ExportResult result = ExportKind(q.r);
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.failed, 2);
    ASSERT_FALSE(result.issues.empty());
    EXPECT_EQ(result.issues[0].reason, "the target is read-only");
}

// Regression: an output folder inside a backup put pages among the stored
// files, and a copy named like a stored file replaced it.
TEST(OutputFolder, BackupsAndTheirRootAreRefused)
{
    TempFolder root, elsewhere;
    const std::string backup = root / "0123456789abcdef0123456789abcdef01234567";
    fs::create_directories(backup + "/sub");
    fs::create_directories(root / "exports");
    fs::create_symlink(backup, elsewhere / "link-to-backup");
    const std::vector<std::string> backups = {backup + "/"};
    const struct {
        std::string folder;
        FolderProblem problem;
    } cases[] = {
        {backup, FolderProblem::InsideBackup},
        {backup + "/sub", FolderProblem::InsideBackup},
        {root.dir(), FolderProblem::InsideBackup},
        {root.path(), FolderProblem::InsideBackup},
        {elsewhere / "link-to-backup", FolderProblem::InsideBackup},
        {root / "exports", FolderProblem::InsideBackup},
        {elsewhere.dir(), FolderProblem::None},
        {elsewhere / "missing", FolderProblem::Missing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckOutputFolder(c.folder, backups), c.problem) << c.folder;
    EXPECT_FALSE(FolderProblemText(FolderProblem::InsideBackup).empty());
}

// Regression: a copy failing midway (a file size limit here) left a shorter
// file with the right name.
TEST(OutputFile, FailedCopyLeavesNoTruncatedFile)
{
    TempFolder tmp;
    WriteBytes(tmp / "src", std::string(1 << 20, 'x'));
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    fs::create_directory(tmp / "out");
    OutputFile file;
    const bool copied = file.Open(tmp / "out") && file.CopyFrom(tmp / "src") && file.Commit("dst");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(copied);
    EXPECT_EQ(file.error(), EFBIG);
    EXPECT_TRUE(fs::is_empty(tmp / "out"));
}
