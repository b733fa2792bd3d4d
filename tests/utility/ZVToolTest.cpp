// The shared file and text helpers: conversions, file facts, UTF-8 opens.
#include "ZVTool.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

// ZVUnicode2Utf8 returns a buffer its caller must free, so the text is copied into a string first.
// A null result becomes "<null>", which shows up as a readable mismatch instead of crashing the
// string constructor.
std::string Utf8Of(const char16_t *wide)
{
    char *utf8 = ZVUnicode2Utf8(wide);
    std::string out = utf8 ? utf8 : "<null>";
    std::free(utf8);
    return out;
}

// One expected pair; the name only labels a failure. Both texts reach the converters as
// zero-terminated strings, so an embedded zero would cut them short.
struct Conversion {
    const char *name;
    std::string utf8;
    std::u16string utf16;
};

TEST(ZVToolText, Utf8AndUtf16RoundTrip)
{
    const Conversion cases[] = {
        {"empty", "", u""},
        {"ascii", "Manifest.mbdb", u"Manifest.mbdb"},
        {"two-byte", "J\xC3\xBCrgen", u"J\u00FCrgen"},
        {"three-byte", "\xE7\x9A\x84iPhone", u"\u7684iPhone"},
        {"four-byte needs a surrogate pair", "\xF0\x9F\x93\xB1", u"\U0001F4F1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value other than 0, so the check below proves that the converter wrote to
        // it.
        int32_t side = 77;
        const char16_t *wide = ZVUtf82Unicode(c.utf8.c_str(), &side);
        EXPECT_EQ(side, 0);
        EXPECT_EQ(std::u16string(wide), c.utf16);
        EXPECT_EQ(Utf8Of(c.utf16.c_str()), c.utf8);
    }
}

TEST(ZVToolText, BrokenInputBecomesReplacementCharacters)
{
    // The rule is one U+FFFD for each byte that cannot be used, not one for each broken sequence:
    // ED A0 80 gives three.
    const Conversion cases[] = {
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence at the end", "ab\xE7\x9A", u"ab\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::u16string(ZVUtf82Unicode(c.utf8.c_str(), nullptr)), c.utf16);
    }
    // Unpaired surrogates on the wide side.
    const char16_t lowAlone[] = {u'a', 0xDC00, u'b', 0};
    // A high surrogate followed by the terminator: the zero must end the text and not be taken as
    // the second half of the pair.
    const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
    // The expected text is split in two because "b" is a hex digit and would otherwise be read as
    // part of \xBD.
    EXPECT_EQ(Utf8Of(lowAlone),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf8Of(highAtEnd), "a\xEF\xBF\xBD");
    EXPECT_EQ(ZVUnicode2Utf8(nullptr), nullptr);
}

TEST(ZVToolText, TwoResultsStayValidTogether)
{
    // Callers convert path and mode in one expression.
    const char16_t *path = ZVUtf82Unicode("/tmp/a", nullptr);
    const char16_t *mode = ZVUtf82Unicode("rb", nullptr);
    // Neither result is freed here, unlike those of ZVUnicode2Utf8. Both must survive 100 further
    // conversions on the same thread.
    for (int i = 0; i < 100; ++i)
        ZVUtf82Unicode(std::to_string(i).c_str(), nullptr);
    EXPECT_EQ(std::u16string(path), u"/tmp/a");
    EXPECT_EQ(std::u16string(mode), u"rb");
}

TEST(ZVToolText, ConversionsAreSafeOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Sized before the threads start and with one slot for each, so no slot is shared and no lock
    // is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                // The thread number makes the texts differ between threads, so a result
                // overwritten by another thread fails the comparison.
                const std::string text = "\xE7\x9A\x84-" + std::to_string(t) + "-" + std::to_string(i % 50);
                const char16_t *wide = ZVUtf82Unicode(text.c_str(), nullptr);
                char *back = ZVUnicode2Utf8(wide);
                if (!back || text != back)
                    ++failures[t];
                std::free(back);
            }
        });
    }
    // Joining first makes the counters final before they are read.
    for (auto &th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

TEST(ZVToolFiles, ExistenceAndSize)
{
    TempFolder tmp;
    const std::string empty = tmp.dir() + "/empty";
    const std::string full = tmp.dir() + "/full";
    std::ofstream(empty).close();
    std::ofstream(full) << "12345";

    EXPECT_TRUE(ZVIsFileExists(empty.c_str()));
    EXPECT_TRUE(ZVIsFileExists(tmp.dir().c_str()));
    EXPECT_FALSE(ZVIsFileExists((tmp.dir() + "/missing").c_str()));
    EXPECT_FALSE(ZVIsFileExists(nullptr));

    EXPECT_EQ(ZVGetFileSize(full.c_str()), 5u);
    EXPECT_EQ(ZVGetFileSize(empty.c_str()), 0u);
    EXPECT_EQ(ZVGetFileSize((tmp.dir() + "/missing").c_str()), 0u);
    // A folder exists but has size 0, as do an empty file and a missing one; the size alone cannot
    // tell them apart.
    EXPECT_EQ(ZVGetFileSize(tmp.dir().c_str()), 0u);
}

TEST(ZVToolFiles, OpensByNonAsciiUtf8Path)
{
    TempFolder tmp;
    const std::string folder = tmp.dir() + "/J\xC3\xBCrgen\xE7\x9A\x84iPhone";
    fs::create_directory(folder);
    const std::string path = folder + "/\xF0\x9F\x93\xB1.txt";
    {
        // The inner scope ends this owner before the file is opened again, so the buffered text
        // has reached the file.
        ZVFile out(ZVOpenFile(path.c_str(), "wb"));
        ASSERT_TRUE(out);
        std::fputs("hello", out.get());
    }
    ZVFile in(ZVOpenFile(path.c_str(), "rb"));
    ASSERT_TRUE(in);
    // fread adds no terminator; the zeroed buffer supplies it after the five bytes.
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in.get()), 5u);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(ZVGetFileSize(path.c_str()), 5u);
    EXPECT_EQ(ZVOpenFile((folder + "/missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(ZVOpenFile(nullptr, "rb"), nullptr);
}

TEST(ZVToolHost, ByteOrderMatchesTheCompiler)
{
    EXPECT_EQ(ZVIsLittleEndian() != 0, __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
}

}  // namespace
