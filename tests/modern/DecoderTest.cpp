// The decoders of newer device formats: archived attributed strings of
// message bodies, gzipped note documents, HTML of note text, and the unit of
// time values.
#include "modern/AppleTime.h"
#include "modern/DeviceDatabase.h"
#include "modern/NoteBody.h"
#include "modern/TypedStream.h"

#include "ModernEncoders.h"
#include "ModernTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs the message, note and time decoders on encoded samples and compares the results with known
// texts and numbers. Most message and note tests encode a text, then decode it whole, cut short or
// altered; damaged input must give an empty optional or, for a cut message body, the part of the
// text still there. Hex lets one archive go through both the binary and the hex entry point, and
// its unsigned char keeps the shift and the digit index from going negative on bytes above 0x7f.
std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---- attributedBody ---------------------------------------------------------

TEST(AttributedBody, TextsOfEveryLengthEncodingRoundTrip)
{
    // One-byte, two-byte and four-byte length forms, and multi-byte UTF-8.
    const std::vector<std::string> texts = {
        "",
        "ok",
        std::string(127, 'a'),
        std::string(128, 'b'),
        std::string(40000, 'c'),
        "Grüße 👋 — see you at 8?",
        std::string("nul\0inside", 10),
    };
    // 127 is the largest signed one-byte value, and 40000 lies above the signed two-byte maximum
    // of 32767. The last text is built with an explicit length of 10, since its zero byte would
    // otherwise end it after "nul".
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.size());
        const std::string archive = sample::EncodeAttributedBody(text);
        EXPECT_EQ(zvib::AttributedBodyText(archive.data(), archive.size()).value_or("<none>"), text);
        EXPECT_EQ(zvib::AttributedBodyTextFromHex(Hex(archive).c_str()).value_or("<none>"), text);
    }
}

TEST(AttributedBody, DamagedArchivesGiveNothingAndStayInBounds)
{
    const std::string text = "Are we still on for lunch tomorrow?";
    const std::string archive = sample::EncodeAttributedBody(text);
    // A cut before the text gives nothing; a cut inside it keeps what is
    // there, as the declared length runs past the end.
    const size_t textStart = archive.find(text);
    // The bound is inclusive: at n == textStart everything before the text is there but none of
    // its bytes, and that too must give nothing rather than an empty string.
    for (size_t n = 0; n <= textStart; ++n)
        EXPECT_FALSE(zvib::AttributedBodyText(archive.data(), n).has_value()) << "cut at " << n;
    // With three text bytes left, for example, the result is "Are"; the last pass uses the full
    // text.
    for (size_t n = textStart + 1; n <= textStart + text.size(); ++n)
        EXPECT_EQ(zvib::AttributedBodyText(archive.data(), n), text.substr(0, n - textStart)) << "cut at " << n;

    struct Case {
        const char *name;
        std::string bytes;
    };
    std::string wrongSignature = archive;
    wrongSignature.replace(2, 11, "streamtypeX");
    std::string notAString = archive;
    // Each replacement is as long as the name it replaces, 15 and 8 bytes, so any lengths and
    // offsets in the archive still fit and only the class names differ.
    notAString.replace(notAString.find("NSMutableString"), 15, "NSMutableNumber");
    notAString.replace(notAString.find("NSString"), 8, "NSNumber");
    const std::vector<Case> cases = {
        {"wrong signature", wrongSignature},
        {"object is not a string", notAString},
        {"a keyed archive", std::string("bplist00\xd4\x01\x02", 11)},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(zvib::AttributedBodyText(c.bytes.data(), c.bytes.size()).has_value()) << c.name;

    // A length far beyond the end reads no further than the bytes there.
    std::string hugeLength = archive;
    // The text's length starts right after the '+', so this changes the declared length and leaves
    // the text bytes in place.
    hugeLength[hugeLength.find('+') + 1] = '\x82';
    const auto kept = zvib::AttributedBodyText(hugeLength.data(), hugeLength.size());
    ASSERT_TRUE(kept.has_value());
    EXPECT_LE(kept->size(), hugeLength.size());

    EXPECT_FALSE(zvib::AttributedBodyTextFromHex(nullptr).has_value());
    // Three digits do not make whole bytes, and "zz" has the right count but no hex digits.
    EXPECT_FALSE(zvib::AttributedBodyTextFromHex("04a").has_value());
    EXPECT_FALSE(zvib::AttributedBodyTextFromHex("zz").has_value());
}

TEST(AttributedBody, RealMessagesDatabaseBodies)
{
    REQUIRE_REALDATA(folder, "messages-macos");
    zvib::SqliteHandle db = zvib::OpenImmutableDatabase(folder + "chat.db");
    ASSERT_TRUE(db);
    sqlite3_stmt *raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(),
                                 "select ROWID, text, attributedBody, hex(attributedBody) from message "
                                 "where attributedBody is not null order by ROWID",
                                 -1, &raw, nullptr),
              SQLITE_OK);
    zvib::SqliteStatement st(raw);
    // In two rows of this file the text column was edited afterwards; the
    // archived body still holds what was sent.
    const std::map<int, std::string> edited = {
        {6,
         "It does have it\xE2\x80\x99s own \xE2\x80\x98office\xE2\x80\x99 software, but you can also install "
         "Microsoft Office, which I have a copy of."},
        {10, "Hi Eireanne, I've left a USB stick up at my Mum's with Microsoft Office on it."},
    };
    int rows = 0;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        ++rows;
        const int id = sqlite3_column_int(st.get(), 0);
        const std::string want = edited.count(id) ? edited.at(id) : zvib::ColumnText(st.get(), 1);
        // The blob pointer stays valid until the next step or a conversion of this column, so it
        // is used within the same row. The size is asked for after the blob, the order SQLite
        // recommends.
        const void *blob = sqlite3_column_blob(st.get(), 2);
        const size_t size = static_cast<size_t>(sqlite3_column_bytes(st.get(), 2));
        EXPECT_EQ(zvib::AttributedBodyText(blob, size).value_or("<none>"), want) << "row " << id;
        // SQLite's hex() writes uppercase digits while Hex above writes lowercase, so the decoder
        // has to accept both.
        EXPECT_EQ(zvib::AttributedBodyTextFromHex(zvib::ColumnText(st.get(), 3).c_str()).value_or("<none>"), want);
        // The result is ignored because a cut may give nothing or part of the text; this only runs
        // the decoder over prefixes of 0, 7, 14 and so on bytes.
        for (size_t n = 0; n < size; n += 7)
            (void)zvib::AttributedBodyText(blob, n);
    }
    // Without this count, a query that returned no rows would let the test pass with nothing
    // checked.
    EXPECT_EQ(rows, 10);
}

// ---- note bodies ------------------------------------------------------------

TEST(NoteBody, DocumentTextRoundTrips)
{
    for (const std::string text : {"", "Shopping\n\nmilk\neggs", "Ünïcødé ✓ and <tags> & \"quotes\""}) {
        const std::string data = sample::EncodeNoteData(text);
        EXPECT_EQ(zvib::NoteTextFromNoteData(data.data(), data.size()).value_or("<none>"), text);
    }
}

TEST(NoteBody, UndecodableDataGivesNothing)
{
    const std::string good = sample::EncodeNoteData("Meeting notes: bring the slides");
    // The longest prefix tried is good.size() - 2 bytes, so dropping only the final byte is not
    // covered here.
    for (size_t n = 0; n + 1 < good.size(); ++n)
        EXPECT_FALSE(zvib::NoteTextFromNoteData(good.data(), n).has_value()) << "cut at " << n;

    std::string corrupted = good;
    // XOR with a nonzero value is sure to change the byte. Damage that still inflates can be
    // caught by the CRC-32 in the gzip trailer.
    corrupted[corrupted.size() / 2] ^= 0x55;
    const std::string encrypted = "\x25\xff\x27\x6b\x02\x99\xd7\x23 locked note bytes";
    for (const std::string &bytes : {corrupted, encrypted, std::string("bplist00")})
        EXPECT_FALSE(zvib::NoteTextFromNoteData(bytes.data(), bytes.size()).has_value());
}

TEST(NoteBody, DecompressionStopsAtTheLimit)
{
    // A small stream that inflates to far more than any note.
    const std::string bomb = sample::EncodeNoteData(std::string(8 * 1024 * 1024, 'z'));
    EXPECT_LT(bomb.size(), 64u * 1024u);
    // Going over the limit gives no result at all, not a shortened one. The same stream passes
    // with 16 MiB below, which shows that the limit causes the refusal.
    EXPECT_FALSE(zvib::Gunzip(bomb.data(), bomb.size(), 1024 * 1024).has_value());
    EXPECT_TRUE(zvib::Gunzip(bomb.data(), bomb.size(), 16 * 1024 * 1024).has_value());
}

TEST(NoteBody, HtmlEscapesMarkupAndKeepsLineBreaks)
{
    struct Case {
        std::string text;
        std::string html;
    };
    // A CR LF pair yields a single break, and each trailing newline gets its own. The object
    // replacement character U+FFFC, which marks an attachment's place, is dropped, while a leading
    // byte order mark is kept.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"say \"hi\" it's", "say &quot;hi&quot; it&#39;s"},
        {"one\ntwo", "one<br>\ntwo"},
        {"one\r\ntwo\n\n", "one<br>\ntwo<br>\n<br>\n"},
        {"photo:\xEF\xBF\xBC!", "photo:!"},
        {"\xEF\xBB\xBFkeep", "\xEF\xBB\xBFkeep"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zvib::NoteTextToHtml(c.text), c.html) << c.text;
}

// ---- time values ------------------------------------------------------------

TEST(AppleTime, SecondsAndNanosecondsAreToldApart)
{
    struct Case {
        int64_t raw;
        int64_t seconds;
    };
    // The magnitude decides the unit, so negative values follow the same limit: -5 stays as it is,
    // while -100000000000 is divided by 1000000000 and gives -100.
    const std::vector<Case> cases = {
        {0, 0},
        {-5, -5},
        {399000000, 399000000},             // 2013, in seconds
        {99999999999LL, 99999999999LL},     // largest value read as seconds
        {100000000000LL, 100},              // smallest read as nanoseconds
        {599000000123456789LL, 599000000},  // 2019, in nanoseconds
        {-100000000000LL, -100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zvib::AppleSecondsFromTimestamp(c.raw), c.seconds) << c.raw;
}

TEST(AppleTime, RealValuesDropTheFractionAndSurviveNonsense)
{
    EXPECT_EQ(zvib::AppleSecondsFromReal(705373021.9), 705373021);
    // The fraction is cut towards zero; rounding down would give -2.
    EXPECT_EQ(zvib::AppleSecondsFromReal(-1.5), -1);
    EXPECT_EQ(zvib::AppleSecondsFromReal(std::nan("")), 0);
    EXPECT_EQ(zvib::AppleSecondsFromReal(std::numeric_limits<double>::infinity()), 0);
    // Converting a double outside the int64_t range is undefined in C++, so such values need
    // handling before the cast. Only the sign of the result is promised here.
    EXPECT_GT(zvib::AppleSecondsFromReal(1e300), 0);
    EXPECT_LT(zvib::AppleSecondsFromReal(-1e300), 0);
}

}  // namespace
