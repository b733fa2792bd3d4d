// Document pages of the text categories. Every text comes from other people
// and is escaped; links are made only for http, https and "www." addresses;
// a note keeps its own formatting through the fixed tag list of
// SanitizeNoteHtml.
#include "HtmlPages.h"

#include "ExportItems.h"
#include "ExportRequest.h"
#include "HtmlExport.h"
#include "KindTable.h"
#include "Paths.h"
#include "ZVTool.h"

#include <wx/intl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

// The translation is escaped like any other text, so a catalog entry containing & or < cannot
// break the page. A word without a translation comes back in English.
std::string PageWord(const char *english)
{
    return EscapeHtml(wxGetTranslation(english));
}

std::string PageText(const wxString &s)
{
    return EscapeHtml(s);
}

namespace {

// The time is shown in this machine's time zone. The tm fields count years from 1900 and months
// from 0, so March 2024 arrives as 124 and 2 and is printed as "2024-03".
std::string LocalTimeText(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return buffer;
}

}  // namespace

// Percent-escapes a file name for use in a relative link.
std::string PageUrlPath(const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, since a negative char would be invalid for isalnum and
    // would index `hex` out of range.
    for (unsigned char c : name) {
        if (std::isalnum(c) || std::strchr("-._~", c)) {
            out += char(c);
        } else {
            // Each byte is escaped by itself: a space becomes "%20" and a two-byte "é" becomes
            // "%C3%A9". A slash becomes "%2F", so pass one path component at a time.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Only the text after the last dot counts, in any case: "IMG.0001.JPG" is a picture, while a name
// without a dot is not. The file's content is not looked at.
bool IsPageImageName(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "gif" || ext == "webp" || ext == "bmp";
}

// A definition list entry, left out when the value is empty.
void PageField(std::string &out, const char *english, const wxString &value)
{
    if (value.empty())
        return;
    // The value goes through LinkifiedText, so an address in any field becomes a link and line
    // breaks are kept.
    out += "<dt>" + PageWord(english) + "</dt><dd>" + LinkifiedText(Utf8(value)) + "</dd>\n";
}

std::string PageDate(const wxString &dateTime)
{
    return Utf8(dateTime.Left(10));
}

namespace {

// Characters [first, first + count) of UTF-8 text (fewer at its end).
std::string_view Utf8Chars(std::string_view text, size_t first, size_t count)
{
    // Moves forward by whole characters: one byte, then every continuation byte (10xxxxxx) after
    // it. It stops at the end of the text, so the position is always valid for substr.
    auto skip = [&](size_t at, size_t chars) {
        while (at < text.size() && chars > 0) {
            ++at;
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                ++at;
            --chars;
        }
        return at;
    };
    const size_t begin = skip(0, first);
    return text.substr(begin, skip(begin, count) - begin);
}

}  // namespace

std::string PageDate(std::string_view dateTime)
{
    return std::string(Utf8Chars(dateTime, 0, 10));
}

std::string PageTime(std::string_view dateTime)
{
    // In "2024-03-05 14:07:33" characters 11 to 15 are "14:07". Character 15 is the last one
    // needed, so if it exists the slice below is complete; a bare date gives "".
    if (Utf8Chars(dateTime, 15, 1).empty())  // shorter than 16 characters
        return std::string();
    return std::string(Utf8Chars(dateTime, 11, 5));
}

// Walks the text byte by byte, trying for an address at each position and escaping the byte
// otherwise. Escaping single bytes leaves multi-byte characters whole, because EscapeHtml changes
// only ASCII characters.
std::string LinkifiedText(const std::string &text)
{
    std::string out;
    size_t i = 0;
    auto startsUrl = [&](size_t at) {
        const bool boundary = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])) ||
            std::strchr("(<[\"'", text[at - 1]);
        if (!boundary)
            return size_t(0);
        for (const char *scheme : {"https://", "http://", "www."}) {
            const size_t n = std::strlen(scheme);
            if (text.compare(at, n, scheme) == 0 && at + n < text.size())
                return n;
        }
        return size_t(0);
    };
    while (i < text.size()) {
        const size_t scheme = startsUrl(i);
        if (scheme) {
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   !std::strchr("<>\"", text[end]))
                ++end;
            // Closing punctuation belongs to the sentence, not the address.
            while (end > i + scheme && std::strchr(".,;:!?)]'", text[end - 1]))
                --end;
            if (end > i + scheme) {
                const std::string url = text.substr(i, end - i);
                const std::string href = text.compare(i, 4, "www.") == 0 ? "https://" + url : url;
                out += "<a href=\"" + EscapeHtml(href) + "\">" + EscapeHtml(url) + "</a>";
                i = end;
                continue;
            }
        }
        // Carriage returns are dropped, so "\r\n" gives a single <br>.
        if (text[i] == '\n') {
            out += "<br>";
        } else if (text[i] != '\r') {
            out += EscapeHtml(std::string(1, text[i]));
        }
        ++i;
    }
    return out;
}

bool FillTemplate(const std::string &templatePath, const std::string &title, const std::string &body, std::string &page)
{
    std::string text;
    {
        ZVFile in{ZVOpenFile(templatePath.c_str(), "r")};
        if (!in)
            return false;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
            text.append(chunk, n);
        // fread returns 0 both at the end and on an error; only ferror tells a cut-off template
        // from a complete one. `page` has not been touched yet at this point.
        if (std::ferror(in.get()))
            return false;
    }
    page.clear();
    page.reserve(text.size() + body.size() + title.size() + 16);
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string line = text.substr(start, nl - start);
        start = nl + 1;
        // The whole marker line is replaced, along with anything else on it. The inserted body is
        // not scanned, so a marker or "<title" inside it has no effect.
        if (line.find("<!-- page -->") != std::string::npos) {
            page += body;
            continue;
        }
        page += line;
        page += '\n';
        // The title goes on a line of its own after this one, so the template has to open the tag
        // here and close it on a later line. The title is inserted as it is and must already be
        // escaped.
        if (line.find("<title") != std::string::npos) {
            page += title;
            page += '\n';
        }
    }
    return true;
}

bool BuildPage(const ExportRequest &r, const PageContext &context, std::string &html, ExportResult &result)
{
    const Category *category = FindKind(r.kind);
    const std::string title = category ? PageWord(category->name) : std::string();
    std::string body;
    body.reserve(r.selected.size() * 200);
    body += "<header>\n<h1>" + title + "</h1>\n<p class=\"source\">";
    if (!context.deviceName.empty())
        body += PageWord("Device") + ": " + PageText(context.deviceName) + " &middot; ";
    body += PageWord("Exported") + ": " + EscapeHtml(LocalTimeText(context.exportTime)) + " &middot; " +
        PageWord("Items") + ": " + std::to_string(r.selected.size()) + "</p>\n</header>\n<main>\n";
    // The category adds its sections between the main tags. It runs before the template is read,
    // so `result` can already hold counted attachments when this function returns false.
    if (category && category->page)
        category->page(r, context, body, result);
    body += "</main>\n";
    return FillTemplate(Utf8(GetTemplatePath()), title, body, html);
}
