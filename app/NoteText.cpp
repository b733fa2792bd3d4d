/*
 * Turns HTML into plain text in one pass from left to right, without building a tree. At each
 * position NoteBodyText meets a tag, a written line break or a character of text. Tags leave at
 * most a line end behind, and IsBlock tells which ones do besides <br>. References go through
 * AppendReference, which checks the number before AppendUtf8 encodes it. The flag justBroke
 * carries over from tags to the text after them, so that a break is not counted twice.
 */
#include "NoteText.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Tags whose edges start or end a line.
bool IsBlock(const std::string &name)
{
    // Lower case only; NoteBodyText lowers the tag's name before asking.
    static const char *const blocks[] = {"div", "p",  "li", "ul", "ol",         "tr",  "h1",   "h2",
                                         "h3",  "h4", "h5", "h6", "blockquote", "pre", "table"};
    for (const char *b : blocks)
        if (name == b)
            return true;
    return false;
}

// Does not check the range; the caller has already refused surrogates and numbers above 0x10FFFF.
// U+00E9 takes the second branch and gives C3 A9.
void AppendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The character reference at `i` ("&amp;", "&#233;", "&#xE9;") appended
// decoded; the length it took, or 0 when it is none.
size_t AppendReference(const std::string &html, size_t i, std::string &out)
{
    // Matched with exact case and the ';', so "&AMP;" or "&lt" stays as written.
    static const std::pair<const char *, const char *> named[] = {{"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
                                                                  {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
    for (const auto &n : named) {
        const size_t length = std::strlen(n.first);
        if (html.compare(i, length, n.first) == 0) {
            out += n.second;
            return length;
        }
    }
    if (i + 2 >= html.size() || html[i + 1] != '#')
        return 0;
    const bool hex = html[i + 2] == 'x' || html[i + 2] == 'X';
    const size_t first = i + (hex ? 3 : 2);
    size_t end = first;
    uint32_t cp = 0;
    // Eight digits, even FFFFFFFF, fit in 32 bits, so cp cannot overflow; a ninth digit fails the
    // ';' test below.
    while (end < html.size() && end - first < 8 &&
           (hex ? std::isxdigit(static_cast<unsigned char>(html[end]))
                : std::isdigit(static_cast<unsigned char>(html[end])))) {
        const char c = char(std::tolower(static_cast<unsigned char>(html[end])));
        // For "E9": 14, then 14 * 16 + 9 = 233.
        cp = cp * (hex ? 16 : 10) + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
        ++end;
    }
    if (end == first || end >= html.size() || html[end] != ';')
        return 0;
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;  // no character: kept as written
    AppendUtf8(out, cp);
    return end + 1 - i;
}

}  // namespace

std::string NoteBodyText(const std::string &html)
{
    std::string out;
    out.reserve(html.size());
    // A written line break right after a <br> or a block's edge repeats it.
    bool justBroke = false;
    // Adds nothing at the start of the text or after a break, so "</div><div>" ends one line, not
    // two.
    auto endLine = [&out]() {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
    };
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const size_t end = html.find('>', i);
            if (end == std::string::npos) {
                // A '<' that is never closed is text: the rest is kept as written.
                out.append(html, i, std::string::npos);
                break;
            }
            size_t k = i + 1;
            const bool closing = k < end && html[k] == '/';
            if (closing)
                ++k;
            // The name stops at the first other character, so "<br/>" gives "br"; a comment gives
            // "" and is dropped.
            std::string name;
            for (; k < end && std::isalnum(static_cast<unsigned char>(html[k])); ++k)
                name += char(std::tolower(static_cast<unsigned char>(html[k])));
            // Unlike a block's edge, each <br> adds a break: "a<div><br></div><div>b</div>" keeps
            // its blank line.
            if (name == "br") {
                out += '\n';
                justBroke = true;
            } else if (IsBlock(name)) {
                endLine();
                justBroke = true;
            }
            i = end + 1;
            continue;
        }
        if (c == '\r' || c == '\n') {
            const size_t next = c == '\r' && i + 1 < html.size() && html[i + 1] == '\n' ? i + 2 : i + 1;
            if (!justBroke)
                out += '\n';
            // Only the first written break is absorbed: "<br>\n\n" still gives two.
            justBroke = false;
            i = next;
            continue;
        }
        justBroke = false;
        if (c == '&') {
            // When it takes nothing, the '&' falls through and is copied like any other character.
            if (const size_t taken = AppendReference(html, i, out)) {
                i += taken;
                continue;
            }
        }
        out += c;
        ++i;
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
