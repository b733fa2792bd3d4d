// Finds the address-book number that names a phone number, in time
// proportional to the number's length, whatever the size of the address book.
#ifndef ZV_CONTACTINDEX_H
#define ZV_CONTACTINDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvib {

// Numbers this long or shorter are short codes: they only match themselves.
inline constexpr size_t kShortCodeDigits = 6;

// The significant digits of one phone number ("*" and "#" kept): no "+",
// no blanks or punctuation, no leading zeros (international prefix "00" and
// national trunk "0"), letters skipped, and nothing from an extension on
// (",", ";", "x"). "034 95 306 54" and "+261 34 95 306 54" give "349530654"
// and "261349530654"; "" when no digit is left.
std::string SignificantDigits(const std::string &number);

// The significant forms of a stored value: one per ";"- or ","-separated
// piece that has digits, so a value holding two numbers gives both.
std::vector<std::string> SignificantPieces(const std::string &value);

// How many trailing digits two significant forms share when they are the
// same number, else 0. One must end with the other; a short code matches
// only an equal code.
size_t MatchedDigits(const std::string &a, const std::string &b);

// A trie of significant forms read from their last digit backwards. A form
// that ends the number lies on the number's own path; a form that ends with
// the number lies below the node the number reaches. Each node keeps the
// smallest order of a form ending there and of any form passing through it,
// so the longest match, first in reading order, falls out of one walk.
class ContactIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    ContactIndex();

    // Adds one significant form; `order` ranks it among equal matches.
    void Add(const std::string &significant, uint32_t order);

    // The order of the form matching the most digits of `significant`
    // (MatchedDigits), the smallest order among equals; kNone when none.
    uint32_t Find(const std::string &significant) const;

private:
    struct Node {
        int32_t firstChild = -1;
        int32_t nextSibling = -1;
        uint32_t pieceMin = kNone;    // smallest order of a form ending here
        uint32_t subtreeMin = kNone;  // smallest order of a form through here
        char c = 0;
    };
    int32_t Child(int32_t node, char c) const;

    std::vector<Node> nodes_;
};

}  // namespace zvib

#endif
