// The address book's property numbers, which say what a contact's value is
// (ContactProperty::property).
#ifndef RESTAVIO_CONTACT_VALUES_H
#define RESTAVIO_CONTACT_VALUES_H

#include <cstdint>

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

#endif
