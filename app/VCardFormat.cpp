// vCard writing. The address book's property number of a value says which
// vCard property it becomes; a value of no known kind is kept as a note.
#include "VCardFormat.h"

#include "ContactValues.h"
#include "ExportItems.h"
#include "ItemModel.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace {

std::string Lower(std::string s)
{
    // The cast keeps bytes of UTF-8 text above 0x7F from reaching tolower as negative values, for
    // which its behaviour is undefined.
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
    // One non-digit after the last space means the word belongs to the label, so "home fax" stays
    // whole.
    for (size_t i = space + 1; i < label.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(label[i])))
            return label;
    return label.substr(0, space);
}

// A quoted parameter value: no quotes or controls inside.
std::string Quoted(const std::string &text)
{
    std::string quoted;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || u < 0x20 || u == 0x7f)
            continue;
        quoted += c;
    }
    // Empty when nothing survives the filter, which lets the label functions leave out TYPE
    // altogether.
    return quoted.empty() ? std::string() : "\"" + quoted + "\"";
}

// A TYPE parameter for the label, or "".
std::string TypeParameter(const std::string &label, bool phone)
{
    // The lower-case copy serves the matching alone: "Work 2" gives ";TYPE=work", while "Beach
    // House" keeps its capitals in quotes. The `phone` flag confines the cell, fax and pager types
    // to telephone numbers.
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
    const std::string quoted = Quoted(BaseLabel(label));
    return quoted.empty() ? std::string() : ";TYPE=" + quoted;
}

// RELATED's TYPE for the label: one of the vCard's relations, else the
// label quoted.
std::string RelationParameter(const std::string &label)
{
    static const char *const relations[] = {"contact",   "acquaintance", "friend",   "met",   "co-worker",
                                            "colleague", "co-resident",  "neighbor", "child", "parent",
                                            "sibling",   "spouse",       "kin",      "muse",  "crush",
                                            "date",      "sweetheart",   "me",       "agent", "emergency"};
    // Matches the whole label, so the caller strips a repeat number first. "Spouse" gives
    // ";TYPE=spouse"; "Mother" is not in the list and becomes ";TYPE="Mother"".
    const std::string l = Lower(label);
    for (const char *r : relations)
        if (l == r)
            return std::string(";TYPE=") + r;
    const std::string quoted = Quoted(label);
    return quoted.empty() ? std::string() : ";TYPE=" + quoted;
}

// An IMPP address: the service's URI scheme and the account's name.
std::string MessagingUri(const std::string &service, const std::string &name)
{
    static const std::pair<const char *, const char *> schemes[] = {
        {"jabber", "xmpp"}, {"facebook", "xmpp"}, {"gtalk", "xmpp"}, {"googletalk", "xmpp"},
        {"aim", "aim"},     {"icq", "icq"},       {"msn", "msnim"},  {"yahoo", "ymsgr"},
        {"skype", "skype"}, {"qq", "qq"},         {"gadugadu", "gg"}};
    const std::string s = Lower(service);
    for (const auto &scheme : schemes)
        if (s == scheme.first)
            return std::string(scheme.second) + ":" + name;
    // A service outside the table still yields an address, but the service's name is not kept in
    // it. A known one maps by its lower-case name: "Facebook" with "ann" gives "xmpp:ann".
    return "x-apple:" + name;
}

// "YYYY-MM-DD..." as "YYYYMMDD"; "" when the text does not start with a date.
std::string CardDate(const std::string &text)
{
    // The length test comes first because the separator tests and the loop read up to index 9.
    // Anything after the date is ignored: "1990-05-17T12:00" gives "19900517".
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

// Works on one value or one component, before the property's own separators are added; escaping a
// finished ORG or ADR line would turn its semicolons into text.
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
            // A CR LF pair counts as one line break, so the LF is skipped here; otherwise it would
            // add a second "\n". A lone CR is a break too.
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

// Limits are in bytes, not characters, and leave out the line ending. A line of 160 ASCII bytes is
// written as 75, 74 and 11 bytes, the last two after a space; one of exactly 75 is not folded.
void AppendFoldedLine(std::string &out, const std::string &line)
{
    size_t start = 0;
    size_t limit = 75;  // continuation lines begin with a space
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where
        // the character starts. A three-byte character starting at index 74 goes whole to the next
        // line, leaving 74 bytes on this one.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        // The leading space takes one of the 75 bytes.
        limit = 74;
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

// Writes the contact's own fields first, then its properties in their stored order, and last the
// notes gathered on the way. Each value is escaped before its line is folded, since folding adds
// line breaks that must stay unescaped.
std::string ContactCard(const Contact &c)
{
    std::string card;
    AppendFoldedLine(card, "BEGIN:VCARD");
    AppendFoldedLine(card, "VERSION:4.0");
    std::string name = Utf8(c.name);
    // FN is required in a vCard, so a contact without a name shows its organization there; the
    // line is written even when both are empty.
    if (name.empty())
        name = Utf8(c.organization);
    AppendFoldedLine(card, "FN:" + EscapeCardText(name));
    if (!c.nickName.empty())
        AppendFoldedLine(card, "NICKNAME:" + EscapeCardText(Utf8(c.nickName)));
    if (!c.organization.empty() || !c.department.empty()) {
        // A department without an organization gives "ORG:;Sales": the empty first component keeps
        // the department in the second place, where readers expect it.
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

    // The address book's property number decides; a date in the value's
    // text becomes the card's date form.
    std::vector<std::string> notes;
    if (!c.note.empty())
        notes.push_back(Utf8(c.note));
    bool anniversary = false;
    // In the switch, `continue` means the value has been written as a property, while `break`
    // leads to the note at the end of the loop. A new case has to choose between them, or its
    // value appears twice or not at all.
    for (const ContactProperty *p : c.properties) {
        const std::string label = Utf8(p->label);
        const std::string value = Utf8(p->value);
        const std::string line = Utf8(p->Line());
        if (line.empty())
            continue;
        const std::string part = Utf8(p->Part("username"));
        switch (p->property) {
        case kContactPhone:
            AppendFoldedLine(card, "TEL" + TypeParameter(label, true) + ";VALUE=text:" + EscapeCardText(value));
            continue;
        case kContactEmail:
            AppendFoldedLine(card, "EMAIL" + TypeParameter(label, false) + ":" + EscapeCardText(value));
            continue;
        case kContactUrl:
            AppendFoldedLine(card, "URL" + TypeParameter(label, false) + ":" + EscapeCardText(value));
            continue;
        case kContactAddress: {
            // ADR has seven fixed places. The first two, post office box and extended address,
            // stay empty; four parts and the country follow, as in ":;;1 Main
            // St;Springfield;IL;62701;USA". Missing parts keep their separators so later ones do
            // not shift.
            std::string adr = "ADR" + TypeParameter(label, false) + ":;;";
            for (const char *key : {"Street", "City", "State", "ZIP"})
                adr += EscapeCardText(Utf8(p->Part(key))) + ";";
            AppendFoldedLine(card, adr + EscapeCardText(Utf8(p->Part("Country"))));
            continue;
        }
        case kContactDate: {
            const std::string date = CardDate(value);
            // Text that is no date would be invalid in these properties, so it is kept as a note.
            if (date.empty())
                break;
            // A vCard may hold one ANNIVERSARY at most; a second one is written as X-ABDATE with
            // its label.
            if (!anniversary && Lower(BaseLabel(label)) == "anniversary") {
                anniversary = true;
                AppendFoldedLine(card, "ANNIVERSARY:" + date);
            } else {
                AppendFoldedLine(card, "X-ABDATE" + TypeParameter(label, false) + ":" + date);
            }
            continue;
        }
        case kContactMessaging:
            // An address without an account name would be a bare scheme, so the value's line goes
            // to the notes instead.
            if (part.empty())
                break;
            AppendFoldedLine(card,
                             "IMPP" + TypeParameter(label, false) + ":" +
                                 EscapeCardText(MessagingUri(Utf8(p->Part("service")), part)));
            continue;
        case kContactRelated:
            AppendFoldedLine(card,
                             "RELATED" + RelationParameter(BaseLabel(label)) + ";VALUE=text:" + EscapeCardText(value));
            continue;
        case kContactSocialProfile: {
            const std::string service = Lower(Utf8(p->Part("service")));
            AppendFoldedLine(card,
                             "X-SOCIALPROFILE" + (service.empty() ? std::string() : ";TYPE=" + Quoted(service)) + ":" +
                                 EscapeCardText(line));
            continue;
        }
        default: break;
        }
        // The label goes in front so the note still says what the value was: label "Locker 2" with
        // line "17" becomes "Locker: 17".
        notes.push_back(label.empty() ? line : BaseLabel(label) + ": " + line);
    }
    for (const std::string &note : notes)
        AppendFoldedLine(card, "NOTE:" + EscapeCardText(note));
    AppendFoldedLine(card, "END:VCARD");
    return card;
}
