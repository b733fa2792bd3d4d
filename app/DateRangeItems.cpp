/*
 * Narrows a choice of items to a date range before an export. Plain dated items stay in the
 * caller's list and only their places are filtered; conversations are rebuilt in a new list that
 * the result owns, so `items` and `selected` must be used together. Without a range, or for a
 * category without dates, the choice passes through unchanged.
 */
#include "DateRangeItems.h"

#include "KindTable.h"

#include <memory>

namespace {

// A copy of the conversation with the messages within the range; null when
// none is.
Sms *ConversationInRange(const Sms &chat, const DateRange &range)
{
    std::vector<int64_t> newPlace(chat.messages.size(), -1);
    auto copy = std::make_unique<Sms>();
    copy->phone = chat.phone;
    copy->another = chat.another;
    copy->members = chat.members;
    copy->group = chat.group;
    bool anyMessage = false;
    for (size_t i = 0; i < chat.messages.size(); ++i) {
        const Message &m = chat.messages[i];
        if (!range.Contains(m.date()))
            continue;
        newPlace[i] = int64_t(copy->messages.size());
        copy->messages.push_back(m);
        // Events are copied but do not count: a range that catches only events gives null.
        anyMessage = anyMessage || !m.IsEvent();
    }
    if (!anyMessage)
        return nullptr;
    // An answer points at its message by place, which the copy changes.
    for (Message &m : copy->messages) {
        const MessageExtras *x = m.extras();
        if (!x || x->replyTo < 0)
            continue;
        auto moved = std::make_unique<MessageExtras>(*x);
        // With messages 2 to 4 of five kept, newPlace is -1, -1, 0, 1, 2: an answer to message 3
        // now points at 1, an answer to message 0 gets -1.
        moved->replyTo = size_t(x->replyTo) < newPlace.size() ? newPlace[size_t(x->replyTo)] : -1;
        m.SetExtras(std::move(moved));
    }
    return copy.release();
}

}  // namespace

RangedItems ItemsInRange(int kind, ItemList &list, const std::vector<int32_t> &chosen, const DateRange &range)
{
    RangedItems kept;
    kept.items = &list;
    const Category *category = FindKind(kind);
    if (range.Empty() || !category || !category->date) {
        kept.selected = chosen;
        return kept;
    }
    if (category->Has(CategoryConversation)) {
        kept.owned.reset(new ItemList);
        kept.items = kept.owned.get();
        for (int32_t place : chosen) {
            Sms *copy = ConversationInRange(*static_cast<const Sms *>(list[size_t(place)]), range);
            if (!copy) {
                ++kept.left;
                continue;
            }
            // Taken before the push, so it is the copy's place in the new list.
            kept.selected.push_back(int32_t(kept.owned->size()));
            kept.owned->push_back(copy);
        }
        return kept;
    }
    for (int32_t place : chosen) {
        if (range.Contains(category->date(list[size_t(place)])))
            kept.selected.push_back(place);
        else
            ++kept.left;
    }
    return kept;
}
