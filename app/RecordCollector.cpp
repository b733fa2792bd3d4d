// Records to items, a piece at a time.
#include "RecordCollector.h"

#include "ItemMakers.h"
#include "KindTable.h"

RecordCollector::RecordCollector(int kind) : list_(new ItemList), kind_(kind)
{
    const KindRow *row = FindKind(kind);
    make_ = row ? row->makeItem : nullptr;
}

RecordCollector::~RecordCollector()
{
    if (list_)
        DeleteItemList(list_);
}

void RecordCollector::Add(plist_t records)
{
    if (!records || !make_ || plist_get_node_type(records) != PLIST_ARRAY)
        return;
    const uint32_t n = plist_array_get_size(records);
    if (list_->empty())
        list_->reserve(n);  // later pieces grow it as vectors do
    for (uint32_t i = 0; i < n; ++i) {
        plist_t dict = plist_array_get_item(records, i);
        if (!dict || plist_get_node_type(dict) != PLIST_DICT)
            continue;
        if (open_) {
            AddToSms(*open_, dict);
        } else {
            list_->push_back(make_(dict));
            if (kind_ == KindMessages)
                open_ = static_cast<Sms *>(list_->back());
        }
        if (open_ && !SmsGoesOn(dict))
            open_ = nullptr;
    }
}

ItemList *RecordCollector::Release()
{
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
