// Destructors of the item model: each object owns what it points to, except
// a Device's library entry and its grids.
#include "ItemModel.h"

#include "KindTable.h"

#include <wx/bitmap.h>

void DeleteItemList(ItemList *list)
{
    if (!list)
        return;
    for (ZvBase *item : *list)
        delete item;
    delete list;
}

int GridSlotOfKind(int kind)
{
    const KindRow *row = FindKind(kind);
    return row ? row->gridSlot : -1;
}

Device::Device()
{
    for (int i = 0; i < kKindCount; ++i) {
        kindItems[i] = nullptr;
        kindGrids[i] = nullptr;
    }
}

Device::~Device()
{
    for (ItemList *&list : kindItems) {
        DeleteItemList(list);
        list = nullptr;
    }
}

Contact::~Contact()
{
    for (ContactProperty *p : properties)
        delete p;
}

Sms::~Sms()
{
    for (Message *m : messages)
        delete m;
}

Photo::~Photo()
{
    delete thumbnail;
}
