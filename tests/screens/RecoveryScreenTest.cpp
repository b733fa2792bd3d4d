// The recovery screen's task counting, hand-over and labels, driven with
// real sample backups and the tasks run on the test's thread.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include <sqlite3.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/grid.h>
#include <wx/translation.h>

#include "../hostile/CraftedFiles.h"
#include "DeviceDatabases.h"
#include "KindTable.h"
#include "ScreensFixture.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"

namespace {

wxString Label(const KindScreen &ks, int kind)
{
    // The whole text of the tree item, including a count in brackets or the reading mark when
    // there is one.
    return ks.screen->GetTree()->GetItemText(ks.screen->GetCategoryItem(kind));
}

// The number stands for both the category and its look; for a category in its plain look it equals
// the kind itself, which the tests rely on.
int Image(const KindScreen &ks, int kind)
{
    return ks.screen->GetTree()->GetItemImage(ks.screen->GetCategoryItem(kind));
}

wxString Status(const KindScreen &ks)
{
    return ks.screen->GetStatusLine()->GetLabel();
}

// The notice is wrapped to its width: compared as one line.
// The sentence in the right pane, its lines joined.
wxString Hint(const KindScreen &ks)
{
    wxString text = ks.screen->GetHint()->GetLabel();
    text.Replace("\n", " ");
    return text;
}

wxString Notice(const KindScreen &ks)
{
    wxString text = ks.screen->GetNotice()->GetLabel();
    text.Replace("\n", " ");
    return text;
}

// Delivers the queued events of the screen one at a time.
void DeliverOne(const KindScreen &ks)
{
    // wxWidgets handles one pending event of a handler per call, which lets a test stop between
    // two arrivals; Pump would run through them all.
    ks.screen->GetEventHandler()->ProcessPendingEvents();
}

// 130 items in three categories, the others left empty, so a test can tell counted, empty and
// unread categories apart.
sample::ContentCounts SomeContent()
{
    sample::ContentCounts counts = NoContent();
    counts.calls = 3;
    counts.contacts = 120;
    counts.notes = 7;
    return counts;
}

}  // namespace

TEST(RecoveryScreen, ScanCountsATaskPerCategoryAndFreesBackOnlyWhenTheLastKindArrives)
{
    SampleDevices sample(SomeContent());
    ASSERT_NE(sample.first(), nullptr);
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;

    // The backup list hands a device over as a notification whose value is the device pointer; a
    // value of 0 goes the other way and means back to the list.
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    EXPECT_TRUE(screen->IsShown());
    EXPECT_EQ(screen->scansStarted, 1);
    const int count = CategoryCount();
    EXPECT_EQ(screen->GetPendingTasks(), count);
    EXPECT_FALSE(screen->GetBackButton()->IsEnabled());
    // Nothing has arrived: every category is being read, none reads as empty.
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        EXPECT_EQ(Label(ks, kind), KindName(kind) + " (reading...)");
        EXPECT_EQ(Image(ks, kind), ks.screen->GetTree()->ImageIndex(kind, SkTreeCtrl::LookReading));
    }
    EXPECT_EQ(Status(ks), wxString::Format("Reading Call History... (0 of %d categories, 0 items)", count));

    // The kinds come in the scan's order: call history, notes, Safari...
    const wxString waiting[] = {"Notes", "Safari", "Calendar", "Reminders", "Contacts", "Messages"};
    // Running totals at each step: 3 calls, then 7 notes make 10, the next three categories add
    // nothing, and the 120 contacts arriving sixth make 130. The name in waiting is the category
    // read next, so after one arrival the line says Notes with 3 items.
    const int itemsSoFar[] = {3, 10, 10, 10, 10, 130};
    for (int delivered = 1; delivered <= count; ++delivered) {
        DeliverOne(ks);
        // The report of problems takes a place of its own in the queue, so the last step needs two
        // events before the final category is in.
        if (delivered == count)
            DeliverOne(ks);  // the problems come just before the last kind
        EXPECT_EQ(screen->GetPendingTasks(), count - delivered);
        if (delivered < count) {
            EXPECT_FALSE(screen->GetBackButton()->IsEnabled()) << "after " << delivered;
            // The gauge runs to 100 and the division drops the remainder: one of seven categories
            // would show 14.
            EXPECT_EQ(screen->GetGauge()->GetValue(), delivered * 100 / count);
        }
        if (delivered <= 6) {
            EXPECT_EQ(Status(ks),
                      wxString::Format("Reading %s... (%d of %d categories, %d items)", waiting[delivered - 1],
                                       delivered, count, itemsSoFar[delivered - 1]));
        }
    }
    EXPECT_TRUE(screen->GetBackButton()->IsEnabled());
    // The total goes back to 0 once nothing is pending, while the gauge stays full.
    EXPECT_EQ(screen->GetTotalTasks(), 0);
    EXPECT_EQ(screen->GetGauge()->GetValue(), 100);
    EXPECT_EQ(Label(ks, KindCallHistory), "Call History (3)");
    EXPECT_EQ(Label(ks, KindContacts), "Contacts (120)");
    EXPECT_EQ(Label(ks, KindNotes), "Notes (7)");
    EXPECT_EQ(Label(ks, KindSafari), "Safari (0)");
    // Summed from the lists the device now holds, so the status line is checked against what was
    // really handed over.
    size_t total = 0;
    for (int kind = 0; kind < CategoryCount(); ++kind)
        total += sample.first()->kindItems[kind]->size();
    EXPECT_EQ(Status(ks), wxString::Format("Scan finished: %zu items found.", total));
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        EXPECT_NE(sample.first()->kindItems[kind], nullptr) << "kind " << kind;
        EXPECT_EQ(Image(ks, kind), kind) << "kind " << kind;
    }
    // An empty category reads as empty: faint in the tree, said when chosen.
    const wxTreeItemId safari = screen->GetCategoryItem(KindSafari);
    // Compared with a filled category instead of a fixed colour, so the check holds under any
    // desktop theme.
    EXPECT_NE(screen->GetTree()->GetItemTextColour(safari),
              screen->GetTree()->GetItemTextColour(screen->GetCategoryItem(KindNotes)));
    // Nothing chosen yet: the right pane says where to start.
    EXPECT_TRUE(screen->GetHint()->IsShown());
    EXPECT_EQ(Hint(ks), "Choose a category on the left to see what the backup holds of it.");
    ks.Select(KindSafari);
    Pump();
    // Said in the right pane, where the list would be, not under the tree.
    EXPECT_EQ(Notice(ks), "");
    EXPECT_TRUE(screen->GetHint()->IsShown());
    EXPECT_EQ(Hint(ks), "This backup holds nothing of this category.");
    // Either no grid exists yet or it is hidden; both leave the pane free for the sentence.
    EXPECT_FALSE(screen->GetCurrentGrid() && screen->GetCurrentGrid()->IsShown());
    ks.Select(KindNotes);
    Pump();
    EXPECT_EQ(Notice(ks), "");
    EXPECT_FALSE(screen->GetHint()->IsShown());
    EXPECT_TRUE(screen->GetCurrentGrid()->IsShown());
}

TEST(RecoveryScreen, BackResetsLabelsAndReenteringTheSameBackupStartsNoScan)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    bool listShown = false;
    // Plays the part of the backup list: a notification of 0 asks it to show itself again.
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
    // Kept to compare later: the same pointer after Back and return proves that the grid was
    // reused and not built anew.
    wxGrid *notesGrid = screen->GetCurrentGrid();
    ASSERT_NE(notesGrid, nullptr);

    wxCommandEvent click(wxEVT_BUTTON, 0);
    screen->OnBack(click);
    EXPECT_FALSE(screen->IsShown());
    EXPECT_TRUE(listShown);
    EXPECT_EQ(Label(ks, KindNotes), "Notes");  // no backup shown: no count
    EXPECT_FALSE(notesGrid->IsShown());

    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    // Still 1, because the device kept its lists from the first scan and the screen fills its
    // labels from them.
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
    // Calling the handler directly goes past the disabled button, so the refusal has to come from
    // the handler itself: the screen stays and no pending task is dropped.
    ks.screen->OnBack(click);
    EXPECT_TRUE(ks.screen->IsShown());
    EXPECT_EQ(ks.screen->GetPendingTasks(), CategoryCount());
}

TEST(RecoveryScreen, ScanThatCannotStartIsToldAndTheBackupCanBeScannedAgain)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    int listShown = 0;
    // Counts the returns to the list instead of only noting one, so a second notification for the
    // same failure would show up as 2.
    struct ListSide : PtnObserver {
        int *shown;
        void OnNotify(PtnSubject *, intptr_t value) override { *shown += value == 0; }
    } list;
    list.shown = &listShown;
    screen->Attach(&list);

    screen->scanThreadFails = true;
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    // Must stop the test on failure, since the next line reads the first warning.
    ASSERT_EQ(screen->warnings.size(), 1u);
    EXPECT_TRUE(screen->warnings[0].Contains("could not be started")) << screen->warnings[0];
    // Back at the list, nothing waited for, nothing taken as read.
    EXPECT_EQ(listShown, 1);
    EXPECT_FALSE(screen->IsShown());
    EXPECT_EQ(screen->GetPendingTasks(), 0);
    EXPECT_TRUE(screen->GetBackButton()->IsEnabled());
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        // Null means never read, unlike an empty list, which means read and found empty. If lists
        // were left here after the failed start, the backup would look scanned.
        EXPECT_EQ(sample.first()->kindItems[kind], nullptr) << kind;
        EXPECT_EQ(Label(ks, kind), KindName(kind));
    }
    EXPECT_EQ(Status(ks), "");

    screen->scanThreadFails = false;
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    // The failed start is counted as well, so one failure and one success make 2. The number of
    // warnings stays at 1, as the second start went through.
    EXPECT_EQ(screen->scansStarted, 2);
    EXPECT_EQ(screen->warnings.size(), 1u);
    EXPECT_EQ(Label(ks, KindContacts), "Contacts (120)");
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
    // Takes ownership of the translations object, so it is not deleted here.
    wxTranslations::Set(german);
    // Labels are made again from the new catalogue, and the counts must be put back with them; a
    // plain translation of the name would lose the number.
    ks.screen->ApplyLanguage(false);
    EXPECT_EQ(Label(ks, KindNotes), wxString::FromUTF8("Notizen (7)"));
    EXPECT_EQ(Label(ks, KindContacts), "Kontakte (120)");
    EXPECT_EQ(ks.screen->GetCheckAll()->GetLabel(), wxString::FromUTF8("Alle auswählen"));
    EXPECT_EQ(ks.screen->GetBackButton()->GetLabel(), wxString::FromUTF8("Zurück"));

    // Drops the German texts again, because the translations are global and later tests compare
    // English ones.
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
    // Both checks fix the starting point: one category has arrived and the other has not. Without
    // it the clicks below would prove nothing.
    ASSERT_NE(sample.first()->kindItems[KindCallHistory], nullptr);
    ASSERT_EQ(sample.first()->kindItems[KindContacts], nullptr);

    ks.Select(KindNotes);  // its list has not arrived: nothing opens
    EXPECT_EQ(screen->GetCurrentGrid(), nullptr);
    ks.Select(KindCallHistory);
    wxGrid *calls = screen->GetCurrentGrid();
    ASSERT_NE(calls, nullptr);
    EXPECT_TRUE(calls->IsShown());

    // Ticked so that the change of category has something to clear. A tick left standing would
    // seem to apply to a list that is not shown.
    screen->GetCheckAll()->SetValue(true);
    ks.Select(KindContacts);
    EXPECT_FALSE(calls->IsShown());
    // The pointer keeps naming the last grid although it is hidden, so a non-null current grid
    // does not mean that the chosen category is on view; IsShown has to be asked too.
    EXPECT_EQ(screen->GetCurrentGrid(), calls);
    EXPECT_FALSE(screen->GetCheckAll()->GetValue());
    // Delivers the remaining categories while the screen and the device still exist.
    Pump();
}

// A category chosen while it is still being read says so, and opens by
// itself when it arrives: clicking the item already selected would not.
TEST(RecoveryScreen, CategoryChosenWhileBeingReadOpensWhenItArrives)
{
    SampleDevices sample(SomeContent());
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    // Chosen before a single event has been delivered, so no category has its list yet.
    ks.Select(KindContacts);
    EXPECT_EQ(screen->GetCurrentGrid(), nullptr);
    EXPECT_EQ(Hint(ks), "This category is still being read. It opens as soon as it is ready.");
    Pump();
    ASSERT_NE(screen->GetCurrentGrid(), nullptr);
    EXPECT_TRUE(screen->GetCurrentGrid()->IsShown());
    EXPECT_EQ(screen->GetCurrentKind(), KindContacts);
    EXPECT_EQ(screen->GetCurrentGrid()->GetNumberRows(), 120);
    EXPECT_EQ(Notice(ks), "");
}

namespace {

// Finds a stored file in either backup layout: directly in the folder, or in a subfolder named
// after the first two characters, so a name starting ab12 would be under ab/. It looks at the
// disk, so the backup must be written first; when the flat file is absent, the subfolder path is
// returned unchecked.
std::string StoredPath(const sample::BackupBuilder &builder, const sample::DevicePath &where)
{
    const std::string name = sample::StoredNameOf(where.domain, where.path);
    const std::string flat = builder.folder() + name;
    return std::filesystem::exists(flat) ? flat : builder.folder() + name.substr(0, 2) + "/" + name;
}

// Small, but with calls, messages and Safari history all present, so that a damaged category can
// be compared with a sound one.
sample::ContentCounts FewOfEach()
{
    sample::ContentCounts counts = NoContent();
    counts.calls = 2;
    counts.conversations = 2;
    counts.messages = 3;
    counts.historyItems = 2;
    return counts;
}

// Fills the main database with one message; the log case adds a second one that exists only in the
// log.
void OneChat(sqlite3 *db)
{
    sample::CreateSmsTables(db);
    sample::Exec(db,
                 "INSERT INTO handle (ROWID, id, country, service) VALUES (1, '+1 415 555 0132', 'us', 'SMS');"
                 "INSERT INTO chat (ROWID, guid, chat_identifier) VALUES (1, 'c1', 'a');"
                 "INSERT INTO chat_handle_join VALUES (1, 1);"
                 "INSERT INTO message (guid, text, handle_id, country, service, date, is_from_me) VALUES"
                 " ('m1', 'settled', 1, 'us', 'SMS', 446860800, 0);");
}

struct ProblemCase {
    const char *name;
    void (*write)(sample::BackupBuilder &);
    const char *tmpdir;      // TMPDIR while the scan runs; null: unchanged
    std::vector<int> kinds;  // the incomplete categories; none: the backup's own files
    const char *notice;      // how the sentence for the first of them starts
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const ProblemCase &c, std::ostream *out)
{
    *out << c.name;
}

// Every case starts from a well-formed backup and names the categories expected to suffer; an
// empty list means the fault cannot be pinned to one category.
const ProblemCase kProblemCases[] = {
    {"Safari history nested deeper than any device's",
     [](sample::BackupBuilder &b) {
         sample::AddLargeContent(b, FewOfEach());
         ASSERT_TRUE(b.Write());
         // Replaces the file only after Write, which must first have created it for StoredPath to
         // find.
         ASSERT_TRUE(sample::WriteFileBytes(StoredPath(b, sample::kSafariHistory), crafted::DeepBinaryList(100000)));
     },
     nullptr,
     {KindSafari},
     "This category could not be read. One of its files is too large"},
    {"sms.db that is a FIFO",
     [](sample::BackupBuilder &b) {
         sample::AddLargeContent(b, FewOfEach());
         ASSERT_TRUE(b.Write());
         const std::string stored = StoredPath(b, sample::kSmsDb);
         // The real file has to go first, as mkfifo fails when the name exists. Opening a FIFO for
         // reading normally blocks until someone opens it for writing, so a scan that simply
         // opened this one would hang.
         ASSERT_EQ(::unlink(stored.c_str()), 0);
         ASSERT_EQ(::mkfifo(stored.c_str(), 0600), 0);
     },
     // The attachments come from the same database.
     nullptr,
     {KindMessages, KindMessageAttachments},
     "This category could not be read. One of its files is too large"},
    {"sms.db whose log has no room to be copied",
     [](sample::BackupBuilder &b) {
         // The first function fills the database itself, the second writes what stays in its log.
         // With TMPDIR naming a folder that does not exist, the log's entries are out of reach but
         // the settled message is not, hence the notice speaks of a part.
         ASSERT_TRUE(sample::AddWalDatabase(b, sample::kSmsDb.domain, sample::kSmsDb.path, OneChat, [](sqlite3 *db) {
             sample::Exec(db,
                          "INSERT INTO message (guid, text, handle_id, country, service, date, is_from_me) VALUES"
                          " ('m2', 'only in the log', 1, 'us', 'SMS', 446860900, 1);");
         }));
         ASSERT_TRUE(b.Write());
     },
     "/nonexistent-folder-for-copies",
     {KindMessages, KindMessageAttachments},
     "Part of this category could not be read. Its newest entries"},
    {"Manifest.db whose Files table repeats itself",
     [](sample::BackupBuilder &b) {
         // Has to be chosen before Write, since it decides which manifest is produced.
         b.format = sample::BackupBuilder::ManifestFormat::Db;
         sample::AddLargeContent(b, FewOfEach());
         ASSERT_TRUE(b.Write());
         sqlite3 *db = nullptr;
         ASSERT_EQ(sqlite3_open((b.folder() + "Manifest.db").c_str(), &db), SQLITE_OK);
         // The view takes over the table's name, so queries on Files still work, but its recursive
         // UNION ALL feeds each row back in and never runs out. A reader without a limit of its
         // own would not finish.
         sample::Exec(db,
                      "ALTER TABLE Files RENAME TO real_rows;"
                      "CREATE VIEW Files AS WITH RECURSIVE r AS"
                      " (SELECT * FROM real_rows UNION ALL SELECT * FROM r) SELECT * FROM r;");
         sqlite3_close(db);
     },
     nullptr,
     {},
     "Some of the backup's own files could not be read, so any category may be incomplete."},
};

class RecoveryScreenProblems : public ::testing::TestWithParam<ProblemCase> {};

}  // namespace

// Never a silent partial list: the category is marked in the tree, the
// status line counts it, and choosing it says what is missing and why.
TEST_P(RecoveryScreenProblems, AreMarkedAndExplained)
{
    const ProblemCase &c = GetParam();
    SampleDevices sample(c.write);
    ASSERT_NE(sample.first(), nullptr);
    // Set only after the sample has been built, so that just the scan meets the bad folder. It is
    // optional because a null tmpdir must leave the variable as it is, which differs from setting
    // it to an empty text.
    std::optional<testsupport::ScopedEnv> tmpdir;
    if (c.tmpdir)
        tmpdir.emplace("TMPDIR", c.tmpdir);
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    ASSERT_EQ(screen->GetPendingTasks(), 0);

    // Run twice, after the scan and after coming back, so the marks and the status line must be
    // the same both times.
    auto expectMarks = [&] {
        for (int kind = 0; kind < CategoryCount(); ++kind) {
            // With no kinds listed this is false for each category, so a fault of the backup as a
            // whole marks nothing in the tree.
            const bool marked = std::count(c.kinds.begin(), c.kinds.end(), kind) > 0;
            EXPECT_EQ(Image(ks, kind),
                      ks.screen->GetTree()->ImageIndex(kind, marked ? SkTreeCtrl::LookProblem : SkTreeCtrl::LookPlain))
                << "kind " << kind;
        }
        // Two damaged categories give " found, 2 categories incomplete." and one gives the
        // singular. Only the end of the line is compared, because the number of items before it
        // differs from case to case.
        const wxString counted = wxString::Format(c.kinds.size() == 1 ? " found, %zu category incomplete."
                                                                      : " found, %zu categories incomplete.",
                                                  c.kinds.size());
        EXPECT_TRUE(Status(ks).EndsWith(c.kinds.empty() ? wxString(" found, the backup may be incomplete.") : counted))
            << Status(ks);
    };
    expectMarks();
    // When the backup itself is at fault the notice belongs to every category, so call history
    // serves as well as another.
    const int chosen = c.kinds.empty() ? KindCallHistory : c.kinds.front();
    EXPECT_TRUE(Label(ks, chosen).StartsWith(KindName(chosen) + " ("));
    ks.Select(chosen);
    Pump();
    EXPECT_TRUE(Notice(ks).StartsWith(c.notice)) << Notice(ks);
    EXPECT_TRUE(screen->GetNoticeIcon()->IsShown());
    // A sound category of a backup whose own files were read says nothing.
    if (!c.kinds.empty()) {
        // Call history is in none of the cases' lists, so here it is a sound category and the icon
        // must go away again.
        ks.Select(KindCallHistory);
        Pump();
        EXPECT_FALSE(screen->GetNoticeIcon()->IsShown());
    }

    // The device keeps what was found: coming back shows it again.
    wxCommandEvent click(wxEVT_BUTTON, 0);
    screen->OnBack(click);
    EXPECT_EQ(Status(ks), "");
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    // No second scan ran, so the marks checked next can only come from what was kept of the first.
    EXPECT_EQ(screen->scansStarted, 1);
    expectMarks();
}

INSTANTIATE_TEST_SUITE_P(Crafted, RecoveryScreenProblems, ::testing::ValuesIn(kProblemCases),
                         [](const ::testing::TestParamInfo<ProblemCase> &info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "sms.db that is a FIFO" becomes sms_db_that_is_a_FIFO.
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// An export that fails still ends with its summary, its failures listed.
TEST(RecoveryScreen, FailedExportEndsWithItsSummary)
{
    sample::ContentCounts counts = NoContent();
    counts.photos = 3;
    SampleDevices sample(counts);
    KindScreen ks;
    InlineKindWindow *screen = ks.screen;
    screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    // Chosen before its list arrives, so the grid opens by itself during Pump; the check of the
    // current kind makes sure it did before anything is ticked.
    ks.Select(KindCameraRoll);
    Pump();
    ASSERT_EQ(screen->GetCurrentKind(), KindCameraRoll);
    const ItemList &photos = *sample.first()->kindItems[KindCameraRoll];
    ASSERT_EQ(photos.size(), 3u);
    // The pictures vanish from the backup after the scan.
    for (const ZvBase *item : photos)
        ASSERT_TRUE(std::filesystem::remove(std::string(static_cast<const Photo *>(item)->path.utf8_str())));
    // Ticks all three pictures, whose entries are still in the list although their files are gone.
    screen->SetAllChecks(true);
    testsupport::TempFolder out("export");
    screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    wxCommandEvent click(wxEVT_BUTTON, 1);
    screen->OnRecover(click);
    // Read before any event is delivered: the export has begun, but its result is still waiting in
    // the queue until Pump runs.
    EXPECT_EQ(Status(ks), "Exporting...");
    Pump();
    ASSERT_EQ(screen->summaries.size(), 1u);
    // Each of the three failures is counted and has an issue of its own, and the summary comes
    // once even though nothing was written.
    EXPECT_EQ(screen->summaries[0].written, 0);
    EXPECT_EQ(screen->summaries[0].failed, 3);
    EXPECT_EQ(screen->summaries[0].issues.size(), 3u);
    EXPECT_TRUE(screen->GetBackButton()->IsEnabled());
}
