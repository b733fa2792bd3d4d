// Significant digits of phone numbers and the reversed-digit trie.
#include "ContactIndex.h"

#include <algorithm>

namespace zvib {

std::string SignificantDigits(const std::string &number)
{
    std::string out;
    for (char c : number) {
        if (c == ',' || c == ';' || c == 'x' || c == 'X')
            break;  // a pause or extension: dialled after the call connects
        if (c == '0' && out.empty())
            continue;
        if ((c >= '0' && c <= '9') || c == '*' || c == '#')
            out += c;
    }
    return out;
}

std::vector<std::string> SignificantPieces(const std::string &value)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= value.size()) {
        size_t stop = value.find_first_of(",;", start);
        if (stop == std::string::npos)
            stop = value.size();
        std::string piece = SignificantDigits(value.substr(start, stop - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = stop + 1;
    }
    return pieces;
}

size_t MatchedDigits(const std::string &a, const std::string &b)
{
    if (a.empty() || b.empty())
        return 0;
    if (a.size() <= kShortCodeDigits || b.size() <= kShortCodeDigits)
        return a == b ? a.size() : 0;
    const std::string &shorter = a.size() <= b.size() ? a : b;
    const std::string &longer = a.size() <= b.size() ? b : a;
    return longer.compare(longer.size() - shorter.size(), shorter.size(), shorter) == 0 ? shorter.size() : 0;
}

ContactIndex::ContactIndex() : nodes_(1) {}

int32_t ContactIndex::Child(int32_t node, char c) const
{
    for (int32_t child = nodes_[node].firstChild; child >= 0; child = nodes_[child].nextSibling)
        if (nodes_[child].c == c)
            return child;
    return -1;
}

void ContactIndex::Add(const std::string &significant, uint32_t order)
{
    if (significant.empty())
        return;
    int32_t node = 0;
    for (size_t i = significant.size(); i-- > 0;) {
        const char c = significant[i];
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

uint32_t ContactIndex::Find(const std::string &significant) const
{
    const size_t length = significant.size();
    if (length == 0)
        return kNone;
    // A deeper match shares more digits, so it replaces a shallower one.
    uint32_t best = kNone;
    int32_t node = 0;
    for (size_t depth = 1; depth <= length; ++depth) {
        node = Child(node, significant[length - depth]);
        if (node < 0)
            return best;
        if (depth > kShortCodeDigits && depth < length && nodes_[node].pieceMin != kNone)
            best = nodes_[node].pieceMin;  // a stored form that ends the number
    }
    // Forms ending with the whole number share all of its digits; a short
    // code only matches a form of its own length.
    return length > kShortCodeDigits ? nodes_[node].subtreeMin : nodes_[node].pieceMin;
}

}  // namespace zvib
