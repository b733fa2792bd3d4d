// Contacts as vCard 4.0 (RFC 6350): one card per contact with every number,
// e-mail address, postal address, web address and the birthday.
#ifndef RESTAVIO_VCARD_FORMAT_H
#define RESTAVIO_VCARD_FORMAT_H

#include <string>

class Contact;

// One "BEGIN:VCARD" ... "END:VCARD" block, CRLF line ends, long lines
// folded. A value that fits no vCard property is kept as a NOTE line.
std::string ContactCard(const Contact &contact);

// Text escaped for a vCard or iCalendar value: backslash, comma, semicolon
// and line breaks.
std::string EscapeCardText(const std::string &utf8);

// Folds one content line (without its CRLF) at 75 octets, never inside a
// UTF-8 character, and appends it with CRLF.
void AppendFoldedLine(std::string &out, const std::string &line);

#endif
