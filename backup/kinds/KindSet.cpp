// The nine kind objects of a backup entry and the dispatch by category number.
#include "KindSet.h"

#include "Kinds.h"

namespace zvib {

void CreateKinds(BackupEntry &entry)
{
    auto *contact = new Contact();
    entry.contactKind = contact;
    entry.callHistoryKind = new CallHistory(contact);
    entry.smsKind = new Sms(contact);
    entry.smsAttachmentKind = new SmsAttachment();
    entry.noteKind = new Note();
    entry.historyKind = new History();
    entry.calendarKind = new Calendar();
    entry.recordingKind = new Recording();
    entry.photoKind = new Photo();
}

namespace {

template <class K>
void DeleteKind(K *&kind)
{
    delete kind;
    kind = nullptr;
}

}  // namespace

void DeleteKinds(BackupEntry &entry)
{
    // Field order. The call history and message kinds only borrow the
    // contacts kind and never touch it while they are destroyed, so the
    // message kind may outlive it by a moment.
    DeleteKind(entry.callHistoryKind);
    DeleteKind(entry.contactKind);
    DeleteKind(entry.smsKind);
    DeleteKind(entry.smsAttachmentKind);
    DeleteKind(entry.noteKind);
    DeleteKind(entry.historyKind);
    DeleteKind(entry.calendarKind);
    DeleteKind(entry.recordingKind);
    DeleteKind(entry.photoKind);
}

namespace {

RecordList Dispatch(BackupEntry &entry, int32_t kind)
{
    const Mbdb *manifest = entry.manifest;
    Kind *object = nullptr;
    int32_t flag = 0;
    switch (kind) {
    case KindCallHistory: object = entry.callHistoryKind; break;
    case KindContacts: object = entry.contactKind; break;
    case KindMessages: object = entry.smsKind; break;
    case KindMessageAttachments: object = entry.smsAttachmentKind; break;
    case KindNotes: object = entry.noteKind; break;
    case KindSafari: object = entry.historyKind; break;
    case KindCalendar:
        object = entry.calendarKind;
        flag = 1;
        break;
    case KindReminders: object = entry.calendarKind; break;
    case KindVoiceMemos: object = entry.recordingKind; break;
    case KindCameraRoll:
        object = entry.photoKind;
        flag = 1;
        break;
    case KindPhotos: object = entry.photoKind; break;
    default: return nullptr;
    }
    if (!object)
        return nullptr;
    // Calendar and reminders, camera roll and photos share one object.
    std::lock_guard<std::mutex> lock(object->turn());
    return object->Extract(manifest, flag);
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
