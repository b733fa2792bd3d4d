// The bar above the grids: the filter as the user types, the count of rows
// shown, ticks that survive filtering and go with Recover, and the date
// range that limits every dated category on screen and in Recover.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/grid.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <string>

#include "Exporter.h"
#include "ItemGridTable.h"
#include "KindTable.h"
#include "ScreensFixture.h"
#include "SearchResults.h"
#include "SkKindMessageWindow.h"
#include "TestFiles.h"

namespace {

const auto Open = OpenKind;

void Type(const SearchBar &bar, const char *text)
{
    bar.Field()->SetValue(wxString::FromUTF8(text));  // sends the text event, as typing does
}

// Ticks a day's box and picks the day, as the user does.
void PickDay(wxCheckBox *box, wxDatePickerCtrl *picker, const wxDateTime &day)
{
    box->SetValue(true);
    wxCommandEvent ticked(wxEVT_CHECKBOX, box->GetId());
    ticked.SetEventObject(box);
    ticked.SetInt(1);
    box->GetEventHandler()->ProcessEvent(ticked);
    picker->SetValue(day);
    wxDateEvent picked(picker, day, wxEVT_DATE_CHANGED);
    picker->GetEventHandler()->ProcessEvent(picked);
}

std::vector<wxString> Column(wxGrid *grid, int col)
{
    std::vector<wxString> texts;
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        texts.push_back(grid->GetCellValue(row, col));
    return texts;
}

}  // namespace

TEST(SearchBar, FiltersTheRowsAsTheUserTypesAndTicksSurviveIt)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    KindScreen ks;
    Open(ks, sample.first(), KindCallHistory);
    const SearchBar &bar = ks.screen->GetSearchBar();
    wxGrid *grid = ks.screen->GetCurrentGrid();
    auto *table = dynamic_cast<ItemGridTable *>(grid->GetTable());
    const int all = grid->GetNumberRows();
    ASSERT_GT(all, 3);
    EXPECT_EQ(bar.Count()->GetLabel(), "");

    const struct {
        const char *typed;
        int rows;
    } cases[] = {{"emma", 3}, {"EMMA hart", 3}, {"415 555 0132", 3}, {"(415) 555-0132", 3}, {"xylophone", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Type(bar, c.typed);
        ASSERT_EQ(grid->GetNumberRows(), c.rows);
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(grid->GetCellValue(row, 0), "Emma Hartley");
        EXPECT_EQ(bar.Count()->GetLabel(), wxString::Format("%d of %d", c.rows, all));
    }

    // A tick on a shown row stays when the row is filtered away, and Recover
    // takes it.
    Type(bar, "emma");
    table->SetChecked(table->ItemAt(0), true);
    const size_t ticked = table->ItemAt(0);
    Type(bar, "daniel");
    ASSERT_GT(grid->GetNumberRows(), 0);
    EXPECT_EQ(table->HiddenCheckedCount(), 1u);
    std::vector<int32_t> collected;
    ks.screen->CollectCheckedIndices(collected);
    EXPECT_EQ(collected, std::vector<int32_t>{int32_t(ticked)});
    // "Check All" ticks the rows shown, not the hidden ones.
    ks.screen->SetAllChecks(true);
    EXPECT_EQ(table->CheckedCount(), 1u + size_t(grid->GetNumberRows()));
    testsupport::TempFolder out("hidden");
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    ks.screen->chosenFormats = FormatCsv;
    wxCommandEvent click(wxEVT_BUTTON, 1);
    ks.screen->OnRecover(click);
    Pump();
    ASSERT_EQ(ks.screen->summaries.size(), 1u);
    EXPECT_EQ(ks.screen->summaries[0].written, int(table->CheckedCount())) << "the hidden one too";
    EXPECT_EQ(ks.screen->outOfSight, std::vector<size_t>{1}) << "and the summary says so";

    Type(bar, "");
    EXPECT_EQ(grid->GetNumberRows(), all);
    EXPECT_EQ(bar.Count()->GetLabel(), "");
    EXPECT_TRUE(table->IsChecked(ticked));

    // Another category starts unfiltered.
    Type(bar, "emma");
    ks.Select(KindContacts);
    Pump();
    EXPECT_EQ(bar.Field()->GetValue(), "");
    EXPECT_EQ(ks.screen->GetCurrentGrid()->GetNumberRows(), int(sample.first()->kindItems[KindContacts]->size()));
}

TEST(SearchBar, DateRangeLimitsEveryDatedCategoryOnScreenAndInRecover)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    Device *device = sample.first();
    KindScreen ks;
    Open(ks, device, KindCallHistory);
    const SearchBar &bar = ks.screen->GetSearchBar();
    const wxDateTime day(26, wxDateTime::Feb, 2015);
    PickDay(bar.SinceBox(), bar.Since(), day);
    PickDay(bar.UntilBox(), bar.Until(), day);

    wxGrid *calls = ks.screen->GetCurrentGrid();
    ASSERT_GT(calls->GetNumberRows(), 0);
    for (const wxString &date : Column(calls, 2))
        EXPECT_TRUE(date.StartsWith("2015-02-26")) << date;
    EXPECT_LT(calls->GetNumberRows(), int(device->kindItems[KindCallHistory]->size()));

    // Undated: every contact stays.
    ks.Select(KindContacts);
    Pump();
    EXPECT_EQ(ks.screen->GetCurrentGrid()->GetNumberRows(), int(device->kindItems[KindContacts]->size()));

    // Conversations with a message that day; Recover writes those messages only.
    ks.Select(KindMessages);
    Pump();
    wxGrid *chats = ks.screen->GetCurrentGrid();
    ASSERT_GT(chats->GetNumberRows(), 0);
    EXPECT_LT(chats->GetNumberRows(), int(device->kindItems[KindMessages]->size()));
    // The conversation view shows the messages of that day only.
    ks.screen->GetCurrentGrid()->GoToCell(0, 0);
    Pump();
    for (const MessageShow *bubble : ks.screen->GetConversation()->Bubbles())
        EXPECT_TRUE(bubble->header.StartsWith("2015-02-26")) << bubble->header;
    EXPECT_FALSE(ks.screen->GetConversation()->Bubbles().empty());
    ks.screen->SetAllChecks(true);

    testsupport::TempFolder out("range");
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    ks.screen->chosenFormats = FormatCsv;
    wxCommandEvent click(wxEVT_BUTTON, 1);
    ks.screen->OnRecover(click);
    Pump();
    ASSERT_EQ(ks.screen->summaries.size(), 1u);
    EXPECT_EQ(ks.screen->summaries[0].failed, 0);
    std::ifstream csv(out / "Messages.csv");
    std::string line;
    std::getline(csv, line);  // the header
    int records = 0;
    std::set<std::string> days;
    while (std::getline(csv, line)) {
        const size_t date = line.find(",2015-");
        if (date == std::string::npos)
            continue;  // a text's own line
        days.insert(line.substr(date + 1, 10));
        ++records;
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(days, std::set<std::string>{"2015-02-26"});
}

TEST(SearchBar, CtrlFSearchesTheWholeBackupAndAResultLeadsToItsRowOrMessage)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    Device *device = sample.first();
    KindScreen ks;
    Open(ks, device, KindNotes);
    ks.screen->OpenSearch("415 555 0132");
    SearchResultsDialog *dialog = ks.screen->GetSearchDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    // The texts are read on a worker; the window goes on meanwhile.
    for (int i = 0; i < 3000 && !dialog->Ready(); ++i) {
        Pump();
        wxMilliSleep(10);
    }
    ASSERT_TRUE(dialog->Ready());

    // Grouped by category: a line for each, its matches under it.
    const std::vector<SearchResultList::Row> &rows = dialog->List()->Rows();
    std::map<int, int> matches;
    std::vector<int> headers;
    int contactRow = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].hit == SIZE_MAX) {
            headers.push_back(rows[i].kind);
            continue;
        }
        ASSERT_FALSE(headers.empty());
        EXPECT_EQ(rows[i].kind, headers.back()) << "under its category's line";
        EXPECT_EQ(dialog->List()->HitAt(int(i))->kind, rows[i].kind);
        ++matches[rows[i].kind];
        if (rows[i].kind == KindContacts)
            contactRow = int(i);
    }
    EXPECT_TRUE(std::is_sorted(headers.begin(), headers.end()));
    EXPECT_EQ(std::set<int>(headers.begin(), headers.end()).size(), headers.size()) << "one line per category";
    EXPECT_EQ(matches[KindCallHistory], 3);
    EXPECT_EQ(matches[KindContacts], 1);
    EXPECT_EQ(dialog->Status()->GetLabel(), wxString::Format("%zu found.", dialog->Results().total));

    // A contact: its row is chosen in its list.
    dialog->Choose(contactRow);
    EXPECT_EQ(ks.screen->GetCurrentKind(), KindContacts);
    wxGrid *contacts = ks.screen->GetCurrentGrid();
    EXPECT_EQ(contacts->GetCellValue(contacts->GetGridCursorRow(), 0), "Emma Hartley");
    EXPECT_TRUE(contacts->IsInSelection(contacts->GetGridCursorRow(), 0));

    // A message: its conversation, scrolled to it and marked, even with the
    // list filtered to hide its chat.
    ks.Select(KindMessages);
    Pump();
    Type(ks.screen->GetSearchBar(), "xylophone");
    dialog->Field()->SetValue("WHO'S COMING");
    ASSERT_EQ(dialog->Results().hits.size(), 1u);
    const SearchHit hit = dialog->Results().hits[0];
    EXPECT_EQ(hit.kind, KindMessages);
    dialog->Choose(1);
    EXPECT_EQ(ks.screen->GetCurrentKind(), KindMessages);
    wxGrid *chats = ks.screen->GetCurrentGrid();
    auto *table = dynamic_cast<ItemGridTable *>(chats->GetTable());
    EXPECT_EQ(table->ItemAt(chats->GetGridCursorRow()), hit.item);
    SkKindMessageWindow *view = ks.screen->GetConversation();
    const auto *chat = static_cast<const Sms *>((*device->kindItems[KindMessages])[hit.item]);
    ASSERT_EQ(view->Bubbles().size(), chat->messages.size());
    EXPECT_EQ(view->Highlighted(), size_t(hit.part));
    EXPECT_EQ(chat->messages[size_t(hit.part)].text(), "Who's coming on Saturday?");

    dialog->Field()->SetValue("xylophone");
    EXPECT_TRUE(dialog->List()->Rows().empty());
    EXPECT_EQ(dialog->Status()->GetLabel(), "Nothing found.");
}
