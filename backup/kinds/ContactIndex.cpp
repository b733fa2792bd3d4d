// Reversed-piece trie for the contact-name lookup.
#include "ContactIndex.h"

#include <algorithm>

namespace zvib {

ContactIndex::ContactIndex() : nodes_(1) {}

int32_t ContactIndex::Child(int32_t node, char c) const {
    for (int32_t child = nodes_[node].firstChild; child >= 0; child = nodes_[child].nextSibling)
        if (nodes_[child].c == c)
            return child;
    return -1;
}

void ContactIndex::AddPiece(const char *begin, const char *end, uint32_t order) {
    int32_t node = 0;
    for (const char *p = end; p != begin;) {
        const char c = *--p;
        int32_t child = Child(node, c);
        if (child < 0) {
            child = static_cast<int32_t>(nodes_.size());
            Node fresh;
            fresh.c = c;
            fresh.nextSibling = nodes_[node].firstChild;
            nodes_.push_back(fresh);
            nodes_[node].firstChild = child;
        }
        node = child;
        nodes_[node].subtreeMin = std::min(nodes_[node].subtreeMin, order);
    }
    nodes_[node].pieceMin = std::min(nodes_[node].pieceMin, order);
}

void ContactIndex::Add(const std::string &value, uint32_t order) {
    const char *p = value.data();
    const char *end = p + value.size();
    while (p < end) {
        const char *stop = std::find(p, end, ';');
        if (stop != p)  // an empty piece never matches
            AddPiece(p, stop, order);
        p = stop == end ? end : stop + 1;
    }
}

uint32_t ContactIndex::Find(const std::string &number) const {
    if (number.empty())
        return kNone;
    uint32_t best = kNone;
    int32_t node = 0;
    for (size_t i = number.size(); i-- > 0;) {
        node = Child(node, number[i]);
        if (node < 0)
            return best;
        best = std::min(best, nodes_[node].pieceMin);  // the piece is an ending of the number
    }
    return std::min(best, nodes_[node].subtreeMin);  // the number is an ending of the piece
}

}  // namespace zvib
