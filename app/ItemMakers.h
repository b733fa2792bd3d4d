// Item makers: one per item class, each copying one record dictionary of the
// library's RecordList into a new item object. The category table names
// which maker a category uses.
#ifndef RESTAVIO_ITEM_MAKERS_H
#define RESTAVIO_ITEM_MAKERS_H

#include <plist/plist.h>

class ZvBase;

// Each returns a new object the caller owns; a missing key leaves its field empty.
ZvBase *MakeCallHistory(plist_t record);
ZvBase *MakeContact(plist_t record);
ZvBase *MakeSms(plist_t record);
ZvBase *MakeNote(plist_t record);
ZvBase *MakeSafari(plist_t record);
ZvBase *MakeCalendar(plist_t record);
ZvBase *MakeVoiceMemo(plist_t record);
ZvBase *MakePhoto(plist_t record);

class Sms;
// A conversation the library handed over in several dictionaries (a long
// one read in pieces): true when this one says the next one goes on with it.
bool SmsGoesOn(plist_t record);
// Appends the record's messages to `sms`; the record that ends the
// conversation also gives its number, name and group mark.
void AddToSms(Sms &sms, plist_t record);

#endif
