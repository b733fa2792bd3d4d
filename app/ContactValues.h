// A contact's values as people read them: the address book's property number
// says what a value is, an address is one value made of its parts.
#ifndef RESTAVIO_CONTACT_VALUES_H
#define RESTAVIO_CONTACT_VALUES_H

#include <wx/string.h>

#include <cstdint>

class ContactProperty;

// The address book's property numbers of the values it keeps.
enum ContactPropertyNumber : int64_t {
    kContactPhone = 3,
    kContactEmail = 4,
    kContactAddress = 5,
    kContactDate = 12,
    kContactMessaging = 13,
    kContactUrl = 22,
    kContactRelated = 23,
    kContactSocialProfile = 46,
};

// The value on one line: an address as "street, city, region postal code,
// country", a messaging account as "name (service)", a social profile as
// its address (or its name), anything else as stored.
wxString ContactValueLine(const ContactProperty &value);

// The same in lines: an address in its usual form, street, then "city,
// region postal code", then country.
wxString ContactValueLines(const ContactProperty &value);

#endif
