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

// Text with its web addresses (http, https, www.) as links; everything
// escaped. Line breaks become <br>.
std::string LinkifiedText(const std::string &utf8);

#endif
