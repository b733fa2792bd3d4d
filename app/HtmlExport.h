// Text categories exported as one HTML page each, built from the installed
// template: the title after the template's "<title" line, the table rows
// after each "<table" line.
#ifndef RESTAVIO_HTML_EXPORT_H
#define RESTAVIO_HTML_EXPORT_H

#include <wx/string.h>

#include <string>
#include <vector>

struct ExportRequest;

// One export routine per text category; each writes nothing when nothing is
// selected. Page: request folder + the translated page name.
void ExportCallHistoryPage(const ExportRequest &request);
void ExportContactsPage(const ExportRequest &request);
void ExportMessagesPage(const ExportRequest &request);
void ExportNotesPage(const ExportRequest &request);
void ExportSafariPage(const ExportRequest &request);
void ExportCalendarPage(const ExportRequest &request);
void ExportRemindersPage(const ExportRequest &request);

// Appends "<tr>" + one <th> or <td> per cell + "</tr>". The cells are HTML
// already (see EscapeHtml); an empty cell list appends nothing.
void BuildRow(std::vector<std::string> &rows, bool header, const std::vector<std::string> &cells);

// Copies the template line by line into the page, inserting the title and the
// rows. False when either file could not be opened or the page could not be
// written completely (a partly written page is removed).
bool WritePage(const std::vector<std::string> &rows, const std::string &title,
               const std::string &templatePath, const std::string &pagePath);

// Texts come from other people (messages, names, web titles): every cell is
// written as text, never as markup.
std::string EscapeHtml(const wxString &text);
std::string EscapeHtml(const std::string &utf8);

// Note bodies are stored HTML. Keeps formatting tags (without attributes),
// line breaks and lists from a fixed list, balanced; everything else is
// written as text.
std::string SanitizeNoteHtml(const std::string &utf8);

#endif
