// vCard writing. The library hands a contact's values as label/value pairs
// without their kind, so the kind is read from the value: "key:value" parts
// of a postal address, an '@' for e-mail, a web scheme, or a dialable number.
#include "VCardFormat.h"

#include "ExportItems.h"
#include "ItemModel.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace {

std::string Lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "home 2" -> "home": the library numbers repeated labels.
std::string BaseLabel(const std::string &label)
{
    const size_t space = label.rfind(' ');
    if (space == std::string::npos || space + 1 == label.size())
        return label;
    for (size_t i = space + 1; i < label.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(label[i])))
            return label;
    return label.substr(0, space);
}

bool IsDialable(const std::string &value)
{
    int digits = 0;
    for (char c : value) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (!std::strchr(" +-().#*,;/", c))
            return false;
    }
    return digits >= 2;
}

bool IsMail(const std::string &value)
{
    const size_t at = value.find('@');
    return at != std::string::npos && at > 0 && at + 1 < value.size() &&
        value.find_first_of(" \t\r\n") == std::string::npos;
}

bool IsWeb(const std::string &value)
{
    const std::string v = Lower(value);
    return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0 || v.rfind("www.", 0) == 0;
}

// Index in the ADR value (RFC 6350 6.3.1) of an address part's key, or -1.
int AddressPart(const std::string &key)
{
    static const std::pair<const char *, int> parts[] = {
        {"street", 2},     {"city", 3},    {"state", 4},       {"zip", 5},
        {"postalcode", 5}, {"country", 6}, {"sublocality", 1}, {"subadministrativearea", 1}};
    const std::string k = Lower(key);
    for (const auto &p : parts)
        if (k == p.first)
            return p.second;
    return -1;
}

// A TYPE parameter for the label, or "".
std::string TypeParameter(const std::string &label, bool phone)
{
    const std::string l = Lower(BaseLabel(label));
    if (l.empty())
        return std::string();
    if (phone && (l == "mobile" || l == "iphone" || l == "cell"))
        return ";TYPE=cell";
    if (phone && (l == "homefax" || l == "home fax"))
        return ";TYPE=home,fax";
    if (phone && (l == "workfax" || l == "work fax"))
        return ";TYPE=work,fax";
    if (phone && l == "pager")
        return ";TYPE=pager";
    if (l == "home")
        return ";TYPE=home";
    if (l == "work")
        return ";TYPE=work";
    // Any other label is kept as written, quoted.
    std::string quoted;
    for (char c : BaseLabel(label)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || u < 0x20 || u == 0x7f)
            continue;
        quoted += c;
    }
    return quoted.empty() ? std::string() : ";TYPE=\"" + quoted + "\"";
}

// "YYYY-MM-DD..." as "YYYYMMDD"; "" when the text does not start with a date.
std::string CardDate(const std::string &text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::string();
    std::string out;
    for (size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::string();
        out += text[i];
    }
    return out;
}

}  // namespace

std::string EscapeCardText(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\r':
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n': out += "\\n"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                break;  // other controls are not allowed in a value
            out += c;
        }
    }
    return out;
}

void AppendFoldedLine(std::string &out, const std::string &line)
{
    size_t start = 0;
    size_t limit = 75;  // continuation lines begin with a space
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74;
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

std::string ContactCard(const Contact &c)
{
    std::string card;
    AppendFoldedLine(card, "BEGIN:VCARD");
    AppendFoldedLine(card, "VERSION:4.0");
    std::string name = Utf8(c.name);
    if (name.empty())
        name = Utf8(c.organization);
    AppendFoldedLine(card, "FN:" + EscapeCardText(name));
    if (!c.nickName.empty())
        AppendFoldedLine(card, "NICKNAME:" + EscapeCardText(Utf8(c.nickName)));
    if (!c.organization.empty() || !c.department.empty()) {
        std::string org = "ORG:" + EscapeCardText(Utf8(c.organization));
        if (!c.department.empty())
            org += ";" + EscapeCardText(Utf8(c.department));
        AppendFoldedLine(card, org);
    }
    if (!c.jobTitle.empty())
        AppendFoldedLine(card, "TITLE:" + EscapeCardText(Utf8(c.jobTitle)));
    const std::string birthday = CardDate(Utf8(c.birthday));
    if (!birthday.empty())
        AppendFoldedLine(card, "BDAY:" + birthday);
    else if (!c.birthday.empty())
        AppendFoldedLine(card, "BDAY;VALUE=text:" + EscapeCardText(Utf8(c.birthday)));

    // Address parts arrive one value each ("Street:1 Main St"), labelled with
    // their address's label; parts of one label make one ADR.
    std::vector<std::string> addressOrder;
    std::map<std::string, std::vector<std::string>> addresses;
    std::vector<std::string> notes;
    if (!c.note.empty())
        notes.push_back(Utf8(c.note));
    for (const ContactProperty *p : c.properties) {
        const std::string label = Utf8(p->label);
        const std::string value = Utf8(p->value);
        if (value.empty())
            continue;
        const size_t colon = value.find(':');
        const int part = colon == std::string::npos ? -1 : AddressPart(value.substr(0, colon));
        if (part >= 0) {
            const std::string key = BaseLabel(label);
            auto &fields = addresses[key];
            if (fields.empty()) {
                fields.resize(7);
                addressOrder.push_back(key);
            }
            std::string &field = fields[size_t(part)];
            if (!field.empty())
                field += "\\,";
            field += EscapeCardText(value.substr(colon + 1));
        } else if (IsMail(value)) {
            AppendFoldedLine(card, "EMAIL" + TypeParameter(label, false) + ":" + EscapeCardText(value));
        } else if (IsWeb(value)) {
            AppendFoldedLine(card, "URL" + TypeParameter(label, false) + ":" + EscapeCardText(value));
        } else if (IsDialable(value)) {
            AppendFoldedLine(card, "TEL" + TypeParameter(label, true) + ";VALUE=text:" + EscapeCardText(value));
        } else {
            notes.push_back(label.empty() ? value : label + ": " + value);
        }
    }
    for (const std::string &key : addressOrder) {
        const auto &fields = addresses[key];
        std::string adr = "ADR" + TypeParameter(key, false) + ":";
        for (size_t i = 0; i < fields.size(); ++i)
            adr += (i ? ";" : "") + fields[i];
        AppendFoldedLine(card, adr);
    }
    for (const std::string &note : notes)
        AppendFoldedLine(card, "NOTE:" + EscapeCardText(note));
    AppendFoldedLine(card, "END:VCARD");
    return card;
}
