// Comma-separated values as RFC 4180 has them: UTF-8, CRLF line ends, a
// field quoted when it holds a comma, quote or line break, quotes doubled.
#ifndef RESTAVIO_CSV_FORMAT_H
#define RESTAVIO_CSV_FORMAT_H

#include <string>
#include <vector>

// Appends one record (and its CRLF) to `out`. Fields are UTF-8. A field
// that a spreadsheet would run as a formula (it starts with '=', '@', a tab,
// or '+' or '-' followed by more than a number) gets a leading apostrophe.
void AppendCsvRecord(std::string &out, const std::vector<std::string> &fields);

// What a file starts with so that spreadsheet programs read it as UTF-8.
constexpr char kCsvByteOrderMark[] = "\xEF\xBB\xBF";

#endif
