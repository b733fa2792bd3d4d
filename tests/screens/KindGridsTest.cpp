// The category grids: tables that read the items, newest first, sorted by a
// header click; ticks by check box that stay with their items; "Check All";
// the detail pane; photo grids; exports of the ticked items.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <plist/plist.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "ContactValues.h"
#include "ItemGridTable.h"
#include "Events.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "RichMessages.h"
#include "ScreensFixture.h"
#include "Exporter.h"
#include "Thumbnail.h"
#include "OutputFolder.h"
#include "SkCheckTextCellRenderer.h"
#include "SkKindMessageWindow.h"
#include "SkPhotoCheckCellRender.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"

namespace {

// Gives null when the grid reads from a table of another class, so a caller must either know that
// the grid is a category grid or check the result first, as the first test does.
ItemGridTable *TableOf(wxGrid *grid)
{
    return dynamic_cast<ItemGridTable *>(grid->GetTable());
}

// The numbers are positions in the device's item list for the category on show, not grid rows, and
// they come in the order the rows are shown. A test must therefore compare them with ItemAt() or
// ShownOrder() values, never with row numbers.
std::vector<int32_t> Collected(const KindScreen &ks)
{
    std::vector<int32_t> indices;
    ks.screen->CollectCheckedIndices(indices);
    return indices;
}

const auto Open = OpenKind;

// A left press on a cell as the mouse gives it: on its check box, or on its
// text (or picture).
void Press(wxGrid *grid, int row, int col, bool onBox)
{
    // CellToRect() answers in the coordinates of the whole, unscrolled grid, and the two
    // rectangles below are laid out inside it. They can be turned into a window position only at
    // the end.
    const wxRect cell = grid->CellToRect(row, col);
    // GetCellRenderer() hands out a counted reference, which DecRef() gives back below. Both
    // rectangles are worked out before that, because the renderer may be gone once the reference
    // is returned.
    wxGridCellRenderer *renderer = grid->GetCellRenderer(row, col);
    auto *text = dynamic_cast<SkTextCellRenderer *>(renderer);
    // A failed ASSERT leaves just this helper, not the calling test: no press is sent, and the
    // test runs on with its cells unchanged.
    ASSERT_NE(text, nullptr);
    const wxRect box = text->CheckRect(*grid, cell);
    const wxRect words = text->TextRect(*grid, cell);
    renderer->DecRef();
    const wxPoint at = onBox ? wxPoint(box.x + box.width / 2, box.y + box.height / 2)
                             : wxPoint(words.x + words.width / 2, words.y + words.height / 2);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(grid->GetGridWindow());
    // A mouse event carries window coordinates, so the scroll offset is taken off here. In a grid
    // scrolled down by 200 pixels, a cell centre at y = 260 has to be pressed at y = 60.
    grid->CalcScrolledPosition(at.x, at.y, &down.m_x, &down.m_y);
    // The event goes to the cell window's handlers directly and is dealt with before Press()
    // returns, so callers can check ticks and selection on the next line. No button release
    // follows.
    grid->GetGridWindow()->GetEventHandler()->ProcessEvent(down);
}

// Sends the sort event with row -1, as a click on a column label has it. This bypasses wxGrid's
// own header click code, which would set the sort arrow after the event, so the arrow that tests
// read through IsSortingBy() has to be set by the program's own handler.
void SortBy(wxGrid *grid, int col)
{
    wxGridEvent event(grid->GetId(), wxEVT_GRID_COL_SORT, grid, -1, col);
    grid->GetEventHandler()->ProcessEvent(event);
}

// Sends only the notification that a cell was selected; the grid's cursor and highlight do not
// move. That is enough for the tests that look at what the pane or the conversation shows, while
// tests of the selection itself call SetGridCursor() and SelectRow() or press a cell.
void SelectRow(wxGrid *grid, int row)
{
    wxGridEvent event(grid->GetId(), wxEVT_GRID_SELECT_CELL, grid, row, 1);
    grid->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// For each kind, the expected texts come from the library's item through KindRowTexts() and are
// compared with what the grid reads for the row, with ItemAt() translating row to item. Order is
// checked separately, on the date column where there is one and on the messages for conversations.
TEST(KindGrids, TextGridsShowEveryItemAtOnceNewestFirstWithoutCopyingIt)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    Device *device = sample.first();
    KindScreen ks;
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
    Pump();
    struct Case {
        int kind;
        int dateColumn;  // -1: listed by a date it does not show, or in the library's order
    };
    // Guards against a test that proves nothing: if each list already came newest first from the
    // library, a grid that did not sort at all would pass the order checks too.
    bool anyUnordered = false;
    for (const Case &c : {Case{KindCallHistory, 2}, Case{KindNotes, 0}, Case{KindCalendar, 4}, Case{KindReminders, 4},
                          Case{KindVoiceMemos, 1}, Case{KindContacts, -1}, Case{KindMessages, -1}}) {
        SCOPED_TRACE(c.kind);
        ks.Select(c.kind);
        wxGrid *grid = ks.screen->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        ItemGridTable *table = TableOf(grid);
        ASSERT_NE(table, nullptr) << "the grid reads the items through its table";
        const ItemList &items = *device->kindItems[c.kind];
        // More than one item is needed, since the order checks compare neighbouring rows and would
        // have nothing to do with a single row.
        ASSERT_GT(items.size(), 1u);
        // Every row is there at once, in the handler: nothing is queued.
        ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(items.size()));
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            // ItemAt() turns the row into the item's position in the library's list. Reading
            // items[row] instead would compare the wrong item as soon as the shown order differs
            // from the library's.
            const std::vector<wxString> texts = KindRowTexts(c.kind, items[table->ItemAt(row)]);
            for (int col = 0; col < grid->GetNumberCols(); ++col)
                ASSERT_EQ(grid->GetCellValue(row, col), texts[col]) << row << "," << col;
        }
        if (c.dateColumn < 0)
            continue;
        bool libraryInOrder = true;
        for (int row = 1; row < grid->GetNumberRows(); ++row) {
            // The dates are compared as text. That gives the order in time because they are
            // written from year down to second with fixed widths, as in "2016-01-02 10:00:00".
            const wxString before = grid->GetCellValue(row - 1, c.dateColumn);
            const wxString here = grid->GetCellValue(row, c.dateColumn);
            // Rows without a date must come last. An empty text may follow anything, but a date
            // after an empty text fails, because "" >= "2016-01-02" is false.
            EXPECT_TRUE(here.empty() || before >= here) << before << " then " << here;
            // Runs the same comparison on the library's own order, by position instead of by row.
            // One pair out of order is enough to make it false for the rest of the loop.
            libraryInOrder = libraryInOrder &&
                KindRowTexts(c.kind, items[row - 1])[c.dateColumn] >= KindRowTexts(c.kind, items[row])[c.dateColumn];
        }
        EXPECT_TRUE(grid->IsSortingBy(c.dateColumn));
        EXPECT_FALSE(grid->IsSortOrderAscending());
        anyUnordered = anyUnordered || !libraryInOrder;
    }
    EXPECT_TRUE(anyUnordered) << "some of the demo's lists come unordered, so this shows something";

    // Conversations are listed by their latest message.
    ks.Select(KindMessages);
    ItemGridTable *chats = TableOf(ks.screen->GetCurrentGrid());
    const ItemList &items = *device->kindItems[KindMessages];
    // The newest date among a conversation's messages, found by comparing texts, so the messages
    // need not be in order. A conversation without messages gives an empty text, which is smaller
    // than any date and so belongs at the end.
    auto latest = [&](size_t item) {
        std::string date;
        for (const Message &m : static_cast<Sms *>(items[item])->messages)
            date = std::max(date, std::string(m.date()));
        return date;
    };
    for (int row = 1; row < static_cast<int>(items.size()); ++row)
        EXPECT_GE(latest(chats->ItemAt(row - 1)), latest(chats->ItemAt(row)));
}

// Remembers which items were ticked and selected before sorting, then clicks headers one after
// another and checks after each click that ticks, cursor and highlight are still on those items,
// whatever rows they have moved to.
TEST(KindGrids, AHeaderClickSortsByItsColumnAndAgainTheOtherWayWhileTicksStayWithTheirItems)
{
    sample::ContentCounts counts = NoContent();
    counts.recordings = 9;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindVoiceMemos);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ItemGridTable *table = TableOf(grid);
    const ItemList &items = *sample.first()->kindItems[KindVoiceMemos];
    ASSERT_EQ(grid->GetNumberRows(), 9);

    // Tick what rows 0 and 3 show, select row 5.
    const size_t first = table->ItemAt(0), fourth = table->ItemAt(3);
    Press(grid, 0, 0, true);
    Press(grid, 3, 0, true);
    // The cursor and the selection are separate states in wxGrid. Both are set here because both
    // are checked after each sort.
    grid->SetGridCursor(5, 1);
    grid->SelectRow(5);
    const size_t selected = table->ItemAt(5);

    auto column = [&](int col) {
        std::vector<wxString> shown;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            shown.push_back(grid->GetCellValue(row, col));
        return shown;
    };
    // One header click and the order expected after it. The steps build on each other: a repeated
    // column turns the order round, and a change of column starts with that column's own first
    // direction, which is increasing for names and sizes and newest first for dates.
    struct Step {
        int col;
        SortAs sort;
        bool increasing;
    };
    // Names from A, then back; sizes by their bytes ("9.0 KB" before
    // "10.0 KB"); a date column newest first.
    for (const Step &s : {Step{0, SortAs::Text, true}, Step{0, SortAs::Text, false}, Step{3, SortAs::Size, true},
                          Step{3, SortAs::Size, false}, Step{1, SortAs::Date, false}, Step{1, SortAs::Date, true}}) {
        SCOPED_TRACE(s.col);
        SortBy(grid, s.col);
        const std::vector<wxString> shown = column(s.col);
        for (size_t i = 1; i < shown.size(); ++i) {
            // Uses the program's own comparison for the column's type. Neighbours that compare
            // equal pass in both directions, so items with the same name or size may stand in
            // either order.
            const int order = CompareShownTexts(shown[i - 1], shown[i], s.sort);
            EXPECT_TRUE(s.increasing ? order <= 0 : order >= 0) << shown[i - 1] << " then " << shown[i];
        }
        EXPECT_TRUE(grid->IsSortingBy(s.col));
        std::vector<int32_t> expected;
        // Walking the shown order gives the two ticked items in the sequence the grid has them
        // now. If the item first ticked on row 3 has moved above the other one, it is expected
        // first as well.
        for (size_t item : table->ShownOrder())
            if (item == first || item == fourth)
                expected.push_back(static_cast<int32_t>(item));
        EXPECT_EQ(Collected(ks), expected) << "ticked items, in the order shown";
        // The cursor has to follow its item to the new row, and the highlight has to be on that
        // same row. A cursor left on row 5 would fail here once another item is shown there.
        EXPECT_EQ(table->ItemAt(grid->GetGridCursorRow()), selected);
        EXPECT_TRUE(grid->IsInSelection(grid->GetGridCursorRow(), 0));
    }
    // Each row still reads its own item.
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(grid->GetCellValue(row, 3), KindRowTexts(KindVoiceMemos, items[table->ItemAt(row)])[3]);
}

// Ticks the three rows one by one and watches the "Check All" box, then goes the other way and
// sets the box. Switching categories in between shows that the box reflects the grid on show and
// that ticks are kept for each category.
TEST(KindGrids, OnlyTheCheckBoxTicksAndCheckAllShowsWhetherEveryRowIsTicked)
{
    sample::ContentCounts counts = NoContent();
    counts.calls = 3;
    counts.notes = 2;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindCallHistory);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ItemGridTable *table = TableOf(grid);
    wxCheckBox *checkAll = ks.screen->GetCheckAll();
    ASSERT_EQ(grid->GetNumberRows(), 3);

    Press(grid, 1, 0, false);  // the name: selects
    EXPECT_TRUE(Collected(ks).empty());
    for (int row = 0; row < 3; ++row) {
        // Checked before each press, with 0, 1 and 2 of the 3 rows ticked: none of these may show
        // as all ticked.
        EXPECT_FALSE(checkAll->GetValue());
        Press(grid, row, 0, true);
    }
    EXPECT_TRUE(checkAll->GetValue()) << "every row ticked by hand";
    Press(grid, 2, 0, true);
    EXPECT_FALSE(checkAll->GetValue());

    // SetValue() changes the box without sending an event, so the handler is called by hand
    // afterwards. The order matters, as the handler acts on the value the box already has.
    checkAll->SetValue(true);
    // The same event object serves for ticking and for clearing. Its own state is never set, so
    // the different results show that the handler reads the check box and not the event.
    wxCommandEvent toggled(wxEVT_CHECKBOX, 3);
    ks.screen->OnCheckAll(toggled);
    EXPECT_EQ(Collected(ks).size(), 3u);
    EXPECT_EQ(table->CheckedCount(), 3u);

    // Another category shows its own state, and coming back this one's.
    ks.Select(KindNotes);
    EXPECT_FALSE(checkAll->GetValue());
    ks.Select(KindCallHistory);
    EXPECT_TRUE(checkAll->GetValue());
    checkAll->SetValue(false);
    ks.screen->OnCheckAll(toggled);
    EXPECT_TRUE(Collected(ks).empty());

    // An empty category is never "all ticked".
    ks.Select(KindSafari);
    // With no rows, "all rows are ticked" would be true of 0 out of 0. The handler therefore has
    // to take the tick back out of the box that was just set.
    checkAll->SetValue(true);
    ks.screen->OnCheckAll(toggled);
    EXPECT_FALSE(checkAll->GetValue());
}

// Selects the conversations in turn and compares the number of bubbles with the number of messages
// in the item behind that row. ItemAt() is needed again, because conversations are listed by their
// latest message and not in the library's order.
TEST(KindGrids, SelectingAChatShowsItsMessagesBesideTheList)
{
    sample::ContentCounts counts = NoContent();
    counts.conversations = 3;
    counts.messages = 9;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindMessages);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    // The list keeps a fixed width of 280 pixels, leaving the rest of the screen to the
    // conversation beside it.
    EXPECT_EQ(grid->GetSize().GetWidth(), 280);
    EXPECT_TRUE(ks.screen->GetConversation()->IsShown());

    const ItemList &chats = *sample.first()->kindItems[KindMessages];
    for (int row = 0; row < 3; ++row) {
        SelectRow(grid, row);
        EXPECT_EQ(ks.screen->GetConversation()->Bubbles().size(),
                  static_cast<Sms *>(chats[TableOf(grid)->ItemAt(row)])->messages.size());
    }
    EXPECT_TRUE(Collected(ks).empty()) << "selecting ticks nothing";
    // Another category hides the conversation.
    ks.Select(KindCallHistory);
    EXPECT_FALSE(ks.screen->GetConversation()->IsShown());
}

TEST(KindGrids, ThePaneShowsAContactsEveryValueAndANotesWholeTextOrThatItIsLocked)
{
    // One sample (and its library service) at a time: each sets and frees the
    // program's service.
    {
        SampleDevices sample(NoContent(), /*demo=*/true);
        Device *device = sample.first();
        KindScreen ks;
        Open(ks, device, KindContacts);
        wxGrid *grid = ks.screen->GetCurrentGrid();
        wxTextCtrl *pane = ks.screen->GetDetails();
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->IsShown());
        // GetBottom() is the last pixel row inside the grid, so the two may touch but not overlap.
        // A grid at y = 0 with height 300 has its bottom at 299, and the pane may start at 300.
        EXPECT_LE(grid->GetRect().GetBottom(), pane->GetRect().GetTop()) << "the pane is under the grid";
        const ItemList &contacts = *device->kindItems[KindContacts];
        // Counts the values actually compared, since contacts without any properties would let the
        // inner loop pass unnoticed.
        int withValues = 0;
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            SelectRow(grid, row);
            const auto *contact = static_cast<const Contact *>(contacts[TableOf(grid)->ItemAt(row)]);
            const wxString shown = pane->GetValue();
            // A company's card is named by its organization, not "(no name)".
            const wxString name = contact->name.empty() ? contact->organization : contact->name;
            // With neither a name nor an organization the pane begins with a text in brackets.
            // Only the bracket is checked, so the wording can change without breaking this.
            EXPECT_TRUE(shown.StartsWith(name.empty() ? wxString("(") : name)) << shown;
            for (const ContactProperty *p : contact->properties) {
                EXPECT_TRUE(shown.Contains(p->value)) << p->value;
                ++withValues;
            }
        }
        EXPECT_GT(withValues, 0);

        // A category without a pane hides it.
        ks.Select(KindCallHistory);
        EXPECT_FALSE(pane->IsShown());
    }

    // Notes of both kinds of device: markup in the older one, lines and a
    // locked note in the current one.
    bool sawLocked = false, sawLines = false, sawMarkup = false;
    // Runs the same checks on an older and a current device. The three flags above collect over
    // both runs, as no single run has to contain a locked note, line breaks and markup together.
    for (bool modern : {false, true}) {
        SampleDevices notesSample(NoContent(), /*demo=*/true, modern);
        KindScreen notesScreen;
        Open(notesScreen, notesSample.first(), KindNotes);
        wxGrid *grid = notesScreen.screen->GetCurrentGrid();
        wxTextCtrl *pane = notesScreen.screen->GetDetails();
        const ItemList &notes = *notesSample.first()->kindItems[KindNotes];
        ASSERT_GT(grid->GetNumberRows(), 0);
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            SelectRow(grid, row);
            const auto *note = static_cast<const Note *>(notes[TableOf(grid)->ItemAt(row)]);
            const wxString shown = pane->GetValue();
            EXPECT_TRUE(shown.StartsWith(note->title));
            // Tags go; a "<" that is the note's own text stays.
            EXPECT_FALSE(shown.Contains("<div") || shown.Contains("</")) << shown;
            // Column 2 holds the note's text in the grid. It has to be a single line, so line
            // breaks are ruled out as well as tags.
            EXPECT_FALSE(grid->GetCellValue(row, 2).Contains("</")) << "the cell has no markup either";
            EXPECT_FALSE(grid->GetCellValue(row, 2).Contains("\n"));
            // Looks at the stored body, not at what is shown: there must be notes with a "<" in
            // them, or the checks that no tags reach the pane would show nothing.
            sawMarkup = sawMarkup || note->body.Contains("<");
            // A locked note only has to say that it is locked. For the others, each AfterFirst()
            // drops one line, so three lines are skipped before a line break is looked for:
            // "T\nD\n\na\nb" leaves "a\nb" and counts, while "T\nD\n\na" leaves "a" and does not.
            if (note->locked) {
                sawLocked = true;
                EXPECT_TRUE(shown.Contains("locked")) << shown;
            } else {
                // The whole text with its line breaks, after title and date.
                sawLines = sawLines || shown.AfterFirst('\n').AfterFirst('\n').AfterFirst('\n').Contains("\n");
            }
        }
    }
    EXPECT_TRUE(sawMarkup) << "the demos have such notes, so this shows something";
    EXPECT_TRUE(sawLocked);
    EXPECT_TRUE(sawLines);
}

// Uses the tip for cut texts as its measure of whether a column is wide enough, then switches the
// program to German and back while the grid is open. Labels, translated values and column widths
// all have to follow without the grid being made anew.
TEST(KindGrids, ColumnsFitTheirTextsAndHeadersAndValuesFollowALanguageSwitch)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    KindScreen ks;
    Open(ks, sample.first(), KindCallHistory);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    const ItemList &calls = *sample.first()->kindItems[KindCallHistory];
    // CutTextTip() gives a text just for cells whose content is cut off, so an empty result for
    // the whole column means that everything in it can be read. The last column is left out of the
    // check below, because it gets whatever width remains.
    auto fits = [&](int col) {
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            if (!static_cast<LvGrid *>(grid)->CutTextTip(row, col).empty())
                return false;
        return true;
    };
    EXPECT_TRUE(fits(0) && fits(1) && fits(2) && fits(3)) << "names, numbers, dates and types are whole";
    int total = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col)
        total += grid->GetColSize(col);
    EXPECT_LE(total, grid->GetSize().x) << "no sideways scrolling for five short columns";
    // Together with the check above, this pins the sum of the widths to a band: in a grid 800
    // pixels wide, the columns must add up to between 760 and 800.
    EXPECT_GE(total, grid->GetSize().x - 40) << "the last column takes what is left";

    // Many columns scroll sideways rather than cut every name short.
    ks.Select(KindContacts);
    wxGrid *contacts = ks.screen->GetCurrentGrid();
    for (int row = 0; row < contacts->GetNumberRows(); ++row)
        EXPECT_EQ(static_cast<LvGrid *>(contacts)->CutTextTip(row, 0), "") << contacts->GetCellValue(row, 0);
    // Dates stay whole however many columns there are.
    ks.Select(KindCalendar);
    wxGrid *events = ks.screen->GetCurrentGrid();
    for (int row = 0; row < events->GetNumberRows(); ++row)
        for (int col : {4, 5})
            EXPECT_EQ(static_cast<LvGrid *>(events)->CutTextTip(row, col), "") << events->GetCellValue(row, col);
    ks.Select(KindCallHistory);

    auto *german = new wxTranslations;
    german->SetLanguage(wxLANGUAGE_GERMAN);
    // Fails when no German catalog of this name can be found, so the translated catalogs must be
    // available where the tests run. Without this check, the label comparison further down would
    // fail with no hint of the cause.
    ASSERT_TRUE(german->AddCatalog("language"));
    // Set() takes ownership of the object, so it is not deleted here. It has to come before
    // ApplyLanguage(), which fetches the texts anew from the translations in force.
    wxTranslations::Set(german);
    ks.screen->ApplyLanguage(false);
    EXPECT_EQ(grid->GetColLabelValue(2), "Datum und Uhrzeit");
    bool sawMissed = false;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        const auto *call = static_cast<const CallHistory *>(calls[TableOf(grid)->ItemAt(row)]);
        // The item keeps its type as the English word and the translation happens when the cell is
        // read. That is why the item is compared with "Missed" and the cell with the German word.
        if (call->type == "Missed") {
            sawMissed = true;
            EXPECT_TRUE(grid->GetCellValue(row, 3).StartsWith("Verpasst")) << grid->GetCellValue(row, 3);
        }
    }
    EXPECT_TRUE(sawMissed);
    EXPECT_TRUE(fits(3)) << "the German types fit too";

    // Deletes the German translations and goes back to the untranslated English texts. The
    // translations are global to the program, so leaving them in place would change the texts
    // other tests in the same process compare.
    wxTranslations::Set(nullptr);
    ks.screen->ApplyLanguage(false);
    EXPECT_EQ(grid->GetColLabelValue(2), "Date and Time");
}

TEST(KindGrids, PhotoGridsHoldFivePicturesARowWithBlankCellsAfterTheLast)
{
    // The builder puts every fifth photo into the photo library, the rest
    // into the camera roll: 8, 28 and 25 photos give 7, 23 and 20 there.
    struct Case {
        // Number of photos the builder is asked for; cameraRoll is what remains after each fifth
        // one is taken away. For 28 photos, 5 go to the library and 23 remain, which fill four
        // rows of five and leave 3 in a fifth row.
        int written;
        int cameraRoll;
        int rows;
        int photosInLastRow;
    };
    // The cases cover a partly filled last row, an exactly full one (20 photos in 4 rows, with no
    // blank row added) and an empty camera roll, which must have no rows at all.
    const Case cases[] = {{8, 7, 2, 2}, {28, 23, 5, 3}, {25, 20, 4, 5}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        sample::ContentCounts counts = NoContent();
        counts.photos = c.written;
        SampleDevices sample(counts);
        Device *device = sample.first();
        KindScreen ks;
        ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
        Pump();
        ASSERT_EQ(device->kindItems[KindCameraRoll]->size(), static_cast<size_t>(c.cameraRoll));
        ks.Select(KindCallHistory);
        ks.Select(KindCameraRoll);
        // Counted as soon as the category is opened, and in the empty case too: a camera roll
        // without photos also starts one task, which has to end and free the Back button like any
        // other.
        EXPECT_EQ(ks.screen->thumbnailTasksStarted, 1);
        wxGrid *grid = ks.screen->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        // Checked before Pump() on purpose. The rows come from the item list alone, so the grid
        // can be scrolled and ticked while thumbnails are still being made.
        ASSERT_EQ(grid->GetNumberRows(), c.rows) << "every row is there before the thumbnails";
        Pump();
        EXPECT_EQ(ks.screen->GetPendingTasks(), 0) << "the thumbnail task was counted and ended";
        EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
        EXPECT_EQ(grid->GetRowLabelSize(), 0);
        // The checks below need at least one row. Those above hold for an empty camera roll as
        // well.
        if (c.rows == 0)
            continue;
        ItemGridTable *table = TableOf(grid);
        const int last = c.rows - 1;
        for (int col = 0; col < 5; ++col) {
            if (col < c.photosInLastRow)
                EXPECT_NE(grid->GetCellValue(last, col), "");
            else
                EXPECT_EQ(grid->GetCellValue(last, col), "") << "no stand-in text in an empty cell";
        }
        // After the task has ended no photo may be left waiting, not even those that were never
        // scrolled into view.
        for (ZvBase *item : *device->kindItems[KindCameraRoll])
            EXPECT_FALSE(static_cast<Photo *>(item)->thumbnail.IsWaiting());

        // Check All ticks every photo.
        ks.screen->GetCheckAll()->SetValue(true);
        wxCommandEvent toggled(wxEVT_CHECKBOX, 3);
        ks.screen->OnCheckAll(toggled);
        std::vector<int32_t> expected;
        for (size_t item : table->ShownOrder())
            expected.push_back(static_cast<int32_t>(item));
        EXPECT_EQ(Collected(ks), expected);

        // The box of a photo unticks it; its picture only selects it.
        Press(grid, 0, 1, true);
        // A cell's place in the shown order is row * 5 + column, so the box pressed at row 0,
        // column 1 belongs to the second photo, at position 1 of the expected list.
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(Collected(ks), expected);
        EXPECT_FALSE(ks.screen->GetCheckAll()->GetValue());
        Press(grid, 0, 2, false);
        // The list must be unchanged after a press on the picture. Selection in a photo grid is by
        // cell, so the check that follows asks about this very cell.
        EXPECT_EQ(Collected(ks), expected);
        EXPECT_TRUE(grid->IsInSelection(0, 2)) << "the clicked picture shows selected";

        // Opened again, the grid is the same and no new task starts.
        ks.Select(KindCallHistory);
        ks.Select(KindCameraRoll);
        Pump();
        EXPECT_EQ(ks.screen->GetCurrentGrid(), grid);
        EXPECT_EQ(ks.screen->thumbnailTasksStarted, 1);
        EXPECT_EQ(grid->GetNumberRows(), c.rows);
    }
}

TEST(KindGrids, ThumbnailBatchesWaitForIdleTimeInOrderAndTheTaskEndsAfterThem)
{
    // With no time to spare per pass, each pass of the event loop takes one
    // batch and the rest wait for idle time, each idle pass taking one more.
    sample::ContentCounts counts = NoContent();
    counts.photos = 60;  // 48 in the camera roll: batches of 20, 20 and 8
    SampleDevices sample(counts);
    Device *device = sample.first();
    KindScreen ks;
    // Has to be set before the camera roll is opened, because the batches start with that. A slice
    // of zero means that no pass has time for a second batch, which makes the counts below exact.
    ks.screen->SetPacedSlice(std::chrono::milliseconds(0));
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
    Pump();
    ks.Select(KindCallHistory);
    ks.Select(KindCameraRoll);
    const ItemList &photos = *device->kindItems[KindCameraRoll];
    // Counts photos that are no longer waiting for their thumbnail; each comparison gives true or
    // false, added as 1 or 0.
    auto withThumbnail = [&] {
        int n = 0;
        for (ZvBase *item : photos)
            n += !static_cast<Photo *>(item)->thumbnail.IsWaiting();
        return n;
    };
    // Runs the queued events once, without idle processing, so just the first batch of 20 is
    // taken. A full Pump() here would run the batches to their end and hide the steps in between.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(withThumbnail(), 20);
    // One idle pass takes the second batch, giving 40 of 48. The task still counts as pending and
    // Back stays disabled until the last 8 are done too.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(withThumbnail(), 40);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 1);
    EXPECT_FALSE(ks.screen->GetBackButton()->IsEnabled());
    Pump();
    EXPECT_EQ(withThumbnail(), 48);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
    EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
}

// Has the grid's cells painted as after an expose, and waits for the paint
// through the toolkit's own loop (GTK paints on its frame clock).
struct PaintCount {
    int painted = 0;
    void OnPaint(wxPaintEvent &event)
    {
        ++painted;
        // Skip() passes the event on to the grid's own paint handler. Without it, the handler
        // bound here would swallow the paint, no cell would be drawn and no picture made.
        event.Skip();
    }
};

// Precondition: the grid must be on show, as the wait has no time limit and a hidden window gets
// no paint event. The counter lives on this function's stack, so the handler is unbound before
// returning.
void PaintNow(wxGrid *grid)
{
    PaintCount count;
    wxWindow *cells = grid->GetGridWindow();
    cells->Bind(wxEVT_PAINT, &PaintCount::OnPaint, &count);
    cells->Refresh(false);
    wxEventLoop loop;
    // Makes the loop the active one for as long as this object lives and then puts the former one
    // back. It is declared after the loop, so it is destroyed before it.
    wxEventLoopActivator active(&loop);
    while (count.painted == 0)
        loop.Dispatch();
    cells->Unbind(wxEVT_PAINT, &PaintCount::OnPaint, &count);
}

// A cell as the grid's renderer draws it.
wxImage DrawnCell(wxGrid *grid, int row, int col)
{
    const wxSize size(grid->GetColSize(col), grid->GetRowSize(row));
    wxBitmap bitmap(size);
    {
        // The inner block ends the drawing context before the bitmap is read. A bitmap should not
        // be converted while it is still selected into a memory DC, since the drawing may not have
        // reached it yet.
        wxMemoryDC dc(bitmap);
        wxGridCellAttrPtr attr = grid->GetOrCreateCellAttrPtr(row, col);
        // Draws with a renderer of its own and with the selected flag off, so no highlight tints
        // the picture whose colours are compared later.
        SkPhotoCheckCellRender().Draw(*grid, *attr, dc, wxRect(size), row, col, false);
    }
    return bitmap.ConvertToImage();
}

// Follows two counters of the table: bitmaps made since the start and bitmaps held now. Painting,
// repainting, scrolling to the end and returning to the top each change them in a known way, which
// shows that pictures are made on demand, kept for reuse and dropped beyond a limit.
TEST(KindGrids, PhotoGridsMakeBitmapsForDrawnCellsOnlyAndKeepABoundedNumber)
{
    sample::ContentCounts counts = NoContent();
    counts.photos = 2000;  // 1,600 in the camera roll: 320 rows
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindCameraRoll);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ItemGridTable *table = TableOf(grid);
    ASSERT_EQ(grid->GetNumberRows(), 320);
    const ItemList &photos = *sample.first()->kindItems[KindCameraRoll];
    // The thumbnails exist in packed form for all photos before anything is painted. What the
    // counters below measure is the step from there to a bitmap.
    for (ZvBase *item : photos)
        ASSERT_EQ(static_cast<Photo *>(item)->thumbnail.GetKind(), PackedThumbnail::Kind::Jpeg);

    // The first screen: a bitmap for each cell in view, none for the rest.
    PaintNow(grid);
    // Rounds up to include a row that is partly visible: with a window 450 pixels high and rows of
    // 120, 450 / 120 is 3, and with the partial row 4 rows are in view, so at most 20 pictures may
    // be made.
    const int rowsInView = grid->GetGridWindow()->GetClientSize().y / grid->GetRowSize(0) + 1;
    EXPECT_GT(table->MadePictureCount(), 0u);
    EXPECT_LE(table->MadePictureCount(), size_t(rowsInView * 5));
    // Nothing has been dropped yet, so the number made and the number held must agree.
    EXPECT_EQ(table->KeptPictureCount(), table->MadePictureCount());
    // A drawn cell shows its photo, as the thumbnail task made it.
    const wxImage cell = DrawnCell(grid, 0, 0);
    const wxImage photo = static_cast<Photo *>(photos[table->ItemAt(0, 0)])->thumbnail.Unpack();
    // The renderer centres the photo across the cell and puts it kPad below the top edge. In a
    // cell 120 pixels wide, a photo 100 wide begins at x = 10, so the photo's point (30, 30) is
    // looked for at (40, 30 + kPad).
    const int left = (cell.GetWidth() - photo.GetWidth()) / 2, top = SkPhotoCheckCellRender::kPad;
    for (const wxPoint at : {wxPoint(30, 30), wxPoint(50, 50), wxPoint(70, 60)})
        EXPECT_EQ(wxColour(cell.GetRed(left + at.x, top + at.y), cell.GetGreen(left + at.x, top + at.y),
                           cell.GetBlue(left + at.x, top + at.y)),
                  wxColour(photo.GetRed(at.x, at.y), photo.GetGreen(at.x, at.y), photo.GetBlue(at.x, at.y)))
            << at.x << "," << at.y;

    // A repaint makes none again.
    const size_t firstScreen = table->MadePictureCount();
    PaintNow(grid);
    EXPECT_EQ(table->MadePictureCount(), firstScreen);

    // Scrolled down to the end a screen at a time: each photo is made once,
    // when it comes into view, and the kept ones never pass the bound.
    size_t most = 0;
    // Goes on by one row less than fit in the view, so neighbouring screens overlap and no row is
    // skipped. The max() keeps the step at 1 when just one row is in view; a step of 0 would never
    // end.
    for (int row = 0; row < grid->GetNumberRows(); row += std::max(1, rowsInView - 1)) {
        grid->MakeCellVisible(row, 0);
        PaintNow(grid);
        most = std::max(most, table->KeptPictureCount());
    }
    // The steps above may stop short of the last row. Bringing it into view makes sure that each
    // photo has been drawn, so that the number made can be compared with the number of photos.
    grid->MakeCellVisible(grid->GetNumberRows() - 1, 0);
    PaintNow(grid);
    EXPECT_EQ(table->MadePictureCount(), photos.size());
    // Equality is asked for, not merely "at most": the limit must have been reached, or the
    // scrolling would not have shown that older pictures are dropped.
    EXPECT_EQ(most, ItemGridTable::kKeptPictures);
    EXPECT_EQ(table->KeptPictureCount(), ItemGridTable::kKeptPictures);

    // Back at the top, the dropped ones are made again.
    grid->MakeCellVisible(0, 0);
    PaintNow(grid);
    // More than before, because the first screen's pictures had been dropped on the way down, but
    // by no more than one screen, so jumping to the top does not draw the rows in between.
    EXPECT_GT(table->MadePictureCount(), photos.size());
    EXPECT_LE(table->MadePictureCount(), photos.size() + size_t(rowsInView * 5));

    // A grid out of view keeps no bitmaps.
    ks.Select(KindCallHistory);
    EXPECT_EQ(table->KeptPictureCount(), 0u);
}

TEST(KindGrids, APhotoNoDecoderTakesShowsThePlaceholder)
{
    const std::string broken = "Media/DCIM/100APPLE/IMG_0001.JPG";
    // The backup is written completely first, and then one stored file is overwritten in place.
    // Doing it the other way round would let the writing replace the damaged file with a good one.
    SampleDevices sample([&](sample::BackupBuilder &builder) {
        sample::ContentCounts counts = NoContent();
        counts.photos = 3;
        sample::AddLargeContent(builder, counts);
        builder.Write();
        std::ofstream(builder.folder() + sample::StoredNameOf("CameraRollDomain", broken), std::ios::trunc)
            << "\xFF\xD8\xFF cut off after its first bytes";
    });
    KindScreen ks;
    Open(ks, sample.first(), KindCameraRoll);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ItemGridTable *table = TableOf(grid);
    const ItemList &photos = *sample.first()->kindItems[KindCameraRoll];
    // Three photos are too few for one to go to the photo library, so all of them, the damaged one
    // included, are in the camera roll.
    ASSERT_EQ(photos.size(), 3u);
    // The bitmap returned belongs to the caller, hence the unique_ptr.
    std::unique_ptr<wxBitmap> placeholder(LoadThumbnailPlaceholder());
    ASSERT_TRUE(placeholder->IsOk()) << "the theme has one";
    const wxImage expected = placeholder->ConvertToImage();
    int shownPlaceholders = 0;
    for (size_t i = 0; i < photos.size(); ++i) {
        const auto *photo = static_cast<const Photo *>(photos[i]);
        // PictureOf() is asked by the item's position in the library's list, not by row, so this
        // loop does not depend on how the grid is sorted.
        const wxBitmap *shown = table->PictureOf(i);
        ASSERT_NE(shown, nullptr) << photo->fileName;
        if (photo->fileName == "IMG_0001.JPG") {
            EXPECT_EQ(photo->thumbnail.GetKind(), PackedThumbnail::Kind::Failed);
            const wxImage image = shown->ConvertToImage();
            // The sizes have to match before the pixels are compared, because the length of the
            // comparison is worked out from one image (3 bytes for each pixel) and applied to
            // both.
            ASSERT_EQ(image.GetSize(), expected.GetSize());
            EXPECT_TRUE(std::equal(image.GetData(), image.GetData() + 3 * image.GetWidth() * image.GetHeight(),
                                   expected.GetData()));
            ++shownPlaceholders;
        } else {
            EXPECT_EQ(photo->thumbnail.GetKind(), PackedThumbnail::Kind::Jpeg);
            EXPECT_EQ(shown->GetSize(), wxSize(100, 100)) << "a square photo fills the box";
        }
    }
    EXPECT_EQ(shownPlaceholders, 1);
}

// Ticks two notes, then calls Recover with the folder refused, with the formats refused, with both
// given and once more during the running export. The counters for started exports and pending
// tasks tell these cases apart.
TEST(KindGrids, RecoverExportsTheTickedItemsOfTheGridOnShowAndCountsTheTask)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 5;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    Press(grid, 1, 0, true);
    Press(grid, 3, 0, true);

    testsupport::TempFolder out("export");
    // Keeps a started export from running to its end, so the state in between (one task pending,
    // Back disabled) can be checked for as long as needed. The end is then reported by hand
    // further down.
    ks.screen->runTasks = false;  // the export is still running
    wxCommandEvent click(wxEVT_BUTTON, 1);

    // A cancelled folder choice or format choice starts nothing.
    ks.screen->OnRecover(click);
    // The first Recover was made without a folder, which stands for a cancelled folder choice. Now
    // a folder is given and the format choice is cancelled instead, and the two checks below cover
    // both attempts.
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    ks.screen->acceptFormats = false;
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 0);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);

    ks.screen->acceptFormats = true;
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 1);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 1);
    EXPECT_FALSE(ks.screen->GetBackButton()->IsEnabled());
    // A second Recover while it runs starts nothing.
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 1);

    // The running export ends: progress full, Back free again.
    wxThreadEvent done(wxEVT_THREAD, TASK_EXPORT_DONE);
    // Delivers the message by which an export reports its end. The screen has to take the task off
    // its count and release Back on this event alone, since no export is really running.
    ks.screen->GetEventHandler()->ProcessEvent(done);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
    EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
}

// Regression: a chosen folder whose name is not UTF-8 lost its name on the
// way to the export, which then wrote into "/".
TEST(KindGrids, ExportWritesIntoTheChosenFolderByteForByte)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 2;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    Press(ks.screen->GetCurrentGrid(), 0, 0, true);
    testsupport::TempFolder parent("export");
    // The byte \xe4 followed by "t" is not valid UTF-8, so a conversion that expects UTF-8 cannot
    // carry this name. The folder is made under exactly these bytes.
    const std::string out = parent / "Ger\xe4t";
    std::filesystem::create_directory(out);
    // As the folder chooser gives it: in the toolkit's file-name conversion.
    ks.screen->outputFolder = wxString(out.c_str(), *wxConvFileName);
    ks.screen->chosenFormats = FormatCsv;
    wxCommandEvent click(wxEVT_BUTTON, 1);
    ks.screen->OnRecover(click);
    Pump();
    ASSERT_EQ(ks.screen->summaries.size(), 1u);
    EXPECT_EQ(ks.screen->summaries[0].written, 1);
    // Compares the folder as bytes with the name it was created under. This catches a name that
    // was lost or altered between the chooser and the export.
    EXPECT_EQ(ks.screen->summaries[0].folder, out);
    EXPECT_TRUE(std::filesystem::exists(out + "/Notes.csv"));
}

// Regression: an export into a backup folder put pages among its stored
// files; one that failed (or succeeded) said nothing at all.
TEST(KindGrids, ExportRefusesBackupFoldersAndWritesTheTickedItemsInTheOrderShown)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 3;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    // Sorting comes before ticking, so rows 0 and 2 are the first and third by title. Row 1 is
    // left unticked on purpose, to check later that its note is not in the file.
    SortBy(grid, 1);  // by title
    Press(grid, 0, 0, true);
    Press(grid, 2, 0, true);
    wxCommandEvent click(wxEVT_BUTTON, 1);

    // Inside the backup: refused with a message, asked again, cancelled.
    ks.screen->outputFolder = wxString::FromUTF8(sample.first()->entry->folder);
    ks.screen->refuseAfterFirst = true;
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 0);
    ASSERT_EQ(ks.screen->folderProblems.size(), 1u);
    EXPECT_EQ(ks.screen->folderProblems[0], FolderProblemText(FolderProblem::InsideBackup));

    testsupport::TempFolder out("export");
    ks.screen->refuseAfterFirst = false;
    ks.screen->folderQuestions = 0;
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    ks.screen->chosenFormats = FormatCsv;
    ks.screen->OnRecover(click);
    Pump();
    EXPECT_EQ(ks.screen->exportsStarted, 1);
    ASSERT_EQ(ks.screen->summaries.size(), 1u);
    EXPECT_EQ(ks.screen->summaries[0].written, 2);
    // Written and failed are checked apart, and the summary line then has to name the ticked items
    // and not all three notes: "2 of 2".
    EXPECT_EQ(ks.screen->summaries[0].failed, 0);
    EXPECT_EQ(SummaryLine(ks.screen->summaries[0]), "2 of 2 items written to " + wxString::FromUTF8(out.dir().c_str()));
    EXPECT_FALSE(std::filesystem::exists(out / "Notes.html"));  // only the chosen format
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
    // The file lists the two notes in the grid's order.
    std::ifstream csv(out / "Notes.csv");
    // The extra brackets around the first argument are needed. Without them the line would declare
    // a function named written instead of reading the file into a string.
    const std::string written((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    // Looks for the titles as UTF-8 text and compares where they stand in the file. This relies on
    // the titles being different from each other, as one contained in another would be found in
    // the wrong place.
    const size_t firstAt = written.find(std::string(grid->GetCellValue(0, 1).utf8_str()));
    const size_t thirdAt = written.find(std::string(grid->GetCellValue(2, 1).utf8_str()));
    ASSERT_NE(firstAt, std::string::npos);
    ASSERT_NE(thirdAt, std::string::npos);
    EXPECT_LT(firstAt, thirdAt);
    EXPECT_EQ(written.find(std::string(grid->GetCellValue(1, 1).utf8_str())), std::string::npos);
}

// Builds an item of each category from an empty record and counts the texts of its row. This
// catches a column added to a category without a text for it, or the reverse.
TEST(KindGrids, EveryCategoryRowFitsItsColumns)
{
    for (const Category *category : Categories()) {
        SCOPED_TRACE(category->kind);
        // An empty record means that each field an item reads may be absent, and makeItem() has to
        // cope with that.
        plist_t record = plist_new_dict();
        std::unique_ptr<ZvBase> item(category->makeItem(record));
        // The record is freed while the item lives on and is read below, so an item must copy what
        // it needs and keep no pointer into the record.
        plist_free(record);
        // A row fills every column and no more; pictures show their name first.
        const std::vector<wxString> texts = KindRowTexts(category->kind, item.get());
        EXPECT_EQ(texts.size(), category->columns.size());
    }
    // Kinds are counted from 0, so CategoryCount() is the first number that is not a kind. Both an
    // unknown kind and a missing item must give an empty row, not a crash.
    EXPECT_TRUE(KindRowTexts(CategoryCount(), nullptr).empty());
    EXPECT_TRUE(KindRowTexts(KindCallHistory, nullptr).empty());
}

TEST(KindGrids, ShownTextsCompareAsAPersonReadsThem)
{
    // The expected order is compared exactly, so CompareShownTexts() has to return -1, 0 or 1 and
    // not just any number of the right sign.
    struct Case {
        const char *a;
        const char *b;
        SortAs sort;
        int order;
    };
    // Digits inside a text count by their value (9 before 10, and 007 equal to 7), upper and lower
    // case are equal, and sizes are compared across units, so 900.0 KB comes before 1.2 MB. The
    // last two cases show that an empty text goes behind a filled one from either side.
    const Case cases[] = {
        {"Track 9", "Track 10", SortAs::Text, -1},
        {"anna", "Bert", SortAs::Text, -1},
        {"Anna", "anna", SortAs::Text, 0},
        {"007", "7", SortAs::Text, 0},
        {"900.0 KB", "1.2 MB", SortAs::Size, -1},
        {"9.0 KB", "10.0 KB", SortAs::Size, -1},
        {"2016-01-02 10:00:00", "2008-05-06 09:00:00", SortAs::Date, 1},
        {"", "Anna", SortAs::Text, 1},  // nothing goes last
        {"Anna", "", SortAs::Date, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareShownTexts(wxString::FromUTF8(c.a), wxString::FromUTF8(c.b), c.sort), c.order)
            << c.a << " / " << c.b;
}

// A newer device's group: events and an unsent message as grey lines, a
// reply with its quote, "Edited" with the earlier texts as the bubble's tip,
// reactions under their bubble; the list counts messages, not events.
TEST(KindGrids, AConversationOfANewerDeviceShowsReactionsEditsRepliesAndEvents)
{
    SampleDevices sample([](sample::BackupBuilder &builder) {
        sample::AddRichMessages(builder, 17);
        builder.Write();
    });
    KindScreen ks;
    Open(ks, sample.first(), KindMessages);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    ASSERT_EQ(grid->GetNumberCols(), 4);
    int groupRow = -1;
    // The group is found by its name and not expected on a fixed row, since the rows depend on the
    // dates of the latest messages.
    for (int row = 0; row < 2; ++row) {
        if (grid->GetCellValue(row, 0) == sample::kRichGroupName)
            groupRow = row;
    }
    ASSERT_GE(groupRow, 0);
    // The list counts 38 - 10 = 28. The unsent message is still among the 28, although the
    // conversation draws it as a centred line like the events.
    EXPECT_EQ(grid->GetCellValue(groupRow, 3), "28") << "38 rows, 10 of them events";
    // With just two rows, numbered 0 and 1, 1 - groupRow is the other one.
    EXPECT_EQ(grid->GetCellValue(1 - groupRow, 0), "Ben Carter");

    SelectRow(grid, groupRow);
    // Taken after the selection, since selecting a row is what fills the conversation. The
    // positions used below are places in this list, with events and the unsent message counted.
    const std::vector<MessageShow *> &bubbles = ks.screen->GetConversation()->Bubbles();
    ASSERT_EQ(bubbles.size(), 38u);
    EXPECT_EQ(grid->GetCellValue(groupRow, 2), bubbles.back()->header) << "the last message's date";
    // Puts a "|" behind each line, the last one included, so one comparison checks both the texts
    // and where the lines break. Two lines "a" and "b" give "a|b|".
    auto joined = [](const MessageShow *show) {
        wxString text;
        for (const wxString &line : show->lines)
            text += line + "|";
        return text;
    };
    int centred = 0;
    for (const MessageShow *show : bubbles)
        centred += show->centred;
    EXPECT_EQ(centred, 11) << "ten events and the unsent message";
    EXPECT_TRUE(bubbles[0]->under.Contains(wxString::FromUTF8("\xF0\x9F\x91\x8D Ben Carter"))) << bubbles[0]->under;
    // Only the first word is compared, so whatever follows it under the bubble does not matter
    // here. The earlier text is looked for in the tip instead.
    EXPECT_EQ(bubbles[1]->under.BeforeFirst(' '), "Edited");
    EXPECT_TRUE(bubbles[1]->tip.Contains("Meet at 7:30")) << bubbles[1]->tip;
    EXPECT_EQ(joined(bubbles[2]), "This message was unsent by Anna Berg|");
    // Takes just the first line, the quote; the reply's own text follows it. The next check says
    // that exactly one line belongs to the quote.
    EXPECT_EQ(joined(bubbles[4]).BeforeFirst('|'), "Reply to \"See you at 8\"");
    EXPECT_EQ(bubbles[4]->quoteLines, 1u);
    EXPECT_EQ(joined(bubbles[8]), "You named the conversation \"Trip\"|");
    EXPECT_EQ(joined(bubbles[16]), "Trip plans|https://example.org/trip|");
}

namespace {

// Reads the category's label as the tree shows it: with ticks it ends in "2 of 4", without ticks
// in the plain number in brackets.
wxString TreeLabel(const KindScreen &ks, int kind)
{
    return ks.screen->GetTree()->GetItemText(ks.screen->GetCategoryItem(kind));
}

// Gives null when the export has no part for the kind. The pointer leads into the vector passed
// in, so it is valid only while that vector is unchanged.
const ExportSummary::Part *PartOf(const std::vector<ExportSummary::Part> &parts, int kind)
{
    for (const ExportSummary::Part &part : parts)
        if (part.kind == kind)
            return &part;
    return nullptr;
}

}  // namespace

// Regression: Recover wrote only the category on screen, and said "nothing
// is ticked" when that one had no ticks while others had.
TEST(KindGrids, OneRecoverWritesTheTickedItemsOfEveryCategoryAndCountsEach)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 4;
    counts.contacts = 3;
    counts.photos = 3;
    counts.reminders = 2;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    Press(ks.screen->GetCurrentGrid(), 0, 0, true);
    Press(ks.screen->GetCurrentGrid(), 2, 0, true);
    EXPECT_EQ(TreeLabel(ks, KindNotes), KindName(KindNotes) + wxString::FromUTF8(" \u00b7 2 of 4"));
    ks.Select(KindContacts);
    Pump();
    Press(ks.screen->GetCurrentGrid(), 1, 0, true);
    ks.Select(KindCameraRoll);
    Pump();
    // Ticks all rows of the grid on show. The three photos are too few for one to go to the photo
    // library, so the label has to say 3 of 3.
    ks.screen->SetAllChecks(true);
    EXPECT_EQ(TreeLabel(ks, KindCameraRoll), KindName(KindCameraRoll) + wxString::FromUTF8(" \u00b7 3 of 3"));
    // The category on show has nothing ticked; the others still go.
    ks.Select(KindReminders);
    Pump();
    EXPECT_EQ(TreeLabel(ks, KindReminders), KindName(KindReminders) + " (2)");

    testsupport::TempFolder out("export");
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    // The formats are flags joined into one choice for all categories. Contacts are written in
    // both, while notes have no use for the contact format and photos are copied either way.
    ks.screen->chosenFormats = FormatCsv | FormatVcf;
    wxCommandEvent click(wxEVT_BUTTON, 1);
    ks.screen->OnRecover(click);
    // Checked before Pump(), while the export is still under way. The button has to be free again
    // at the end of the test.
    EXPECT_FALSE(ks.screen->GetRecoverButton()->IsEnabled()) << "one export at a time";
    Pump();
    EXPECT_TRUE(ks.screen->warnings.empty());
    ASSERT_EQ(ks.screen->formatQuestions.size(), 1u) << "one format question covers every category";
    // Compared as a set, because the order in which the categories are named in the question does
    // not matter. Reminders must be missing from it, as nothing there was ticked.
    EXPECT_EQ(std::set<int>(ks.screen->formatQuestions[0].begin(), ks.screen->formatQuestions[0].end()),
              (std::set<int>{KindNotes, KindContacts, KindCameraRoll}));
    // One export for each category with ticks. Contacts count once although two files are written
    // for them.
    EXPECT_EQ(ks.screen->exportsStarted, 3);
    ASSERT_EQ(ks.screen->summaries.size(), 1u) << "one summary for the whole export";
    EXPECT_EQ(ks.screen->summaries[0].written, 2 + 1 + 3);
    EXPECT_EQ(ks.screen->summaries[0].failed, 0);
    // The parts of the first summary, one for each category exported. Their number is checked
    // before they are looked up by kind.
    const std::vector<ExportSummary::Part> &parts = ks.screen->summaryParts[0];
    ASSERT_EQ(parts.size(), 3u);
    for (const auto &[kind, written] : {std::pair{KindNotes, 2}, {KindContacts, 1}, {KindCameraRoll, 3}}) {
        SCOPED_TRACE(kind);
        const ExportSummary::Part *part = PartOf(parts, kind);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->result.written, written);
        EXPECT_EQ(part->result.failed + part->result.skipped, 0);
    }
    EXPECT_TRUE(std::filesystem::exists(out / "Notes.csv"));
    EXPECT_TRUE(std::filesystem::exists(out / "Contacts.csv"));
    EXPECT_TRUE(std::filesystem::exists(out / "Contacts.vcf"));
    EXPECT_FALSE(std::filesystem::exists(out / "Reminders.csv")) << "nothing of it was ticked";
    // Counts the files in the category's own folder; is_regular_file() adds 1 for a file and 0 for
    // anything else.
    size_t copies = 0;
    for (const auto &entry : std::filesystem::directory_iterator(out / KindFileName(KindCameraRoll)))
        copies += entry.is_regular_file();
    EXPECT_EQ(copies, 3u) << "a media category is copied whatever text formats were chosen";
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
    EXPECT_TRUE(ks.screen->GetRecoverButton()->IsEnabled());
    EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
}

// Ticks everything through one box, unticks a single item by hand, then clears everything and
// tries to export. The tree labels show the state of categories whose grids are not on screen.
TEST(KindGrids, CheckAllCategoriesTicksAndClearsEveryCategoryAndRecoverSaysWhenNothingIsTicked)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 3;
    counts.calls = 2;
    counts.photos = 2;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    wxCheckBox *everything = ks.screen->GetCheckEverything();
    ASSERT_NE(everything, nullptr);
    EXPECT_TRUE(everything->IsEnabled());
    EXPECT_FALSE(everything->GetValue());

    // As with "Check All", setting the value sends no event, so the box is set first and the
    // handler is then called by hand.
    everything->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, everything->GetId());
    ks.screen->OnCheckEverything(tick);
    // Categories never opened are ticked too, their grids made but not shown.
    EXPECT_EQ(TreeLabel(ks, KindCallHistory), KindName(KindCallHistory) + wxString::FromUTF8(" \u00b7 2 of 2"));
    EXPECT_EQ(TreeLabel(ks, KindCameraRoll), KindName(KindCameraRoll) + wxString::FromUTF8(" \u00b7 2 of 2"));
    EXPECT_EQ(TreeLabel(ks, KindNotes), KindName(KindNotes) + wxString::FromUTF8(" \u00b7 3 of 3"));
    EXPECT_TRUE(ks.screen->GetCheckAll()->GetValue()) << "the grid on show is all ticked";
    EXPECT_EQ(ks.screen->thumbnailTasksStarted, 0) << "hidden pictures wait until they are shown";
    ks.Select(KindCameraRoll);
    Pump();
    EXPECT_EQ(ks.screen->thumbnailTasksStarted, 1);
    EXPECT_TRUE(ks.screen->GetCheckAll()->GetValue());

    // One item unticked by hand: no longer everything.
    ks.Select(KindNotes);
    Pump();
    // The item was ticked with all the others, so this press takes the tick away. One missing item
    // in any category must clear the box for all categories.
    Press(ks.screen->GetCurrentGrid(), 0, 0, true);
    EXPECT_FALSE(everything->GetValue());
    EXPECT_EQ(TreeLabel(ks, KindNotes), KindName(KindNotes) + wxString::FromUTF8(" \u00b7 2 of 3"));

    everything->SetValue(false);
    ks.screen->OnCheckEverything(tick);
    // A label that ends in a bracket is the form without ticks, such as "(3)". The form with ticks
    // ends in a number.
    for (int kind : {KindNotes, KindCallHistory, KindCameraRoll})
        EXPECT_TRUE(TreeLabel(ks, kind).EndsWith(")")) << TreeLabel(ks, kind);
    testsupport::TempFolder out("export");
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    wxCommandEvent click(wxEVT_BUTTON, 1);
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 0);
    // The check for ticked items has to come before the folder question, so that nobody picks a
    // folder just to learn that there is nothing to write. The folder set above makes sure that it
    // is not a cancelled choice that stops the export.
    EXPECT_EQ(ks.screen->folderQuestions, 0);
    ASSERT_EQ(ks.screen->warnings.size(), 1u);
    EXPECT_TRUE(ks.screen->warnings[0].StartsWith("Nothing is ticked"));
}

// Regression: the phone numbers were in the ninth column, and a company's
// card showed an empty name.
TEST(KindGrids, ContactsListNameOrOrganizationThenPhoneNumbersThenEmailAddresses)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    KindScreen ks;
    Open(ks, sample.first(), KindContacts);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColLabelValue(0), "Name");
    EXPECT_EQ(grid->GetColLabelValue(1), "Phone Numbers");
    EXPECT_EQ(grid->GetColLabelValue(2), "E-mail Addresses");
    EXPECT_GE(grid->GetLabelFont().GetPointSize(), grid->GetDefaultCellFont().GetPointSize())
        << "headers as large as the rows";
    ItemGridTable *table = TableOf(grid);
    const ItemList &items = *sample.first()->kindItems[KindContacts];
    // Record that the demo really has a company's card, phone numbers and e-mail addresses.
    // Without them the checks inside the loop could pass without having compared anything.
    bool company = false, phones = false, mails = false;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        const auto *contact = static_cast<const Contact *>(items[table->ItemAt(row)]);
        SCOPED_TRACE(contact->name + "/" + contact->organization);
        EXPECT_EQ(grid->GetCellValue(row, 0), contact->name.empty() ? contact->organization : contact->name);
        company = company || (contact->name.empty() && !contact->organization.empty());
        for (const ContactProperty *p : contact->properties) {
            // Phone numbers must appear in column 1 and addresses in column 2, in the form Line()
            // gives. Values of other kinds must stay out of the phone column.
            if (p->property == kContactPhone) {
                EXPECT_TRUE(grid->GetCellValue(row, 1).Contains(p->Line())) << p->Line();
                phones = true;
            } else if (p->property == kContactEmail) {
                EXPECT_TRUE(grid->GetCellValue(row, 2).Contains(p->Line())) << p->Line();
                mails = true;
            } else {
                EXPECT_FALSE(grid->GetCellValue(row, 1).Contains(p->Line()));
            }
        }
    }
    EXPECT_TRUE(company && phones && mails) << "the demo has a company's card, numbers and addresses";
}
