// The kind objects of a backup entry and the dispatch by category number,
// both read from one table with a row per category.
#include "KindSet.h"

#include "Kinds.h"
#include "Voicemail.h"
#include "WhatsApp.h"
#include "../ReadProblem.h"

#include <iterator>
#include <type_traits>

namespace zvib {

namespace {

// Making, finding and deleting the reader in one field of the entry.
template <auto Field>
struct Slot;

template <class K, K *BackupEntry::*Field>
struct Slot<Field> {
    static Kind *Reader(const BackupEntry &entry) { return entry.*Field; }
    static void Create(BackupEntry &entry)
    {
        if (entry.*Field)
            return;  // a reader shared by two categories is made once
        if constexpr (std::is_constructible_v<K, Contact *>)
            entry.*Field = new K(entry.contactKind);
        else
            entry.*Field = new K();
    }
    static void Delete(BackupEntry &entry)
    {
        delete (entry.*Field);
        entry.*Field = nullptr;
    }
};

// The same for a reader in the entry's private memory (categories added
// after BackupEntry's layout was fixed), by its slot there.
template <class K, int Index>
struct PrivateSlot {
    static_assert(Index >= 0 && Index < kPrivateReaderSlots, "the entry has room for the reader");
    static Kind *Reader(const BackupEntry &entry) { return PrivateReader(const_cast<BackupEntry &>(entry), Index); }
    static void Create(BackupEntry &entry)
    {
        Kind *&reader = PrivateReader(entry, Index);
        if (reader)
            return;
        if constexpr (std::is_constructible_v<K, Contact *>)
            reader = new K(entry.contactKind);
        else
            reader = new K();
    }
    static void Delete(BackupEntry &entry)
    {
        Kind *&reader = PrivateReader(entry, Index);
        delete reader;
        reader = nullptr;
    }
};

// A category: the entry field of its reader and the flag that reader's
// Extract takes. Calendar and reminders, camera roll and photos share a
// reader and tell their items apart by the flag.
struct CategoryRow {
    int32_t kind;
    int32_t flag;
    Kind *(*reader)(const BackupEntry &);
    void (*create)(BackupEntry &);
    void (*destroy)(BackupEntry &);
};

template <auto Field>
constexpr CategoryRow Row(int32_t kind, int32_t flag = 0)
{
    return {kind, flag, &Slot<Field>::Reader, &Slot<Field>::Create, &Slot<Field>::Delete};
}

template <class K, int Index>
constexpr CategoryRow PrivateRow(int32_t kind, int32_t flag = 0)
{
    using S = PrivateSlot<K, Index>;
    return {kind, flag, &S::Reader, &S::Create, &S::Delete};
}

// By category number. The readers are deleted in this order too: the call
// history and message readers only borrow the contacts reader and never
// touch it while they are destroyed, so the message reader may outlive it
// by a moment.
constexpr CategoryRow kCategories[] = {
    Row<&BackupEntry::callHistoryKind>(KindCallHistory),
    Row<&BackupEntry::contactKind>(KindContacts),
    Row<&BackupEntry::smsKind>(KindMessages),
    Row<&BackupEntry::smsAttachmentKind>(KindMessageAttachments),
    Row<&BackupEntry::noteKind>(KindNotes),
    Row<&BackupEntry::historyKind>(KindSafari),
    Row<&BackupEntry::calendarKind>(KindCalendar, 1),
    Row<&BackupEntry::calendarKind>(KindReminders),
    Row<&BackupEntry::recordingKind>(KindVoiceMemos),
    Row<&BackupEntry::photoKind>(KindCameraRoll, 1),
    Row<&BackupEntry::photoKind>(KindPhotos),
    PrivateRow<WhatsAppChats, 0>(KindWhatsApp),
    PrivateRow<Voicemail, 1>(KindVoicemail),
};

constexpr bool RowsInKindOrder()
{
    for (size_t i = 0; i < std::size(kCategories); ++i) {
        if (kCategories[i].kind != static_cast<int32_t>(i))
            return false;
    }
    return true;
}
static_assert(RowsInKindOrder(), "a category's row sits at its number");

}  // namespace

size_t CategoryCount()
{
    return std::size(kCategories);
}

void CreateKinds(BackupEntry &entry)
{
    // The contacts reader comes first: the call history and message
    // readers are made with it, to look names up.
    Slot<&BackupEntry::contactKind>::Create(entry);
    for (const CategoryRow &row : kCategories)
        row.create(entry);
}

void DeleteKinds(BackupEntry &entry)
{
    for (const CategoryRow &row : kCategories)
        row.destroy(entry);
}

namespace {

RecordList Dispatch(BackupEntry &entry, int32_t kind)
{
    if (kind < 0 || static_cast<size_t>(kind) >= std::size(kCategories))
        return nullptr;
    const CategoryRow &row = kCategories[kind];
    Kind *object = row.reader(entry);
    if (!object)
        return nullptr;
    // Categories that share a reader take turns on it.
    std::lock_guard<std::mutex> lock(object->turn());
    return object->Extract(entry.manifest, row.flag);
}

}  // namespace

RecordList ExtractKindItems(BackupEntry &entry, int32_t kind)
{
    // Nothing may escape through the C interface; running out of memory
    // while reading a category gives no list, like any other failure.
    try {
        return Dispatch(entry, kind);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Each piece goes to the caller's receiver as soon as it is done.
class HandedPieces : public ChatOutput {
public:
    HandedPieces(void (*take)(void *, RecordList), void *context) : take_(take), context_(context) {}
    plist_t Piece() override
    {
        if (!piece_)
            piece_.reset(plist_new_array());
        return piece_.get();
    }
    void PieceDone() override
    {
        if (piece_)
            take_(context_, piece_.release());
    }

private:
    void (*take_)(void *, RecordList);
    void *context_;
    PlistTree piece_;
};

}  // namespace

int32_t ExtractMessagesInPieces(BackupEntry &entry, size_t pieceSize, void (*take)(void *context, RecordList piece),
                                void *context)
{
    try {
        Sms *sms = entry.smsKind;
        if (!sms)
            return 0;
        std::lock_guard<std::mutex> lock(sms->turn());
        HandedPieces pieces(take, context);
        sms->Read(entry.manifest, pieceSize, pieces);
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace zvib
