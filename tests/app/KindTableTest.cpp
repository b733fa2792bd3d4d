// The category table: every category has one complete row, and the rows'
// item makers, grid slots and exporters are what the scan and export use.
#include "Exporter.h"
#include "KindTable.h"
#include "PlistTree.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <memory>
#include <set>
#include <string>

TEST(KindTable, EveryCategoryHasOneCompleteRow)
{
    ASSERT_EQ(KindRows().size(), size_t(kKindCount));
    std::set<int> kinds, slots;
    for (const KindRow &row : KindRows()) {
        SCOPED_TRACE(row.kind);
        EXPECT_TRUE(kinds.insert(row.kind).second);
        EXPECT_TRUE(slots.insert(row.gridSlot).second);
        EXPECT_GE(row.gridSlot, 0);
        EXPECT_LT(row.gridSlot, int(kKindCount));
        EXPECT_EQ(FindKind(row.kind), &row);
        EXPECT_FALSE(KindName(row.kind).empty());
        ASSERT_NE(row.makeItem, nullptr);
        ASSERT_FALSE(row.exporters.empty());
        std::set<std::string> formats;
        for (const KindExporter &exporter : row.exporters) {
            // Only the messages' attachments are an option of another exporter.
            EXPECT_TRUE(exporter.write || row.kind == KindMessages) << exporter.format;
            EXPECT_TRUE(formats.insert(exporter.format).second) << exporter.format;
        }
        // Picture categories are thumbnail grids of Photo items: the maker
        // must make Photos for them and nothing else makes Photos.
        const zvib::PlistTree record(plist_new_dict());
        std::unique_ptr<ZvBase> item(row.makeItem(record.get()));
        EXPECT_EQ(dynamic_cast<Photo *>(item.get()) != nullptr, row.picture);
        EXPECT_EQ(IsPictureKind(row.kind), row.picture);
    }
    EXPECT_EQ(*kinds.begin(), 0);
    EXPECT_EQ(*kinds.rbegin(), int(kKindCount) - 1);
    EXPECT_EQ(FindKind(-1), nullptr);
    EXPECT_EQ(FindKind(kKindCount), nullptr);
    EXPECT_TRUE(KindName(kKindCount).empty());
    EXPECT_FALSE(IsPictureKind(kKindCount));
    EXPECT_EQ(GridSlotOfKind(kKindCount), -1);
}

TEST(KindTable, ExportRunsTheChosenFormatsOnly)
{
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
        EXPECT_EQ(Exists(out / "Safari.html"), c.page);
        EXPECT_EQ(Exists(out / "Safari.csv"), c.table);
        // A format the kind lacks writes nothing and still ends the task.
        ASSERT_TRUE(sink.PumpUntil([&] { return !sink.events.empty(); }));
        EXPECT_EQ(sink.events.back().id, TASK_EXPORT_DONE);
        const auto *result = static_cast<const ExportResult *>(sink.events.back().payload);
        EXPECT_EQ(result->written, c.page || c.table ? 1 : 0);
        delete item;
    }
    EXPECT_EQ(FindExporter(KindPhotos)->format, std::string("media"));
    EXPECT_EQ(FindExporter(kKindCount), nullptr);
    EXPECT_EQ(FormatsOfKind(KindContacts), unsigned(FormatHtml | FormatCsv | FormatVcf));
    EXPECT_EQ(FormatsOfKind(KindMessages), unsigned(FormatHtml | FormatCsv | FormatMedia));
    EXPECT_EQ(KindOfWord("voicememos"), int(KindVoiceMemos));
    EXPECT_EQ(KindFileName(KindMessageAttachments), std::string("Attachments"));
}
