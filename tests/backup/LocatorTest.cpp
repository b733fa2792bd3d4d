// Stored names and paths, locating device files, and reading property lists.
#include "Locator.h"

#include "BackupBuilder.h"
#include "Mbdb.h"
#include "StoredName.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

using zvib::Mbdb;

// A manifest with chosen records and layout, as the loaders would leave it.
class FixedManifest : public Mbdb {
public:
    // Sets the protected fields directly, so path building can be tested with either layout and
    // without any files on disk.
    FixedManifest(const std::string &folder, StoreLayout layout)
    {
        backupFolder_ = folder;
        layout_ = layout;
    }
    void Add(const std::string &domain, const std::string &path)
    {
        auto record = std::make_unique<MBFileRecord>();
        record->domain = domain;
        record->path = path;
        // AddRecord takes the record over as it is, so the stored name has to be filled in before
        // the call. Without it every located path would end at the folder.
        record->storedName = zvib::StoredName(domain, path);
        AddRecord(std::move(record));
    }
};

TEST(StoredName, IsTheLowerCaseSha1OfDomainDashPath)
{
    // The hash runs over domain, a dash and path. The dash stays even when the domain is empty, so
    // the second case hashes "-x".
    struct Case {
        const char *domain;
        const char *path;
        const char *name;
    };
    const Case cases[] = {
        {"HomeDomain", "Library/SMS/sms.db", "3d0d7e5fb2ce288813306e4d4636395e047a3d28"},
        {"", "x", "b858f570dc087cd769c5783fd1a28eda74632f0f"},
        {"CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "343e26971dfe9c395c425c0ccf799df63ae6261e"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zvib::StoredName(c.domain, c.path), c.name) << c.domain << "-" << c.path;
    // The builder hashes on its own; both agree on arbitrary bytes too.
    const std::string odd("Dom\xC3\xA4in\x01", 8);
    EXPECT_EQ(zvib::StoredName(odd, "p\xE7\x9A\x84"), sample::StoredNameOf(odd, "p\xE7\x9A\x84"));
}

TEST(StoredFilePath, JoinsFolderAndNameWithoutDoublingTheSeparator)
{
    const std::string name = "3d0d7e5fb2ce288813306e4d4636395e047a3d28";
    FixedManifest flat("/backups/dev/", Mbdb::StoreLayout::Flat);
    EXPECT_EQ(zvib::StoredFilePath(flat, name), "/backups/dev/" + name);
    // The nested layout adds a folder named after the first two characters, here "3d". The file
    // inside keeps its full forty-character name.
    FixedManifest nested("/backups/dev/", Mbdb::StoreLayout::Nested);
    EXPECT_EQ(zvib::StoredFilePath(nested, name), "/backups/dev/3d/" + name);
}

TEST(LocateStoredFile, MatchesTheWholePathAndIgnoresTheDomain)
{
    FixedManifest m("/b/", Mbdb::StoreLayout::Flat);
    m.Add("HomeDomain", "Library/SMS/sms.db");
    m.Add("MediaDomain", "Media/Recordings/Recordings.db");
    // The same path in a second domain. The device path alone does not decide between the two, and
    // the record added later is the one that is found.
    m.Add("AppDomain-x", "Media/Recordings/Recordings.db");

    EXPECT_EQ(zvib::LocateStoredFile(m, "Library/SMS/sms.db"), "/b/3d0d7e5fb2ce288813306e4d4636395e047a3d28");
    EXPECT_EQ(zvib::LocateStoredFile(m, "Media/Recordings/Recordings.db"),
              "/b/" + zvib::StoredName("AppDomain-x", "Media/Recordings/Recordings.db"));
    // A path that is not recorded gives an empty string, so callers must test for that before
    // opening. A leading part, an extra separator and another letter case all count as different
    // paths.
    EXPECT_EQ(zvib::LocateStoredFile(m, "Library/SMS"), "");
    EXPECT_EQ(zvib::LocateStoredFile(m, "Library/SMS/sms.db/"), "");
    EXPECT_EQ(zvib::LocateStoredFile(m, "library/sms/sms.db"), "");
}

TEST(LocateStoredFile, FindsFilesTheBuilderStoredInBothLayouts)
{
    TempFolder tmp;
    sample::BackupBuilder builder(tmp.path() + "dev");
    builder.AddFile("MediaDomain", "Media/Recordings/1.m4a", "voice");
    ASSERT_TRUE(builder.Write());

    Mbdb flat;
    ASSERT_TRUE(flat.Load(builder.folder()));
    const std::string path = zvib::LocateStoredFile(flat, "Media/Recordings/1.m4a");
    // Reading the contents proves more than comparing paths: the manifest's name and the name the
    // builder stored the file under have to agree.
    EXPECT_EQ(ReadBytes(path), "voice");

    // Nested stores put the same name one two-character folder down.
    const std::string name = sample::StoredNameOf("MediaDomain", "Media/Recordings/1.m4a");
    std::filesystem::create_directory(builder.folder() + name.substr(0, 2));
    std::filesystem::copy_file(path, builder.folder() + name.substr(0, 2) + "/" + name);
    // The folder's own manifest loads as flat, so the nested lookup needs one built by hand for
    // the same folder.
    FixedManifest nested(builder.folder(), Mbdb::StoreLayout::Nested);
    nested.Add("MediaDomain", "Media/Recordings/1.m4a");
    EXPECT_EQ(ReadBytes(zvib::LocateStoredFile(nested, "Media/Recordings/1.m4a")), "voice");
}

class PlistFiles : public ::testing::Test {
protected:
    // Returns the full path so that a call can be passed straight to ReadPlistFile. Using a name
    // again replaces the earlier contents, as UnusableFilesGiveNull does in each round.
    std::string Write(const std::string &name, const std::string &bytes)
    {
        WriteBytes(tmp.path() + name, bytes);
        return tmp.path() + name;
    }
    TempFolder tmp;
};

TEST_F(PlistFiles, BinaryAndXmlAreBothRead)
{
    sample::DeviceFacts facts;
    facts.deviceName = std::string("Ann's iPhone \xE7\x9A\x84");
    for (bool binary : {true, false}) {
        facts.binaryPlists = binary;
        const std::string path = Write(binary ? "bin.plist" : "xml.plist", sample::EncodeInfoPlist(facts));
        // The caller owns the tree and has to release it with plist_free.
        plist_t tree = zvib::ReadPlistFile(path, zvib::kDeviceListLimits);
        ASSERT_NE(tree, nullptr);
        char *name = nullptr;
        // libplist hands back a copy of the text that the caller must free, while the node from
        // plist_dict_get_item belongs to the tree and must not be freed. If the key is missing,
        // name stays null and the next check reports it.
        plist_get_string_val(plist_dict_get_item(tree, "Device Name"), &name);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "Ann's iPhone \xE7\x9A\x84");
        free(name);
        plist_free(tree);
    }
}

TEST_F(PlistFiles, UnusableFilesGiveNull)
{
    sample::DeviceFacts facts;
    const std::string good = sample::EncodeInfoPlist(facts);
    facts.binaryPlists = false;
    const std::string goodXml = sample::EncodeInfoPlist(facts);
    struct Case {
        const char *name;
        std::string bytes;
    };
    // A binary list ends in an eight-byte big-endian offset to its offset table. Setting the last
    // three bytes to 0xFF makes that offset at least 16777215, far past the end of this small
    // file, so the reader has to check it before following it.
    const Case cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02garbage\xFF"},
        {"binary header only", "bplist00"},
        {"binary cut in half", good.substr(0, good.size() / 2)},
        {"binary with a broken trailer", good.substr(0, good.size() - 3) + "\xFF\xFF\xFF"},
        {"xml cut in half", goodXml.substr(0, goodXml.size() / 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plist_t tree = zvib::ReadPlistFile(Write("bad.plist", c.bytes), zvib::kDeviceListLimits);
        EXPECT_EQ(tree, nullptr);
        // Only reached when the expectation above has already failed. It keeps that failure from
        // adding a leak, and the remaining cases still run.
        if (tree)
            plist_free(tree);
    }
    EXPECT_EQ(zvib::ReadPlistFile(tmp.path() + "missing.plist", zvib::kDeviceListLimits), nullptr);
    EXPECT_EQ(zvib::ReadPlistFile(tmp.path(), zvib::kDeviceListLimits), nullptr);  // a folder
}

}  // namespace
