// Media exports: byte-for-byte copies under the items' own names.
#include "MediaExport.h"
#include "TestSupport.h"

#include "Images.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

struct Request {
    ExportRequest r;
    Request(int kind, const std::string &folder)
    {
        r.kind = kind;
        r.folder = wxString::FromUTF8(folder.c_str());
        r.items = new ItemList;
    }
    ~Request() { DeleteItemList(r.items); }
    void AddPhoto(const std::string &name, const std::string &path)
    {
        auto *p = new Photo;
        p->fileName = wxString::FromUTF8(name.c_str());
        p->path = wxString::FromUTF8(path.c_str());
        r.items->push_back(p);
    }
    void AddMemo(const std::string &name, const std::string &path)
    {
        auto *m = new VoiceMemos;
        m->name = wxString::FromUTF8(name.c_str());
        m->path = wxString::FromUTF8(path.c_str());
        r.items->push_back(m);
    }
};

std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(MediaExport, AttachmentsAreCopiedByteForByte)
{
    TempFolder backup, out;
    const std::string jpg = sample::MakeJpeg(640, 480, 1);
    const std::string png = sample::MakePng(64, 48, 2);
    std::string mov(3 * 1024 * 1024 + 17, '\0');  // larger than any single buffer
    for (size_t i = 0; i < mov.size(); ++i)
        mov[i] = char((i * 2654435761u) >> 13);
    WriteBytes(backup / "a1", jpg);
    WriteBytes(backup / "a2", mov);
    WriteBytes(backup / "a4", png);

    Request q(3, out.dir());
    q.AddPhoto("IMG_1.JPG", backup / "a1");
    q.AddPhoto("IMG_2.MOV", backup / "a2");
    q.AddPhoto("IMG_3.JPG", backup / "a3-missing");
    q.AddPhoto("IMG_4.PNG", backup / "a4");
    q.r.selected = {0, 1, 2, 3};
    ExportPictureFiles(q.r);
    EXPECT_EQ(FilesIn(out.dir()), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.MOV", "IMG_4.PNG"}));
    EXPECT_EQ(ReadBytes(out / "IMG_1.JPG"), jpg);
    EXPECT_EQ(ReadBytes(out / "IMG_2.MOV"), mov);
    EXPECT_EQ(ReadBytes(out / "IMG_4.PNG"), png);

    // A second export replaces the copies without asking.
    WriteBytes(backup / "a1", png);
    ExportPictureFiles(q.r);
    EXPECT_EQ(ReadBytes(out / "IMG_1.JPG"), png);
}

TEST(MediaExport, VoiceMemoWithoutFileDoesNotStopTheOthers)
{
    TempFolder backup, out;
    WriteBytes(backup / "m1", "audio-1");
    WriteBytes(backup / "m3", "");
    Request q(8, out.dir());
    q.AddMemo("First.m4a", backup / "m1");
    q.AddMemo("Lost.m4a", "");
    q.AddMemo("Empty.m4a", backup / "m3");
    q.r.selected = {0, 1, 2, 9, -1};
    RunExportTask(new ExportRequest(q.r));
    EXPECT_EQ(FilesIn(out.dir()), (std::vector<std::string>{"Empty.m4a", "First.m4a"}));
    EXPECT_EQ(ReadBytes(out / "First.m4a"), "audio-1");
    EXPECT_EQ(std::filesystem::file_size(out / "Empty.m4a"), 0u);
}

TEST(MediaExport, OnlyTheLastNameComponentIsUsed)
{
    TempFolder backup, out;
    WriteBytes(backup / "s", "x");
    std::filesystem::create_directories(out / "inner");
    Request q(10, out / "inner");
    q.AddPhoto("../../escape.jpg", backup / "s");
    q.AddPhoto("DCIM\\100APPLE\\IMG_9.JPG", backup / "s");
    q.AddPhoto("..", backup / "s");
    q.AddPhoto("dir/.", backup / "s");
    q.AddPhoto("", backup / "s");
    q.r.selected = {0, 1, 2, 3, 4};
    ExportPictureFiles(q.r);
    EXPECT_EQ(FilesIn(out / "inner"), (std::vector<std::string>{"IMG_9.JPG", "escape.jpg"}));
    EXPECT_EQ(FilesIn(out.dir()), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(LastPathComponent("a/b\\c"), "c");
    EXPECT_EQ(LastPathComponent("plain"), "plain");
}

TEST(CopyBackupFile, ReportsWhatCouldNotBeOpened)
{
    TempFolder tmp;
    WriteBytes(tmp / "src", "data");
    WriteBytes(tmp / "keep", "old");
    EXPECT_EQ(CopyBackupFile(tmp / "keep", tmp / "absent"), -1);
    EXPECT_EQ(ReadBytes(tmp / "keep"), "old");  // an unopenable source leaves the target alone
    EXPECT_EQ(CopyBackupFile(tmp / "no/folder/x", tmp / "src"), -1);
    EXPECT_EQ(CopyBackupFile(tmp / "copy", tmp / "src"), 0);
    EXPECT_EQ(ReadBytes(tmp / "copy"), "data");
}

// Regression: a copy that failed midway left a shorter file with the right
// name, which looks like a complete copy.
TEST(CopyBackupFile, FailedCopyLeavesNoTruncatedFile)
{
    TempFolder tmp;
    const std::string big(1 << 20, 'x');
    WriteBytes(tmp / "src", big);

    // A file size limit makes the target's file system "full" after 64 KiB.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = CopyBackupFile(tmp / "dst", tmp / "src");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(result, -1);
    EXPECT_FALSE(Exists(tmp / "dst"));

    // A source that cannot be read (a folder) fails the same way.
    std::filesystem::create_directories(tmp / "folder");
    EXPECT_EQ(CopyBackupFile(tmp / "dst2", tmp / "folder"), -1);
    EXPECT_FALSE(Exists(tmp / "dst2"));
}
