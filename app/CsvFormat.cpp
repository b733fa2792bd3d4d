// CSV records. Texts come from other people and the files are opened in
// spreadsheets, so a field that would start a formula is defused.
#include "CsvFormat.h"

#include <cstring>

namespace {

bool LooksLikeNumber(const std::string &field)
{
    for (char c : field)
        if (!std::strchr("0123456789 +-().,/#*", c))
            return false;
    return true;
}

bool StartsFormula(const std::string &field)
{
    if (field.empty())
        return false;
    const char first = field[0];
    if (first == '=' || first == '@' || first == '\t' || first == '\r')
        return true;
    return (first == '+' || first == '-') && !LooksLikeNumber(field);
}

}  // namespace

void AppendCsvRecord(std::string &out, const std::vector<std::string> &fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const std::string &field = fields[i];
        const std::string value = StartsFormula(field) ? "'" + field : field;
        if (value.find_first_of(",\"\r\n") == std::string::npos) {
            out += value;
            continue;
        }
        out += '"';
        for (char c : value) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}
