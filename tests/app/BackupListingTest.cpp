// The remembered backup folders and the listing of the program's root with
// the folders the user added: each backup once, missing folders named,
// devices kept across listings, backups that vanish noticed.
#include "BackupFolders.h"
#include "BackupListing.h"
#include "RecoveryService.h"
#include "TestSupport.h"

#include "BackupBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Tests the file of remembered folders and the listing built from it, using real files in
// temporary folders. The first two tests write and read the list file directly. The others use a
// fixture that writes small backups, lists them with ListBackupFolders and gives the result to a
// BackupStore. The devices shown by one listing go into the request for the next, which is how an
// unchanged backup is recognised. The recovery service is shared by the whole program, so the
// fixture installs one before each test and removes it afterwards.
TEST(BackupFolders, RememberedFoldersRoundTripAsBytes)
{
    TempFolder tmp("folders");
    const wxString file = wxString::FromUTF8(tmp.path() + "backup-folders.txt");
    const std::string latin1 = "/media/Ger\xE4t-backup";  // not valid UTF-8
    const struct {
        std::string folder;
        bool stored;
    } cases[] = {
        {"/home/ann/backups/", true},
        {"/home/ann/backups", true},  // the same folder: kept once
        {latin1, true},
        {"relative/folder", false},
        {"/name/with\nline break", false},
        {"", false},
    };
    // The cases run in order against one file. The second finds its folder already stored and
    // still returns true, so the result means "is remembered" and not "was added".
    for (const auto &c : cases)
        EXPECT_EQ(RememberBackupFolder(c.folder, file), c.stored) << c.folder;
    // Folders come back in the order they were added, without the trailing slash. A name with a
    // line break is refused, as the file holds one folder on each line.
    EXPECT_EQ(ReadBackupFolders(file), (std::vector<std::string>{"/home/ann/backups", latin1}));

    // Given with the slash, while the stored form has none: both spellings mean the same entry.
    EXPECT_TRUE(ForgetBackupFolder("/home/ann/backups/", file));
    EXPECT_EQ(ReadBackupFolders(file), (std::vector<std::string>{latin1}));

    // Shown repaired, kept as it is.
    EXPECT_EQ(FolderText(latin1), wxString::FromUTF8("/media/Ger\xEF\xBF\xBDt-backup"));
    const wxString utf8 = wxString::FromUTF8("/media/J\xC3\xBCrgen");
    // Text that is valid UTF-8 must survive the way to bytes and back unchanged.
    EXPECT_EQ(FolderText(FolderBytes(utf8)), utf8);

    // A file another program wrote: blank lines, CR LF, relative lines.
    WriteBytes(tmp.path() + "other.txt", "\n/a/b\r\nnot/absolute\n/a/b/\n\n/c");
    // "/a/b" loses its CR, "/a/b/" is the same folder again, the relative line is dropped, and
    // "/c" counts although no line end follows it.
    EXPECT_EQ(ReadBackupFolders(wxString::FromUTF8(tmp.path() + "other.txt")), (std::vector<std::string>{"/a/b", "/c"}));
    // A list file that does not exist reads as an empty list.
    EXPECT_TRUE(ReadBackupFolders(wxString::FromUTF8(tmp.path() + "none.txt")).empty());
}

TEST(BackupFolders, AFailedWriteKeepsTheOldList)
{
    TempFolder tmp("folders");
    const wxString file = wxString::FromUTF8(tmp.path() + "backup-folders.txt");
    ASSERT_TRUE(RememberBackupFolder("/first", file));
    // The file is written beside the old one first; a folder in that place
    // makes the write fail even for root.
    fs::create_directory(tmp.path() + "backup-folders.txt.new");
    // The failure has to be reported, and the next line shows that the old list was not touched on
    // the way.
    EXPECT_FALSE(RememberBackupFolder("/second", file));
    EXPECT_EQ(ReadBackupFolders(file), (std::vector<std::string>{"/first"}));
}

namespace {

class Listing : public ::testing::Test {
protected:
    void SetUp() override { SetRecoveryService(CreateDataRecoveryService()); }
    void TearDown() override
    {
        // The store goes first, while the service its backups were listed with still exists.
        store.reset();
        FreeiDeviceBackupService(GetRecoveryService());
        SetRecoveryService(nullptr);
    }
    // Calling it again for the same folder writes the backup anew, which is how a later date is
    // tested. ASSERT_TRUE leaves only this helper, so a test goes on after a failed write.
    void Backup(const std::string &folder, const std::string &name, int64_t date = 1425200587)
    {
        sample::BackupBuilder builder(folder);
        builder.facts.deviceName = name;
        builder.facts.lastBackupUnix = date;
        builder.AddFile("MediaDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg bytes");
        ASSERT_TRUE(builder.Write());
    }
    // One complete round: known devices into the request, listing, adoption by the store.
    // `searched` and `fresh` are filled only when given.
    std::vector<Device *> List(const std::vector<std::string> &chosen, std::vector<SearchedFolder> *searched = nullptr,
                               std::vector<bool> *fresh = nullptr)
    {
        ListingRequest request;
        request.chosen = chosen;
        request.known = store->Known(shown);
        std::unique_ptr<BackupListing> listing = ListBackupFolders(request);
        if (searched)
            *searched = listing->searched;
        if (fresh) {
            fresh->clear();
            // A non-null `fresh` marks a backup this listing had to read anew; null means it was
            // recognised from the known ones.
            for (const ListedBackup &b : listing->backups)
                fresh->push_back(b.fresh != nullptr);
        }
        // Kept for the next call, whose request is built from it.
        shown = store->Adopt(*listing);
        return shown;
    }
    static std::vector<std::string> Names(const std::vector<Device *> &devices)
    {
        std::vector<std::string> names;
        for (Device *d : devices)
            names.push_back(d->name.utf8_string());
        return names;
    }

    // Declared before `root`, whose initial value is made from its path; members are built in this
    // order.
    TempFolder tmp{"listing"};
    ScopedEnv root{"RESTAVIO_BACKUP_ROOT", (tmp.path() + "root").c_str()};
    std::unique_ptr<BackupStore> store = std::make_unique<BackupStore>();
    // Plain pointers to devices the store keeps, valid until TearDown resets it.
    std::vector<Device *> shown;
};

}  // namespace

TEST_F(Listing, RootAndChosenFoldersListEachBackupOnceAndNameMissingFolders)
{
    Backup(tmp.path() + "root/A", "Ann");
    Backup(tmp.path() + "root/B", "Ben");
    Backup(tmp.path() + "extra/C", "Cem");
    Backup(tmp.path() + "single", "Dan");
    fs::create_directory_symlink(tmp.path() + "root", tmp.path() + "alias");
    fs::create_directory_symlink(tmp.path() + "root/A", tmp.path() + "link-to-A");

    std::vector<SearchedFolder> searched;
    const std::vector<Device *> devices = List(
        {
            tmp.path() + "extra",
            tmp.path() + "single",     // one backup chosen itself
            tmp.path() + "gone",       // removed since it was added
            tmp.path() + "alias",      // the root again, through a link: searched once
            tmp.path() + "root",       // the root itself: searched once
            tmp.path() + "link-to-A",  // a backup of the root again: listed once
        },
        &searched);
    EXPECT_EQ(Names(devices), (std::vector<std::string>{"Ann", "Ben", "Cem", "Dan"}));

    const struct {
        std::string path;
        bool isDefault, missing;
        int backups;
    } expected[] = {
        {tmp.path() + "root/", true, false, 2},      {tmp.path() + "extra", false, false, 1},
        {tmp.path() + "single", false, false, 1},    {tmp.path() + "gone", false, true, 0},
        {tmp.path() + "link-to-A", false, false, 1},
    };
    // Seven folders are searched, the root and six chosen, but the alias and the repeated root
    // drop out, which leaves five. Their backups add up to 2+1+1+0+1 = 5 against four devices,
    // because link-to-A counts Ann's backup again without listing it twice. The sizes must agree
    // before the loop indexes both.
    ASSERT_EQ(searched.size(), std::size(expected));
    for (size_t i = 0; i < searched.size(); ++i) {
        EXPECT_EQ(searched[i].path, expected[i].path);
        EXPECT_EQ(searched[i].isDefault, expected[i].isDefault) << i;
        EXPECT_EQ(searched[i].missing, expected[i].missing) << i;
        EXPECT_EQ(searched[i].backups, expected[i].backups) << i;
    }
}

TEST_F(Listing, ANameLessBackupIsShownByItsFolderName)
{
    sample::BackupBuilder builder(tmp.path() + "root/00008110-001A2B3C");
    // Leaves the name out altogether, so the last part of the folder's path has to stand in for
    // it.
    builder.facts.deviceName.reset();
    ASSERT_TRUE(builder.Write());
    EXPECT_EQ(Names(List({})), (std::vector<std::string>{"00008110-001A2B3C"}));
}

TEST_F(Listing, AnUnchangedBackupKeepsItsDeviceAndAChangedOneGetsANewOne)
{
    Backup(tmp.path() + "root/A", "Ann");
    Backup(tmp.path() + "root/B", "Ben");
    std::vector<bool> fresh;
    const std::vector<Device *> first = List({}, nullptr, &fresh);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(fresh, (std::vector<bool>{true, true}));

    // B made again (a later date), C new, A untouched.
    Backup(tmp.path() + "root/B", "Ben", 1700000000);
    Backup(tmp.path() + "root/C", "Cem");
    const std::vector<Device *> second = List({}, nullptr, &fresh);
    // In the order A, B, C: A is recognised, B has another date, and C was not there before.
    EXPECT_EQ(fresh, (std::vector<bool>{false, true, true}));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0], first[0]);  // what was scanned of it stays
    // B has the same folder and name, so the date alone is enough to get a new device.
    EXPECT_NE(second[1], first[1]);
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Ann", "Ben", "Cem"}));

    // Gone from the disk, gone from the list; the old device object lives on
    // in the store for screens that still point at it.
    fs::remove_all(tmp.path() + "root/A");
    EXPECT_EQ(Names(List({})), (std::vector<std::string>{"Ben", "Cem"}));
    EXPECT_EQ(first[0]->name, "Ann");
}

TEST_F(Listing, ABackupThatVanishesIsNoLongerReadable)
{
    Backup(tmp.path() + "root/A", "Ann");
    Backup(tmp.path() + "root/B", "Ben");
    Backup(tmp.path() + "root/C", "Cem");
    const std::vector<Device *> devices = List({});
    ASSERT_EQ(devices.size(), 3u);
    // All three must be readable first; otherwise the failures expected below would prove nothing
    // about the changes.
    for (Device *d : devices)
        EXPECT_TRUE(BackupStillReadable(*d)) << d->name;

    fs::remove_all(tmp.path() + "root/A");                           // deleted
    fs::rename(tmp.path() + "root/B", tmp.path() + "root/B-moved");  // moved
    // The folder itself remains, so looking only for the folder would not notice this case.
    fs::remove(tmp.path() + "root/C/Manifest.plist");                // damaged
    for (Device *d : devices)
        EXPECT_FALSE(BackupStillReadable(*d)) << d->name;
}

TEST_F(Listing, NoRootNoServiceStillNamesTheFoldersSearched)
{
    std::vector<SearchedFolder> searched;
    EXPECT_TRUE(List({tmp.path() + "nothing-here"}, &searched).empty());
    // The fixture never creates the root, so both folders are missing, yet both are reported, the
    // default one first.
    ASSERT_EQ(searched.size(), 2u);
    EXPECT_TRUE(searched[0].isDefault && searched[0].missing);
    EXPECT_TRUE(searched[1].missing);

    FreeiDeviceBackupService(GetRecoveryService());
    SetRecoveryService(nullptr);
    // The folder now exists, so the empty list comes from the absent service and not from a
    // missing folder.
    fs::create_directories(tmp.path() + "root");
    EXPECT_TRUE(List({tmp.path() + "root"}, &searched).empty());
    // TearDown frees whatever service is installed, so one is put back for it.
    SetRecoveryService(CreateDataRecoveryService());
}
