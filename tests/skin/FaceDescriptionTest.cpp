// Face description: path building, attribute mapping, number reading, bad files.
#include <gtest/gtest.h>

#include <string>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "FaceDescription.h"
#include "SkinTestSupport.h"

namespace {

// Checks how an XML file turns into rectangles stored under element paths such as /face/grid, and
// what loading does with damaged or missing files. Most tests pass XML text to Load(), which
// writes it to a temporary file, loads that and returns the error output; ExpectRect() then
// compares the stored numbers. The store is shared by the whole process, so the fixture clears it
// around each test.
class FaceFile {
public:
    explicit FaceFile(const std::string &xml)
    {
        path = wxFileName::CreateTempFileName("face");
        // Binary mode writes the bytes unchanged. The file is closed when the constructor ends, so
        // the loader finds it complete.
        wxFFile f(path, "wb");
        f.Write(xml.data(), xml.size());
    }
    ~FaceFile() { wxRemoveFile(path); }
    wxString path;
};

class FaceDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFaceDescription(); }
    void TearDown() override { ClearFaceDescription(); }

    // Loads the XML; returns what went to the standard error stream.
    std::string Load(const std::string &xml, int *result = nullptr)
    {
        // The temporary file is removed when Load() returns; only its name lives on in lastPath,
        // for tests that compare an error message.
        FaceFile file(xml);
        ::testing::internal::CaptureStderr();
        const int r = LoadFaceDescription(file.path);
        if (result)
            *result = r;
        lastPath = file.path;
        return ::testing::internal::GetCapturedStderr();
    }

    static void ExpectRect(const wxString &path, int x, int y, int w, int h)
    {
        // Looking up a missing path also gives a record, all zeros, so presence is checked first.
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(HasFaceRect(path)) << path;
        const FaceRect *r = FindFaceRect(path);
        EXPECT_EQ(r->x, x) << path;
        EXPECT_EQ(r->y, y) << path;
        EXPECT_EQ(r->width, w) << path;
        EXPECT_EQ(r->height, h) << path;
    }

    wxString lastPath;
};

TEST_F(FaceDescriptionTest, NestedElementsWithoutAttributesStoreOnlyTheLeaf)
{
    // -2 is neither of the results the tests expect from the loader (0 and -1), so a 0 afterwards
    // was really set by the load.
    int result = -2;
    EXPECT_EQ(Load(R"(<face><kindwindow><grid x="10" y="20" width="300" height="200"/></kindwindow></face>)", &result),
              "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetFaceStore().size(), 1u);
    ExpectRect("/face/kindwindow/grid", 10, 20, 300, 200);
    EXPECT_FALSE(HasFaceRect("/face"));
    EXPECT_FALSE(HasFaceRect("/face/kindwindow"));
}

TEST_F(FaceDescriptionTest, AttributeNamesMapToTheFourIntegers)
{
    // Only x, y and width have integers of their own; size, height and depth all land in the
    // fourth, height. Integers without an attribute stay 0, and the order within the tag does not
    // matter.
    Load(R"(<face>
      <a size="9"/>
      <b height="7" x="1"/>
      <c width="3" depth="4" y="2"/>
      <d x="1" x="2"/>
      <e x="5" left="6" right="8"/>
      <f X="5"/>
    </face>)");
    ExpectRect("/face/a", 0, 0, 0, 9);
    ExpectRect("/face/b", 1, 0, 0, 7);
    ExpectRect("/face/c", 0, 2, 3, 4);
    // Duplicate attributes are an XML error: nothing of <d> or later is stored.
    EXPECT_FALSE(HasFaceRect("/face/d"));
}

TEST_F(FaceDescriptionTest, LaterAttributesOnTheSameIntegerWin)
{
    // left and right are not names of their own either, so both go to height: 6 is written first,
    // then 8 replaces it, while x keeps 5.
    Load(R"(<face><e x="5" left="6" right="8"/><f X="5"/></face>)");
    ExpectRect("/face/e", 5, 0, 0, 8);
    // Names are case-sensitive: "X" is not "x".
    ExpectRect("/face/f", 0, 0, 0, 5);
}

TEST_F(FaceDescriptionTest, ValuesAreReadAsLeadingDecimalNumbers)
{
    // Reading skips leading blanks, takes one sign and stops at the first character that is no
    // digit: "3.9" gives 3, "0x10" gives 0, and "- 4" gives 0 because a blank follows the sign.
    // Numbers too large for 32 bits stop at the limit instead of wrapping.
    struct Case {
        const char *text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"  12abc", 12},
        {"-5", -5},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"3.9", 3},
        {"\t 8 9", 8},
        {"- 4", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"0x10", 0},
    };
    std::string xml = "<face>";
    // Each case gets its own element, /face/v0 to /face/v11, so that no case replaces another's
    // record.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        xml += "<v" + std::to_string(i) + " x=\"" + cases[i].text + "\"/>";
    xml += "</face>";
    EXPECT_EQ(Load(xml), "");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(FindFaceRect(wxString::Format("/face/v%zu", i))->x, cases[i].value) << '"' << cases[i].text << '"';
}

TEST_F(FaceDescriptionTest, ColourReadsLowEightBitsOfXYWidth)
{
    // 256 has low bits 0, -1 gives 255 and 300 gives 300 - 256 = 44. Height takes no part, and
    // alpha is 255.
    Load(R"(<face><colour x="255" y="0" width="256"/><c2 x="-1" y="300" width="17"/></face>)");
    EXPECT_EQ(FaceColour(*FindFaceRect("/face/colour")), wxColour(255, 0, 0, 255));
    EXPECT_EQ(FaceColour(*FindFaceRect("/face/c2")), wxColour(255, 44, 17, 255));
}

TEST_F(FaceDescriptionTest, RepeatedPathKeepsTheSecondOccurrence)
{
    // The second record replaces the first as a whole: y, width and height drop to 0 rather than
    // keeping 2, 3 and 4.
    Load(R"(<face><grid x="1" y="2" width="3" height="4"/><grid x="9"/></face>)");
    ExpectRect("/face/grid", 9, 0, 0, 0);
}

TEST_F(FaceDescriptionTest, PathsAreCaseSensitive)
{
    Load(R"(<face><Grid x="1"/><grid x="2"/></face>)");
    ExpectRect("/face/Grid", 1, 0, 0, 0);
    ExpectRect("/face/grid", 2, 0, 0, 0);
}

TEST_F(FaceDescriptionTest, FileCutInsideTheRootKeepsCompleteStartTagsSilently)
{
    int result = -2;
    // Records are made from start tags, so <b> counts although it is never closed, while the
    // unfinished <d> leaves nothing. Input that simply ends is not reported as an error.
    const std::string err = Load(R"(<face><a x="1"/><b y="2"><c width="3"/><d hei)", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    ExpectRect("/face/a", 1, 0, 0, 0);
    ExpectRect("/face/b", 0, 2, 0, 0);
    ExpectRect("/face/b/c", 0, 0, 3, 0);
    EXPECT_FALSE(HasFaceRect("/face/b/d"));
}

TEST_F(FaceDescriptionTest, MalformedXmlPrintsOneLineAndKeepsEarlierRecords)
{
    int result = -2;
    // <b> is closed by </c> on the third line, which is the line number in the message. The result
    // is still 0, so callers cannot tell a malformed file by it.
    const std::string err = Load("<face>\n<a x=\"1\"/>\n<b></c>\n<d x=\"4\"/>\n</face>\n", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "mismatched tag at line 3 ->" + std::string(lastPath.utf8_str()) + "\n");
    ExpectRect("/face/a", 1, 0, 0, 0);
    EXPECT_FALSE(HasFaceRect("/face/d"));
}

TEST_F(FaceDescriptionTest, ElementsAcrossReadChunksAreParsed)
{
    // The reader feeds expat 1024 bytes at a time; put tags on the seams.
    std::string xml = "<face>";
    // From e100 on a tag is 27 characters long, which does not divide 1024, so the seams cut tags
    // at different places. The numbers differ per element, so a digit lost at a seam would show.
    for (int i = 0; i < 300; ++i)
        xml += "<e" + std::to_string(i) + " x=\"" + std::to_string(i) + "\" width=\"" + std::to_string(2 * i) + "\"/>";
    xml += "</face>";
    ASSERT_GT(xml.size(), 4096u);
    EXPECT_EQ(Load(xml), "");
    EXPECT_EQ(GetFaceStore().size(), 300u);
    for (int i = 0; i < 300; ++i)
        ExpectRect(wxString::Format("/face/e%d", i), i, 0, 2 * i, 0);
}

TEST_F(FaceDescriptionTest, MissingFileReturnsMinusOneAndLeavesStoreEmpty)
{
    // The folder does not exist either, so the open must fail; -1 sets this apart from malformed
    // XML, which gives 0.
    EXPECT_EQ(LoadFaceDescription(wxFileName::GetTempDir() + "/no-such-folder/face.xml"), -1);
    EXPECT_TRUE(GetFaceStore().empty());
}

TEST_F(FaceDescriptionTest, NonAsciiPathIsOpened)
{
    const wxString folder = wxFileName::CreateTempFileName("face");
    // CreateTempFileName() makes a file; it is removed so that its unique name can serve as a
    // folder.
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder + wxString::FromUTF8("/Thèmes 主题"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = folder + wxString::FromUTF8("/Thèmes 主题/face.xml");
    {
        // The inner block closes the file, and so flushes it, before the load reads it.
        wxFFile f(path, "wb");
        f.Write(wxString("<face><a x=\"3\"/></face>"));
    }
    EXPECT_EQ(LoadFaceDescription(path), 0);
    ExpectRect("/face/a", 3, 0, 0, 0);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(FaceDescriptionTest, MissingPathGivesZerosAndIsReportedOncePerPath)
{
    Load(R"(<face><a x="1"/></face>)");
    skintest::ReportCollector reports;
    FaceRect *first = FindFaceRect("/face/missing");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, 0);
    EXPECT_EQ(first->width, 0);
    EXPECT_EQ(first->height, 0);
    // The same pointer comes back for a repeated lookup, and the path still does not count as
    // present. Of the four lookups, three miss but only two paths are new, hence two reports.
    EXPECT_EQ(FindFaceRect("/face/missing"), first);
    FindFaceRect("/face/other");
    FindFaceRect("/face/a");
    ASSERT_EQ(reports.messages.size(), 2u);
    EXPECT_TRUE(reports.messages[0].Contains("/face/missing"));
    EXPECT_TRUE(reports.messages[1].Contains("/face/other"));
    EXPECT_FALSE(HasFaceRect("/face/missing"));
}

TEST_F(FaceDescriptionTest, RecordsHandedOutSurviveAReplacingLoad)
{
    Load(R"(<face><a x="1"/></face>)");
    // The store is not cleared between the two loads, so this pointer is held across a
    // replacement. Writing the new numbers into the old record would turn the 1 into 2.
    FaceRect *before = FindFaceRect("/face/a");
    Load(R"(<face><a x="2"/></face>)");
    // The old record stays readable (windows may hold it); the path now gives the new one.
    EXPECT_EQ(before->x, 1);
    EXPECT_EQ(FindFaceRect("/face/a")->x, 2);
}

}  // namespace
