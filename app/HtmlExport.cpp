// HTML escaping of other people's texts, and the fixed list of harmless
// tags that a note's own formatting keeps.
#include "HtmlExport.h"

#include "ExportItems.h"

#include <cctype>
#include <cstring>

namespace {

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Tags a note keeps: block and inline formatting, line breaks and lists.
// Written back without any attribute.
const char *const kAllowedTags[] = {"b",          "strong", "i",   "em",    "u",   "s",  "strike", "del",
                                    "ins",        "sub",    "sup", "small", "big", "tt", "code",   "pre",
                                    "blockquote", "p",      "div", "span",  "br",  "hr", "ul",     "ol",
                                    "li",         "h1",     "h2",  "h3",    "h4",  "h5", "h6"};

bool IsAllowedTag(const std::string &name)
{
    for (const char *t : kAllowedTags)
        if (name == t)
            return true;
    return false;
}

bool IsVoidTag(const std::string &name)
{
    return name == "br" || name == "hr";
}

// Length of a character reference at `s` ("&amp;", "&#39;", "&#x1F600;"), or 0.
size_t EntityLength(const std::string &s, size_t at)
{
    size_t i = at + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex)
            ++i;
        const size_t start = i;
        while (i < s.size() && (hex ? std::isxdigit((unsigned char)s[i]) : std::isdigit((unsigned char)s[i])))
            ++i;
        if (i == start || i - start > 8)
            return 0;
    } else {
        const size_t start = i;
        while (i < s.size() && IsNameChar(s[i]))
            ++i;
        if (i == start || i - start > 32)
            return 0;
    }
    return i < s.size() && s[i] == ';' ? i + 1 - at : 0;
}

void AppendEscaped(std::string &out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c; break;
    }
}

}  // namespace

std::string EscapeHtml(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (char c : utf8)
        AppendEscaped(out, c);
    return out;
}

std::string EscapeHtml(const wxString &text)
{
    return EscapeHtml(Utf8(text));
}

std::string SanitizeNoteHtml(const std::string &in)
{
    std::string out;
    std::vector<std::string> open;  // tags opened and not closed yet
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '&') {
            const size_t len = EntityLength(in, i);
            if (len) {
                out.append(in, i, len);
                i += len;
            } else {
                out += "&amp;";
                ++i;
            }
            continue;
        }
        if (c != '<') {
            AppendEscaped(out, c);
            ++i;
            continue;
        }
        // A tag: '<', an optional '/', a name, then anything up to '>'.
        size_t j = i + 1;
        const bool closing = j < in.size() && in[j] == '/';
        if (closing)
            ++j;
        std::string name;
        while (j < in.size() && IsNameChar(in[j]))
            name += char(std::tolower((unsigned char)in[j++]));
        const size_t end = in.find('>', j);
        const bool nameEnds = j < in.size() && (in[j] == '>' || in[j] == '/' || std::isspace((unsigned char)in[j]));
        if (name.empty() || end == std::string::npos || !nameEnds || !IsAllowedTag(name)) {
            AppendEscaped(out, c);  // not a tag we keep: shown as text
            ++i;
            continue;
        }
        i = end + 1;
        if (IsVoidTag(name)) {
            if (!closing)
                out += "<" + name + ">";
            continue;
        }
        if (!closing) {
            out += "<" + name + ">";
            open.push_back(name);
            continue;
        }
        // Close only what is open, and whatever was opened inside it.
        size_t k = open.size();
        while (k > 0 && open[k - 1] != name)
            --k;
        if (k == 0)
            continue;
        while (open.size() >= k) {
            out += "</" + open.back() + ">";
            open.pop_back();
        }
    }
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out;
}
