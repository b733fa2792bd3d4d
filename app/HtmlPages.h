// The HTML page of a text category, written as a document: a header with
// the device and the export time, then the category's items as sections
// (a transcript per conversation, a card per contact, ...), from the
// installed template's styles.
#ifndef RESTAVIO_HTML_PAGES_H
#define RESTAVIO_HTML_PAGES_H

#include "ExportResult.h"
#include "ItemModel.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct ExportRequest;

struct PageContext {
    wxString deviceName;
    int64_t exportTime = 0;                                // seconds since 1970
    std::string folder;                                    // the export folder (bytes)
    bool copyAttachments = false;                          // messages: copy their attachments beside the page
    const ItemList *attachments = nullptr;                 // the device's attachment items (kind 3)
    std::map<std::string, std::string> *copied = nullptr;  // see ExportRequest::copiedAttachments
    BackupEntry *entry = nullptr;                          // see ExportRequest::entry
};

// Builds the page of the request's kind into `html`. Attachments copied for
// the messages page are counted in `result`. False when the template cannot
// be read.
bool BuildPage(const ExportRequest &request, const PageContext &context, std::string &html, ExportResult &result);

// The template with the title after its "<title" line and `body` in place
// of its "<!-- page -->" line. False when the template cannot be read.
bool FillTemplate(const std::string &templatePath, const std::string &title, const std::string &body, std::string &page);

// Parts of the categories' page bodies (app/categories/). Every text goes
// in escaped.
std::string PageWord(const char *english);  // the translation of an English word
std::string PageText(const wxString &text);
// A definition list entry, left out when the value is empty.
void PageField(std::string &out, const char *english, const wxString &value);
// "YYYY-MM-DD" of a date and time; "hh:mm" of one ("" when it has no time).
std::string PageDate(const wxString &dateTime);
std::string PageDate(std::string_view dateTime);
std::string PageTime(std::string_view dateTime);
// A file name percent-escaped for a relative link.
std::string PageUrlPath(const std::string &name);
// True for a file name of a picture a page can show.
bool IsPageImageName(const std::string &name);

// Text with its web addresses (http, https, www.) as links; everything
// escaped. Line breaks become <br>.
std::string LinkifiedText(const std::string &utf8);

#endif
