// The thumbnail task: batch ranges, and compressed thumbnails that are in
// their photos when their batch arrives on the window thread.
#include "TestSupport.h"
#include "Thumbnail.h"

#include "Images.h"

#include <gtest/gtest.h>

namespace {

// Passed by reference: the destructor hands the raw list pointer to DeleteItemList, so a copy
// would release the same list twice. The object has to live until the task has finished with the
// list.
struct PhotoList {
    ItemList *items = new ItemList;
    ~PhotoList() { DeleteItemList(items); }
    void Add(const std::string &path)
    {
        auto *p = new Photo;
        p->path = wxString::FromUTF8(path.c_str());
        p->storedPath = path;
        p->fileName = p->path.AfterLast('/');
        items->push_back(p);
    }
    // The downcast is valid because Add puts nothing but Photo objects into the list.
    Photo *at(size_t i) const { return static_cast<Photo *>((*items)[i]); }
};

struct TaskRun {
    std::vector<wxString> ranges;
    bool done = false;
};

// Runs the task over the list; checks at each batch that every photo of its
// range already has its thumbnail and the next one not yet.
TaskRun RunTask(PhotoList &photos)
{
    EventSink sink;
    TaskRun run;
    sink.onEvent = [&](const Received &e) {
        if (e.id == TASK_THUMBNAILS_DONE) {
            run.done = true;
            return;
        }
        // A failed ASSERT leaves only this lambda, not RunTask; the batch is then missing from
        // run.ranges, so the caller's comparison fails as well.
        ASSERT_EQ(e.id, TASK_THUMBNAILS_READY);
        ASSERT_TRUE(e.skThreadEvent);
        const auto *record = static_cast<TaskRecord *>(e.payload);
        ASSERT_NE(record, nullptr);
        // The record that arrives with a batch names the list but carries no device, no sink and a
        // kind of -1, although the sink was set on the record given to the task.
        EXPECT_EQ(record->items, photos.items);
        EXPECT_EQ(record->device, nullptr);
        EXPECT_EQ(record->sink, nullptr);
        EXPECT_EQ(record->kind, -1);
        int first = 0, last = 0;
        ASSERT_TRUE(ParseBatchRange(e.text, &first, &last));
        for (int i = first; i <= last; ++i)
            EXPECT_FALSE(photos.at(size_t(i))->thumbnail.IsWaiting()) << "photo " << i << " of batch " << e.text;
        // With 45 photos, "0:19" requires photo 20 to be still waiting; after "40:44" the next
        // index equals the list size, so there is nothing to look at.
        if (size_t(last) + 1 < photos.items->size()) {
            EXPECT_TRUE(photos.at(size_t(last) + 1)->thumbnail.IsWaiting());
        }
        run.ranges.push_back(e.text);
    };
    auto *record = new TaskRecord;
    record->sink = &sink;
    record->items = photos.items;
    // ADD_FAILURE instead of an ASSERT, because a fatal assertion needs a function that returns
    // void and this one returns the run.
    if (!StartThumbnailTask(record))
        ADD_FAILURE() << "no thread";
    // Pumping goes on until the done event, as both the sink and the photos must outlast the task.
    EXPECT_TRUE(sink.PumpUntil([&] { return run.done; }));
    return run;
}

}  // namespace

TEST(ThumbnailTask, BatchesOfTwentyThenDone)
{
    TempFolder tmp;
    WriteBytes(tmp / "p.jpg", sample::MakeJpeg(320, 240, 1));
    // 45 photos end in a short batch of five, 20 fill one batch with no empty one after it, and an
    // empty list gives the done event alone.
    const struct {
        size_t photos;
        std::vector<wxString> ranges;
    } cases[] = {
        {45, {"0:19", "20:39", "40:44"}},
        {20, {"0:19"}},
        {1, {"0:0"}},
        {0, {}},
    };
    for (const auto &c : cases) {
        PhotoList photos;
        for (size_t i = 0; i < c.photos; ++i)
            photos.Add(tmp / "p.jpg");
        const TaskRun run = RunTask(photos);
        EXPECT_TRUE(run.done);
        EXPECT_EQ(run.ranges, c.ranges) << c.photos << " photos";
        for (size_t i = 0; i < c.photos; ++i) {
            // The 320x240 picture is scaled by 100/320, which gives 100x75.
            ASSERT_EQ(photos.at(i)->thumbnail.GetKind(), PackedThumbnail::Kind::Jpeg);
            EXPECT_EQ(photos.at(i)->thumbnail.Unpack().GetSize(), wxSize(100, 75));
        }
    }
}

TEST(ThumbnailTask, EachFileGetsItsKindOfThumbnail)
{
    TempFolder tmp;
    WriteBytes(tmp / "good.png", sample::MakePng(50, 100, 2));
    WriteBytes(tmp / "bad.jpg", "not a picture");
    // The length is passed because the text holds zero bytes. The first four bytes are the box
    // size, 20, and the literal is split after \x14 since the "f" of "ftyp" would otherwise be
    // read as another hex digit.
    WriteBytes(tmp / "clip.mov",
               std::string("\0\0\0\x14"
                           "ftypqt  \0\0\0\0qt  ",
                           20));
    PhotoList photos;
    photos.Add(tmp / "good.png");
    photos.Add(tmp / "bad.jpg");
    photos.Add(tmp / "missing.jpg");
    photos.Add("");
    photos.Add(tmp / "clip.mov");
    const TaskRun run = RunTask(photos);
    // Unreadable, missing and empty paths still count towards the batch, so all five photos arrive
    // in one range.
    EXPECT_EQ(run.ranges, std::vector<wxString>{"0:4"});
    const PackedThumbnail::Kind expected[] = {PackedThumbnail::Kind::Jpeg, PackedThumbnail::Kind::Failed,
                                              PackedThumbnail::Kind::Failed, PackedThumbnail::Kind::Failed,
                                              PackedThumbnail::Kind::Video};
    for (size_t i = 0; i < photos.items->size(); ++i)
        EXPECT_EQ(photos.at(i)->thumbnail.GetKind(), expected[i]) << photos.at(i)->storedPath;
    // The longer side is already 100, so the size stays as it was.
    EXPECT_EQ(photos.at(0)->thumbnail.Unpack().GetSize(), wxSize(50, 100));
}
