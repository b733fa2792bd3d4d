// The category table: every category has one complete description, and its
// item maker and writers are what the scan and export use.
#include "Exporter.h"
#include "KindTable.h"
#include "PlistTree.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

// Checks the category table against itself and the lookup functions around it, then runs real
// exports to see that the format mask is obeyed. The first test walks Categories() by index, holds
// each row's flags, columns and writer pointers against its formats mask, and then asks the
// lookups for kinds just outside the table. The second hands a one-item Safari request to
// RunExportTask with different masks, and checks the files on disk and the done event that the
// sink receives.
TEST(KindTable, EveryCategoryHasOneCompleteDescription)
{
    const std::vector<const Category *> &all = Categories();
    ASSERT_EQ(all.size(), size_t(CategoryCount()));
    ASSERT_EQ(CategoriesInScanOrder().size(), all.size());
    // insert().second is false for a value already present, so two categories sharing a word, file
    // name, icon or scan order fail at the later one.
    std::set<std::string> words, files, icons;
    std::set<int> scanOrders;
    for (size_t kind = 0; kind < all.size(); ++kind) {
        SCOPED_TRACE(kind);
        const Category *c = all[kind];
        ASSERT_NE(c, nullptr) << "the kinds have no gaps";
        // A category's place in the list is its kind number, so a row out of place fails here.
        EXPECT_EQ(size_t(c->kind), kind);
        EXPECT_EQ(FindKind(int(kind)), c);
        EXPECT_FALSE(KindName(c->kind).empty());
        EXPECT_TRUE(words.insert(c->word).second) << c->word;
        EXPECT_TRUE(files.insert(c->fileName).second) << c->fileName;
        EXPECT_TRUE(icons.insert(c->icon).second) << c->icon;
        EXPECT_TRUE(scanOrders.insert(c->scanOrder).second) << c->scanOrder;
        EXPECT_EQ(KindOfWord(c->word), int(kind));
        // ASSERT instead of EXPECT, because makeItem is called further down and a null pointer
        // would crash the whole test run.
        ASSERT_NE(c->makeItem, nullptr);
        ASSERT_FALSE(c->columns.empty());
        int fill = 0;
        for (const CategoryColumn &column : c->columns) {
            EXPECT_NE(column.shown, nullptr) << column.label;
            // Counts the columns marked fill; the sum must come to exactly 1, so none or two both
            // fail.
            fill += column.fill;
        }
        EXPECT_EQ(fill, 1) << "one column takes the width left";
        // Every format it offers has its writer, and it offers what it writes.
        ASSERT_NE(c->formats, 0u);
        // Comparing two truths checks both directions: a format bit without its writer fails, and
        // so does a writer whose bit is missing.
        EXPECT_EQ((c->formats & FormatHtml) != 0, c->page != nullptr);
        const bool csvColumns = std::any_of(c->columns.begin(), c->columns.end(),
                                            [](const CategoryColumn &column) { return column.csv != nullptr; });
        // CSV has two possible sources, columns with a csv getter or a csvRecords writer; either
        // one calls for the bit.
        EXPECT_EQ((c->formats & FormatCsv) != 0, csvColumns || c->csvRecords != nullptr);
        // Labels belong to csvRecords alone: records without labels fail, and so do labels without
        // records.
        EXPECT_EQ(c->csvRecords == nullptr, c->csvLabels.empty());
        EXPECT_EQ((c->formats & FormatVcf) != 0, c->vcf != nullptr);
        EXPECT_EQ((c->formats & FormatIcs) != 0, c->ics != nullptr);
        // Media: copies of the items' files, or a conversation's attachments.
        EXPECT_EQ((c->formats & FormatMedia) != 0, c->Has(CategoryMedia) || c->Has(CategoryConversation));
        EXPECT_EQ(FormatsOfKind(c->kind), c->formats);
        // Picture categories are thumbnail grids of Photo items, conversations
        // lists of Sms chats handed over in pieces.
        const zvib::PlistTree record(plist_new_dict());
        // The record is an empty dictionary, so makeItem has to cope with keys that are absent.
        std::unique_ptr<ZvBase> item(c->makeItem(record.get()));
        EXPECT_EQ(dynamic_cast<Photo *>(item.get()) != nullptr, c->Has(CategoryPicture));
        // An implication, not an equality: a picture category must be a media one, but a media
        // category need not hold pictures.
        EXPECT_TRUE(!c->Has(CategoryPicture) || c->Has(CategoryMedia));
        EXPECT_EQ(IsPictureKind(c->kind), c->Has(CategoryPicture));
        EXPECT_EQ(dynamic_cast<Sms *>(item.get()) != nullptr, c->Has(CategoryConversation));
        EXPECT_EQ(c->goesOn != nullptr, c->addTo != nullptr);
    }
    // Starts at 1 because each entry is compared with the one before it; the order must rise
    // strictly.
    for (size_t i = 1; i < CategoriesInScanOrder().size(); ++i)
        EXPECT_LT(CategoriesInScanOrder()[i - 1]->scanOrder, CategoriesInScanOrder()[i]->scanOrder);
    // -1 and CategoryCount() are the nearest values outside the valid range; lookups must answer
    // them with null, empty, false or 0.
    EXPECT_EQ(FindKind(-1), nullptr);
    EXPECT_EQ(FindKind(CategoryCount()), nullptr);
    EXPECT_TRUE(KindName(CategoryCount()).empty());
    EXPECT_FALSE(IsPictureKind(CategoryCount()));
    EXPECT_EQ(FormatsOfKind(CategoryCount()), 0u);
    EXPECT_EQ(KindOfWord("nothing"), -1);
}

TEST(KindTable, ExportRunsTheChosenFormatsOnly)
{
    // Safari offers a page and a table but no VCF: CSV with VCF yields the table alone, and VCF by
    // itself yields no file.
    const struct {
        unsigned formats;
        bool page, table;
    } cases[] = {{kAllFormats, true, true},
                 {FormatHtml, true, false},
                 {FormatCsv | FormatVcf, false, true},
                 {FormatVcf, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formats);
        TempFolder out;
        // The request is not touched again after RunExportTask, while items and sink are locals it
        // points to, so they must outlive the task.
        auto *request = new ExportRequest;
        request->kind = KindSafari;
        request->folder = out.dir();
        request->formats = c.formats;
        auto *item = new SafariHistory;
        item->title = "kept";
        ItemList items{item};
        request->items = &items;
        request->selected = {0};
        EventSink sink;
        request->sink = &sink;
        RunExportTask(request);
        // The files are looked for before any event is pumped, so they must be complete when
        // RunExportTask returns.
        EXPECT_EQ(Exists(out / "Safari.html"), c.page);
        EXPECT_EQ(Exists(out / "Safari.csv"), c.table);
        // A format the kind lacks writes nothing and still ends the task.
        ASSERT_TRUE(sink.PumpUntil([&] { return !sink.events.empty(); }));
        EXPECT_EQ(sink.events.back().id, TASK_EXPORT_DONE);
        const auto *result = static_cast<const ExportResult *>(sink.events.back().payload);
        // written counts items, not files: with all formats both a page and a table appear, yet
        // the one item counts once.
        EXPECT_EQ(result->written, c.page || c.table ? 1 : 0);
        delete item;
    }
    // Whole masks are compared, so a format added to or dropped from one of these kinds fails
    // here.
    EXPECT_EQ(FormatsOfKind(KindPhotos), unsigned(FormatMedia));
    EXPECT_EQ(FormatsOfKind(KindContacts), unsigned(FormatHtml | FormatCsv | FormatVcf));
    EXPECT_EQ(FormatsOfKind(KindMessages), unsigned(FormatHtml | FormatCsv | FormatMedia));
    EXPECT_EQ(KindOfWord("voicememos"), int(KindVoiceMemos));
    EXPECT_EQ(KindFileName(KindMessageAttachments), std::string("Attachments"));
}
