/*
 * Turns a contact property into text to show, choosing the layout by its property number. The
 * one-line and the multi-line form share the same helpers and differ only for addresses; missing
 * parts leave no stray separators because empty pieces are dropped when joining.
 */
#include "ContactValues.h"

#include "ItemModel.h"

#include <vector>

namespace {

// Non-empty pieces joined by the separator.
wxString Joined(const std::vector<wxString> &pieces, const wxString &separator)
{
    wxString out;
    for (const wxString &piece : pieces) {
        if (piece.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += piece;
    }
    return out;
}

// "name (service)", or whichever of the two there is.
wxString Account(const ContactProperty &p)
{
    const wxString name = p.Part("username"), service = p.Part("service");
    if (name.empty())
        return service.empty() ? p.value : service;
    return service.empty() ? name : name + " (" + service + ")";
}

// "Cupertino, CA 95014": the city, then region and postal code.
wxString Locality(const ContactProperty &p)
{
    // With no city, "CA" and "95014" give "CA 95014" without a leading comma.
    return Joined({p.Part("City"), Joined({p.Part("State"), p.Part("ZIP")}, " ")}, ", ");
}

wxString Street(const ContactProperty &p, const wxString &lineBreak)
{
    wxString street = p.Part("Street");
    // Pairs go first, or each "\r\n" would leave a stray "\r" before the new break.
    street.Replace("\r\n", "\n");
    street.Replace("\n", lineBreak);
    return street;
}

}  // namespace

wxString ContactValueLine(const ContactProperty &p)
{
    switch (p.property) {
    case kContactAddress: return Joined({Street(p, ", "), Locality(p), p.Part("Country")}, ", ");
    case kContactMessaging: return Account(p);
    // The url wins when there is one; name and service stand in for it.
    case kContactSocialProfile: return p.Part("url").empty() ? Account(p) : p.Part("url");
    default: return p.value;
    }
}

wxString ContactValueLines(const ContactProperty &p)
{
    if (p.property == kContactAddress)
        return Joined({Street(p, "\n"), Locality(p), p.Part("Country")}, "\n");
    return ContactValueLine(p);
}
