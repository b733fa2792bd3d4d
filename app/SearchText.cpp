// Folding with ICU: its case folding and canonical decomposition know every
// script, which no table of ours would.
#include "SearchText.h"

#include "MessageText.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// These characters may stand between the digits of one number: "(030) 12-34" is a single run,
// while a letter or a comma ends it.
bool IsNumberSeparator(char c)
{
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')' || c == '+';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Expects a whole sequence of two to four bytes at the position, since nothing is checked here.
// The lead byte's length bits are masked off and each further byte adds six bits: C3 9F gives 3,
// then 3 * 64 + 31 = 0xDF, "ß".
uint32_t CodePoint(std::string_view text, size_t at, size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    uint32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return code;
}

// The reverse of CodePoint, with one-byte characters as well: 0xDF is split into 3 and 0x1F and
// written as C3 9F.
void AppendUtf8(uint32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One character folded: full case folding ("ß" is "ss"), decomposed, its
// non-spacing marks dropped, what is left composed again (a Hangul syllable
// stays one). Texts repeat their characters, so each is folded once a thread.
const std::string &FoldedCharacter(uint32_t c)
{
    // One map per thread needs no lock. The returned reference stays good while the map grows,
    // because an unordered_map does not move its elements when it rehashes.
    thread_local std::unordered_map<uint32_t, std::string> known;
    auto found = known.find(c);
    if (found != known.end())
        return found->second;
    // ICU functions do nothing when handed a status that already holds a failure, so the calls can
    // run in a row and be checked once afterwards.
    UErrorCode status = U_ZERO_ERROR;
    UChar one[2];
    int32_t oneLength = 0;
    // A character above U+FFFF takes two UTF-16 units, hence the array of two.
    U16_APPEND_UNSAFE(one, oneLength, UChar32(c));
    UChar folded[32], decomposed[64], kept[64], composed[64];
    const int32_t foldedLength = u_strFoldCase(folded, 32, one, oneLength, U_FOLD_CASE_DEFAULT, &status);
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    const int32_t decomposedLength = unorm2_normalize(nfd, folded, foldedLength, decomposed, 64, &status);
    std::string text;
    if (U_SUCCESS(status)) {
        int32_t keptLength = 0;
        for (int32_t i = 0; i < decomposedLength;) {
            UChar32 d;
            U16_NEXT(decomposed, i, decomposedLength, d);
            // "É" arrives here as "e" and a combining acute; the acute is dropped and "e" is left.
            // A character that is itself such a mark folds to nothing. Marks that take up space of
            // their own are kept.
            if (u_charType(d) != U_NON_SPACING_MARK && u_charType(d) != U_ENCLOSING_MARK)
                U16_APPEND_UNSAFE(kept, keptLength, d);
        }
        const int32_t composedLength = unorm2_normalize(nfc, kept, keptLength, composed, 64, &status);
        for (int32_t i = 0; U_SUCCESS(status) && i < composedLength;) {
            UChar32 d;
            U16_NEXT(composed, i, composedLength, d);
            AppendUtf8(uint32_t(d), text);
        }
    }
    // After any failure the character stands for itself, unfolded; erase first removes what may
    // already have been written.
    if (U_FAILURE(status))
        AppendUtf8(c, text.erase());
    return known.emplace(c, std::move(text)).first->second;
}

// How many leading digits of an international number are its country
// code: the calling codes' zones give it by their first digits.
size_t CountryCodeLength(const std::string &digits)
{
    // The one-digit zones. The minimum covers an empty string, which gives 0.
    if (digits.empty() || digits[0] == '1' || digits[0] == '7')
        return std::min<size_t>(1, digits.size());
    static const char *const kTwoDigits[] = {"20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41",
                                             "43", "44", "45", "46", "47", "48", "49", "51", "52", "53", "54",
                                             "55", "56", "57", "58", "60", "61", "62", "63", "64", "65", "66",
                                             "81", "82", "84", "86", "90", "91", "92", "93", "94", "95", "98"};
    for (const char *code : kTwoDigits)
        if (digits.compare(0, 2, code) == 0)
            return 2;
    // Any other start counts as a three-digit code, as in 353, cut to the digits there are so that
    // the caller's substr stays in range.
    return std::min<size_t>(3, digits.size());
}

// Like string_view::find, for the long texts of the index too.
size_t FindIn(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 0;
    const void *at = ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
    return at ? size_t(static_cast<const char *>(at) - haystack.data()) : std::string_view::npos;
}

// The end in `text` of the match that ends before folded byte `end`.
size_t OriginalEnd(std::string_view text, const std::vector<uint32_t> &from, size_t end)
{
    // A match that reaches the end of the folded text has no following byte to look up. Otherwise
    // the end is where the next folded character starts, so a combining mark that folded to
    // nothing after the match is included in it.
    return end < from.size() ? from[end] : text.size();
}

}  // namespace

// When given, `from` gets one entry for each byte appended: the offset in `text` of the character
// it came from. "aß" folds to "ass" with the offsets 0, 1, 1. That is how Find turns a folded
// position back into an original one.
void AppendFolded(std::string_view text, std::string &out, std::vector<uint32_t> *from)
{
    out.reserve(out.size() + text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out += char(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            if (from)
                from->push_back(uint32_t(at));
            ++at;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, at);
        // A length of 0 means there is no sequence to decode: the byte is kept as it is and passed
        // singly, so the loop still moves on.
        if (length == 0) {
            out += char(byte);
            if (from)
                from->push_back(uint32_t(at));
            ++at;
            continue;
        }
        const std::string &folded = FoldedCharacter(CodePoint(text, at, length));
        out += folded;
        // The offset is repeated for however many bytes the folding gave, including none, which
        // keeps `from` as long as the appended text.
        if (from)
            from->insert(from->end(), folded.size(), uint32_t(at));
        at += length;
    }
}

std::string Folded(std::string_view text)
{
    std::string out;
    AppendFolded(text, out);
    return out;
}

// Keeps only digits, one run per number, with a bar between runs: "+49 (30) 12, 7" becomes
// "493012|7". A separator continues a number only when digits have already begun.
void AppendNumberDigits(std::string_view text, std::string &out, std::vector<uint32_t> *from)
{
    bool inNumber = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            // The bar stops a query number from matching across two numbers. It gets an offset of
            // its own so that `from` stays in step with the output.
            if (!inNumber && !out.empty() && out.back() != '|') {
                out += '|';
                if (from)
                    from->push_back(uint32_t(at));
            }
            out += c;
            if (from)
                from->push_back(uint32_t(at));
            inNumber = true;
        } else if (!(inNumber && IsNumberSeparator(c))) {
            inNumber = false;
        }
    }
}

SearchQuery::SearchQuery(std::string_view text)
{
    // Spaces around the query are no part of what is looked for.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    AppendFolded(text, folded_);
    // A NUL ends an indexed text; a query never holds one.
    folded_.erase(std::remove(folded_.begin(), folded_.end(), '\0'), folded_.end());
    // The query counts as a number only if it consists of digits and separators alone. Letters
    // leave it a plain text search.
    size_t digitCount = 0;
    bool number = !text.empty();
    for (char c : text) {
        digitCount += IsDigit(c);
        number = number && (IsDigit(c) || IsNumberSeparator(c));
    }
    // Fewer than three digits are looked for as text only. Leading zeros are dropped, so "030
    // 1234" becomes "301234" and is also found in "+49 30 1234", stored as "49301234".
    if (number && digitCount >= 3) {
        std::string digits;
        for (char c : text)
            if (IsDigit(c) && (c != '0' || !digits.empty()))
                digits += c;
        numbers_.push_back(digits);
        const size_t plus = text.find('+');
        // Only a plus in front marks an international number. "+49 030 123456" loses 49 and then
        // the zero, and the rest, "30123456", also finds the national form "030 123456".
        if (plus != std::string_view::npos && text.find_first_not_of(' ') == plus) {
            std::string national = digits.substr(CountryCodeLength(digits));
            national.erase(0, national.find_first_not_of('0'));
            // Too short a rest would find numbers of other countries.
            if (national.size() >= 6)
                numbers_.push_back(national);
        }
    }
}

bool SearchQuery::Matches(std::string_view foldedText, std::string_view numberDigits) const
{
    // An empty query matches nothing here, so callers that want it to keep everything must test
    // Empty first, as SearchRows does.
    if (folded_.empty())
        return false;
    // The arguments may be several texts joined by NULs. As folded_ holds no NUL, a match cannot
    // span two of them.
    if (FindIn(foldedText, folded_) != std::string_view::npos)
        return true;
    for (const std::string &number : numbers_)
        if (FindIn(numberDigits, number) != std::string_view::npos)
            return true;
    return false;
}

// Locates the match as a byte range of the original text, trying the folded text first and then
// the numbers, the full one before the national one. On false, begin and end are left untouched.
bool SearchQuery::Find(std::string_view text, size_t &begin, size_t &end) const
{
    if (folded_.empty())
        return false;
    std::string folded;
    std::vector<uint32_t> from;
    AppendFolded(text, folded, &from);
    size_t at = FindIn(folded, folded_);
    if (at != std::string_view::npos) {
        begin = from[at];
        end = OriginalEnd(text, from, at + folded_.size());
        return true;
    }
    if (numbers_.empty())
        return false;
    std::string digits;
    from.clear();
    AppendNumberDigits(text, digits, &from);
    for (const std::string &number : numbers_) {
        at = FindIn(digits, number);
        if (at != std::string_view::npos) {
            begin = from[at];
            // A digit is one byte, so the end is the last matched digit's offset plus one, and
            // separators in between fall inside the range. In "Tel 030-123" the number 30123 gives
            // 5 to 11, "30-123".
            end = from[at + number.size() - 1] + 1;
            return true;
        }
    }
    return false;
}

// Cuts the text to about `most` characters around the match and rewrites begin and end, given as
// offsets in `text`, as offsets in the returned string. The caller must pass begin no greater than
// end, both within the text, because the character counts below are unsigned differences.
std::string MatchInContext(std::string_view text, size_t &begin, size_t &end, size_t most)
{
    // Whole characters: the offsets where each starts.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        const size_t length = Utf8SequenceLength(text, at);
        // A byte that starts no valid sequence counts as one character, so the loop always
        // advances.
        at += length ? length : 1;
    }
    // The extra entry makes starts[count] the text's end, so a window up to the last character
    // needs no special case.
    starts.push_back(text.size());
    const size_t count = starts.size() - 1;
    const size_t first = size_t(std::lower_bound(starts.begin(), starts.end(), begin) - starts.begin());
    const size_t last = size_t(std::lower_bound(starts.begin(), starts.end(), end) - starts.begin());
    size_t from = 0, to = count;
    if (count > most) {
        // The match with as much before it as after it, and room for the
        // marks that say the text goes on.
        const size_t room = most > 2 ? most - 2 : most;
        // With 100 characters, a limit of 22 and a match from 50 to 54, room is 20 and 8
        // characters go on each side: the window is 42 to 62.
        const size_t matched = std::min(last - first, room);
        const size_t around = (room - matched) / 2;
        from = first > around ? first - around : 0;
        to = std::min(count, from + room);
        // Near the end of the text the window moves back to fill the room: a match from 98 to 100
        // gives 80 to 100 rather than 89 to 100.
        from = to - std::min(to, room);
    }
    std::string out;
    if (from > 0)
        out += "\xE2\x80\xA6";
    // The mark in front takes three bytes, by which the match offsets must move.
    const size_t shift = out.size();
    out.append(text.substr(starts[from], starts[to] - starts[from]));
    if (to < count)
        out += "\xE2\x80\xA6";
    // One byte replaces one byte, so the offsets are not disturbed.
    for (char &c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    // A match longer than the window is cut to it, so both offsets stay within the returned text.
    begin = std::clamp(begin, starts[from], starts[to]) - starts[from] + shift;
    end = std::clamp(end, starts[from], starts[to]) - starts[from] + shift;
    return out;
}
