// The library's records of a category copied into the program's items.
#ifndef RESTAVIO_RECORD_COLLECTOR_H
#define RESTAVIO_RECORD_COLLECTOR_H

#include "ItemModel.h"

#include <plist/plist.h>

// Copies one RecordList into a new item list of the kind's class (the tree
// is not freed here). Null gives an empty list.
ItemList *ItemsFromRecordList(plist_t records, int kind);

// The same for a list handed over in pieces: each piece's items are
// appended, and a conversation cut between two dictionaries ("continued")
// becomes one item, whichever piece its parts come in (see Category::goesOn).
struct Category;

class RecordCollector {
public:
    explicit RecordCollector(int kind);
    ~RecordCollector();
    RecordCollector(RecordCollector &&other) noexcept
        : list_(other.list_), category_(other.category_), open_(other.open_)
    {
        other.list_ = nullptr;
        other.open_ = nullptr;
    }
    RecordCollector(const RecordCollector &) = delete;
    RecordCollector &operator=(const RecordCollector &) = delete;

    // Copies the items of one piece (not freed here).
    void Add(plist_t records);
    // The items so far, now the caller's.
    ItemList *Release();

private:
    ItemList *list_;
    const Category *category_;  // null for an unknown kind: no items
    ZvBase *open_ = nullptr;    // an item whose last record is still to come
};

#endif
