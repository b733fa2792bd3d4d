// Finds the first address-book value that matches a phone number in time
// proportional to the number's length, whatever the size of the address book.
#ifndef ZV_CONTACTINDEX_H
#define ZV_CONTACTINDEX_H

#include <cstdint>
#include <string>
#include <vector>

namespace zvib {

// A trie of the values' ";"-separated pieces, read from their last character
// backwards. A piece that ends the number lies on the number's own path; a
// piece that ends with the number lies below the node the number reaches.
// Each node keeps the smallest order of a piece ending there and of any piece
// passing through it, so the first match in reading order falls out directly.
class ContactIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    ContactIndex();

    // Adds a normalized value; `order` ranks it (smaller comes first).
    void Add(const std::string &normalizedValue, uint32_t order);

    // The smallest order of a value that matches the number, or kNone.
    uint32_t Find(const std::string &number) const;

private:
    struct Node {
        int32_t firstChild = -1;
        int32_t nextSibling = -1;
        uint32_t pieceMin = kNone;    // smallest order of a piece ending here
        uint32_t subtreeMin = kNone;  // smallest order of a piece through here
        char c = 0;
    };
    int32_t Child(int32_t node, char c) const;
    void AddPiece(const char *begin, const char *end, uint32_t order);

    std::vector<Node> nodes_;
};

}  // namespace zvib

#endif
