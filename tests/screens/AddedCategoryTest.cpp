// A category the program does not have, added from a description of the
// test's own (a reader stub and the description, nothing else): it appears
// in the tree, opens as a grid, is written by the CSV and HTML exporters and
// is a word of the command line.
#include <gtest/gtest.h>

#include <wx/grid.h>
#include <wx/intl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <plist/plist.h>

#include "CategoryParts.h"
#include "CliOptions.h"
#include "ExportRequest.h"
#include "Exporter.h"
#include "HtmlPages.h"
#include "KindTable.h"
#include "ScreensFixture.h"
#include "SkTreeCtrl.h"

namespace {

// The test category's items: a drawing with a title and the date it was made.
class Drawing : public ZvBase {
public:
    wxString title;
    wxString date;
};

wxString TextOf(plist_t record, const char *key)
{
    plist_t node = plist_dict_get_item(record, key);
    char *value = nullptr;
    if (node && plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &value);
    const wxString text = value ? wxString::FromUTF8(value) : wxString();
    std::free(value);
    return text;
}

ZvBase *MakeDrawing(plist_t record)
{
    auto *drawing = new Drawing;
    drawing->title = TextOf(record, "title");
    drawing->date = TextOf(record, "date");
    return drawing;
}

// The reader stub: what a reader of the library would hand out.
RecordList ReadDrawings(BackupEntry *)
{
    plist_t list = plist_new_array();
    for (const auto &[title, date] :
         {std::pair{"Harbour <at> dusk", "2024-05-01 18:00:00"}, std::pair{"Cat, asleep", "2024-06-12 09:30:00"},
          std::pair{"Kite", "2023-11-02 14:15:00"}}) {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "title", plist_new_string(title));
        plist_dict_set_item(record, "date", plist_new_string(date));
        plist_array_append_item(list, record);
    }
    return list;
}

void DrawingsPage(const ExportRequest &r, const PageContext &, std::string &out, ExportResult &)
{
    out += "<ul>\n";
    for (const Drawing *d : Chosen<Drawing>(r))
        out += "<li>" + PageText(d->title) + " " + PageText(d->date) + "</li>\n";
    out += "</ul>\n";
}

// The description, as a file of app/categories/ would give it.
const Category &DrawingsCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = RecoveryKind(CategoryCount());
        c.name = "Drawings";
        c.fileName = "Drawings";
        c.word = "drawings";
        c.icon = "image/content/notes.png";
        c.scanOrder = 100;
        c.formats = FormatHtml | FormatCsv;
        c.makeItem = MakeDrawing;
        c.read = ReadDrawings;
        c.columns = {
            FieldColumn<Drawing, &Drawing::title>("Title", SortAs::Text, true),
            FieldColumn<Drawing, &Drawing::date>("Date and Time", SortAs::Date),
        };
        c.listDate = [](const ZvBase *item) { return static_cast<const Drawing *>(item)->date; };
        c.page = DrawingsPage;
        return c;
    }();
    return category;
}

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(AddedCategory, AppearsInTheTreeTheGridTheExportsAndTheCommandLine)
{
    const int builtIn = CategoryCount();
    AddCategory(DrawingsCategory());
    const int kind = DrawingsCategory().kind;
    ASSERT_EQ(kind, builtIn);
    ASSERT_EQ(CategoryCount(), builtIn + 1);
    EXPECT_EQ(CategoriesInScanOrder().back(), &DrawingsCategory());

    // The scan reads it through its reader, after the others; the tree lists
    // it last with its count and its icon.
    SampleDevices sample(NoContent());
    ASSERT_NE(sample.first(), nullptr);
    KindScreen ks;
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    ASSERT_NE(sample.first()->kindItems[size_t(kind)], nullptr);
    SkTreeCtrl *tree = ks.screen->GetTree();
    const wxTreeItemId item = ks.screen->GetCategoryItem(kind);
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(tree->GetItemText(item), "Drawings (3)");
    EXPECT_EQ(tree->GetItemImage(item), tree->ImageIndex(kind, SkTreeCtrl::LookPlain));
    EXPECT_EQ(tree->GetLastChild(tree->GetRootItem()), item);

    // Chosen, it opens as a grid of its columns, newest first.
    ks.Select(kind);
    Pump();
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(grid->GetColLabelValue(0), "Title");
    EXPECT_EQ(grid->GetColLabelValue(1), "Date and Time");
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(0, 0), "Cat, asleep");
    EXPECT_EQ(grid->GetCellValue(2, 1), "2023-11-02 14:15:00");

    // The exporters write its CSV and its page under its file name.
    testsupport::TempFolder out("drawings");
    ExportRequest request;
    request.kind = kind;
    request.items = sample.first()->kindItems[size_t(kind)];
    request.folder = wxString::FromUTF8(out.dir().c_str());
    request.selected = {0, 2};
    const ExportResult result = ExportKind(request);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(ReadFile(out / "Drawings.csv"),
              "\xEF\xBB\xBFTitle,Date and Time\r\nHarbour <at> dusk,2024-05-01 18:00:00\r\nKite,2023-11-02 14:15:00\r\n");
    const std::string page = ReadFile(out / "Drawings.html");
    EXPECT_NE(page.find("<h1>Drawings</h1>"), std::string::npos);
    EXPECT_NE(page.find("<li>Harbour &lt;at&gt; dusk 2024-05-01 18:00:00</li>"), std::string::npos);
    EXPECT_EQ(page.find("Cat, asleep"), std::string::npos);

    // The command line knows its word, lists it and exports it by default.
    const char *argv[] = {"restavio-cli", "export", "--backup", "b", "--out", "o", "--kinds", "notes,drawings"};
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions(8, argv, options, error)) << error;
    EXPECT_EQ(options.kinds, (std::vector<int>{KindNotes, kind}));
    EXPECT_NE(CliUsage().find(" drawings (default: all)"), std::string::npos) << CliUsage();
    ASSERT_TRUE(ParseCliOptions(6, argv, options, error)) << error;
    EXPECT_EQ(options.kinds.back(), kind);
}
