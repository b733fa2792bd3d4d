// The recovery screen's task counting, hand-over and labels, driven with
// real sample backups and the tasks run on the test's thread.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/translation.h>

#include "ScreensFixture.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"

namespace {

wxString Label(const KindScreen &ks, int kind)
{
    return ks.screen->GetTree()->GetItemText(ks.screen->GetCategoryItem(kind));
}

// Delivers the queued events of the screen one at a time.
void DeliverOne(const KindScreen &ks)
{
    ks.screen->GetEventHandler()->ProcessPendingEvents();
}

sample::ContentCounts SomeContent()
{
    sample::ContentCounts counts = NoContent();
    counts.calls = 3;
    counts.contacts = 120;
    counts.notes = 7;
    return counts;
}

}  // namespace

TEST(RecoveryScreen, ScanCountsElevenTasksAndFreesBackOnlyWhenTheLastKindArrives)
{
    SampleDevices sample(SomeContent());
    ASSERT_NE(sample.first(), nullptr);
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;

    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    EXPECT_TRUE(screen->IsShown());
    EXPECT_EQ(screen->scansStarted, 1);
    EXPECT_EQ(screen->GetPendingTasks(), 11);
    EXPECT_FALSE(screen->GetBackButton()->IsEnabled());

    for (int delivered = 1; delivered <= 11; ++delivered) {
        DeliverOne(ks);
        EXPECT_EQ(screen->GetPendingTasks(), 11 - delivered);
        if (delivered < 11) {
            EXPECT_FALSE(screen->GetBackButton()->IsEnabled()) << "after " << delivered;
            EXPECT_EQ(screen->GetGauge()->GetValue(), delivered * 100 / 11);
        }
    }
    EXPECT_TRUE(screen->GetBackButton()->IsEnabled());
    EXPECT_EQ(screen->GetTotalTasks(), 0);
    EXPECT_EQ(screen->GetGauge()->GetValue(), 100);
    EXPECT_EQ(Label(ks, KindCallHistory), "Call History (3)");
    EXPECT_EQ(Label(ks, KindContacts), "Contacts (120)");
    EXPECT_EQ(Label(ks, KindNotes), "Notes (7)");
    EXPECT_EQ(Label(ks, KindSafari), "Safari (0)");
    for (int kind = 0; kind < kKindCount; ++kind)
        EXPECT_NE(sample.first()->kindItems[kind], nullptr) << "kind " << kind;
}

TEST(RecoveryScreen, BackResetsLabelsAndReenteringTheSameBackupStartsNoScan)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    bool listShown = false;
    struct ListSide : PtnObserver {
        bool *shown;
        void OnNotify(PtnSubject *, intptr_t value) override { *shown = value == 0; }
    } list;
    list.shown = &listShown;
    screen->Attach(&list);

    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    ks.Select(KindCallHistory);
    ks.Select(KindNotes);
    Pump();
    wxGrid *notesGrid = screen->GetCurrentGrid();
    ASSERT_NE(notesGrid, nullptr);

    wxCommandEvent click(wxEVT_BUTTON, 0);
    screen->OnBack(click);
    EXPECT_FALSE(screen->IsShown());
    EXPECT_TRUE(listShown);
    EXPECT_EQ(Label(ks, KindNotes), "Notes (0)");
    EXPECT_FALSE(notesGrid->IsShown());

    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    EXPECT_EQ(screen->scansStarted, 1);
    EXPECT_EQ(Label(ks, KindNotes), "Notes (7)");
    EXPECT_EQ(Label(ks, KindContacts), "Contacts (120)");
    EXPECT_TRUE(screen->GetBackButton()->IsEnabled());
    // The same grid comes back, rows and all, at the first click after Back
    // (the GTK tree has no selection of its own to move away from).
    ks.Select(KindNotes);
    Pump();
    EXPECT_EQ(screen->GetCurrentGrid(), notesGrid);
    EXPECT_EQ(notesGrid->GetNumberRows(), 7);
}

TEST(RecoveryScreen, BackIsRefusedWhileTheScanRuns)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    ks.screen->runTasks = false;  // the scan never reports: it is still running
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    wxCommandEvent click(wxEVT_BUTTON, 0);
    ks.screen->OnBack(click);
    EXPECT_TRUE(ks.screen->IsShown());
    EXPECT_EQ(ks.screen->GetPendingTasks(), 11);
}

TEST(RecoveryScreen, LanguageChangeKeepsEveryCount)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();

    auto *german = new wxTranslations;
    german->SetLanguage(wxLANGUAGE_GERMAN);
    ASSERT_TRUE(german->AddCatalog("language"));
    wxTranslations::Set(german);
    ks.screen->ApplyLanguage(false);
    EXPECT_EQ(Label(ks, KindNotes), wxString::FromUTF8("Notizen (7)"));
    EXPECT_EQ(Label(ks, KindContacts), "Kontakte (120)");
    EXPECT_EQ(ks.screen->GetCheckAll()->GetLabel(), wxString::FromUTF8("Alle auswählen"));
    EXPECT_EQ(ks.screen->GetBackButton()->GetLabel(), wxString::FromUTF8("Zurück"));

    wxTranslations::Set(nullptr);
    ks.screen->ApplyLanguage(false);
    EXPECT_EQ(Label(ks, KindNotes), "Notes (7)");
}

TEST(RecoveryScreen, CategoryWhoseListHasNotArrivedShowsNothingButKeepsTheLastGrid)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    DeliverOne(ks);  // the scan reports call history first
    ASSERT_NE(sample.first()->kindItems[KindCallHistory], nullptr);
    ASSERT_EQ(sample.first()->kindItems[KindContacts], nullptr);

    ks.Select(KindNotes);  // its list has not arrived: nothing opens
    EXPECT_EQ(screen->GetCurrentGrid(), nullptr);
    ks.Select(KindCallHistory);
    wxGrid *calls = screen->GetCurrentGrid();
    ASSERT_NE(calls, nullptr);
    EXPECT_TRUE(calls->IsShown());

    screen->GetCheckAll()->SetValue(true);
    ks.Select(KindContacts);
    EXPECT_FALSE(calls->IsShown());
    EXPECT_EQ(screen->GetCurrentGrid(), calls);
    EXPECT_FALSE(screen->GetCheckAll()->GetValue());
    Pump();
}
