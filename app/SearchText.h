// How a search compares texts: case folded, accents and other combining
// marks dropped, in any script; a number matches however it is written
// ("0612" finds "+33 6 12 ..."). No toolkit here: the command line, the
// window and the index share it.
#ifndef RESTAVIO_SEARCH_TEXT_H
#define RESTAVIO_SEARCH_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the folded form of UTF-8 text to `out`. With `from`, also appends,
// for every byte written, the offset in `text` of the character it came
// from, so that a match in the folded text is found again in the original.
// Malformed bytes are kept as they are.
void AppendFolded(std::string_view text, std::string &out, std::vector<uint32_t> *from = nullptr);
std::string Folded(std::string_view text);

// The digits of the numbers in a text, one number after another with '|'
// between them. A number is a run of ASCII digits that may be broken by the
// characters phone numbers are written with (space, '-', '.', '/', '(',
// ')', '+'): "+33 6 12-34, 07" gives "3361234|07".
void AppendNumberDigits(std::string_view text, std::string &out, std::vector<uint32_t> *from = nullptr);

// A query, prepared once and compared with many texts.
class SearchQuery {
public:
    explicit SearchQuery(std::string_view text);

    bool Empty() const { return folded_.empty(); }
    // The folded query; and for a query written as a number (digits and
    // the separators above, at least three digits), its digits without the
    // leading zeros of a national prefix, and for an international one
    // ("+33 6 12 34 56 78") also without its country code, so that it finds
    // the number written the national way; none otherwise.
    const std::string &folded() const { return folded_; }
    const std::vector<std::string> &numbers() const { return numbers_; }

    // True when the folded text or its number digits hold the query.
    bool Matches(std::string_view foldedText, std::string_view numberDigits) const;

    // The first match in an original (unfolded) text, as a byte range of it.
    bool Find(std::string_view text, size_t &begin, size_t &end) const;

private:
    std::string folded_;
    std::vector<std::string> numbers_;
};

// The match in its context, at most `most` characters, with
// tabs and line breaks shown as spaces and "…" where the text was cut.
// `begin`/`end` come back as the match's place in the returned text.
std::string MatchInContext(std::string_view text, size_t &begin, size_t &end, size_t most = 200);

#endif
