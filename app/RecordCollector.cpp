// Records to items, a piece at a time.
#include "RecordCollector.h"

#include "KindTable.h"

RecordCollector::RecordCollector(int kind) : list_(new ItemList), category_(FindKind(kind)) {}

RecordCollector::~RecordCollector()
{
    // Null once Release or a move has taken the list, so only a list nobody claimed is deleted.
    if (list_)
        DeleteItemList(list_);
}

void RecordCollector::Add(plist_t records)
{
    if (!records || !category_ || !category_->makeItem || plist_get_node_type(records) != PLIST_ARRAY)
        return;
    const uint32_t n = plist_array_get_size(records);
    if (list_->empty())
        list_->reserve(n);  // later pieces grow it as vectors do
    for (uint32_t i = 0; i < n; ++i) {
        plist_t dict = plist_array_get_item(records, i);
        if (!dict || plist_get_node_type(dict) != PLIST_DICT)
            continue;
        // An item left open, even by an earlier piece, takes this dictionary as its next part:
        // with goesOn true for the first and false for the second, two dictionaries make one item.
        if (open_) {
            category_->addTo(*open_, dict);
        } else {
            list_->push_back(category_->makeItem(dict));
            if (category_->goesOn)
                open_ = list_->back();
        }
        // Without a goesOn function open_ stays null, so the null pointer is never called here.
        if (open_ && !category_->goesOn(dict))
            open_ = nullptr;
    }
}

ItemList *RecordCollector::Release()
{
    // The collector is finished after this: Add uses list_ without checking it for null.
    open_ = nullptr;
    ItemList *list = list_;
    list_ = nullptr;
    return list;
}

ItemList *ItemsFromRecordList(plist_t records, int kind)
{
    RecordCollector items(kind);
    items.Add(records);
    return items.Release();
}
