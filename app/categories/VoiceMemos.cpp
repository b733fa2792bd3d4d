// Voice memos: one row per recording, exported as copies of the files.
#include "CategoryParts.h"

#include "Exporter.h"
#include "ItemModel.h"
#include "Paths.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

namespace {

// Lists voice recordings and supplies their dates and search texts. MakeItem builds a VoiceMemos
// object from the record, and the callbacks reach its fields through Memo. The one export format
// is FormatMedia, so there is no page callback and the last slot of each column stays nullptr.
ZvBase *MakeItem(plist_t d)
{
    auto *v = new VoiceMemos;
    v->name = RecordText(d, ZV_KEY_MEMO_NAME);
    v->duration = RecordText(d, ZV_KEY_MEMO_DURATION);
    v->date = RecordText(d, ZV_KEY_MEMO_DATE);
    v->path = RecordText(d, ZV_KEY_FILE_PATH);
    v->storedPath = RecordStoredPath(d);
    v->sizeText = SizeText(RecordUnsigned(d, ZV_KEY_FILE_SIZE));
    v->title = RecordText(d, ZV_KEY_MEMO_TITLE);
    v->modified = int64_t(RecordUnsigned(d, ZV_KEY_FILE_MODIFIED));
    return v;
}

// The cast is unchecked, so it holds only for items that MakeItem of this category created.
const VoiceMemos &Memo(const ZvBase *item)
{
    return *static_cast<const VoiceMemos *>(item);
}

// The title leads and the name follows in brackets: title "Lecture" and name "memo1" show as
// "Lecture (memo1)". Without a title the name stands alone.
wxString ShownName(const ZvBase *item)
{
    const VoiceMemos &memo = Memo(item);
    return memo.title.empty() ? memo.name : memo.title + " (" + memo.name + ")";
}

}  // namespace

const Category &VoiceMemosCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindVoiceMemos;
        c.name = wxTRANSLATE("Voice Memos");
        c.fileName = "Voice Memos";
        c.word = "voicememos";
        c.icon = "image/content/voice-memos.png";
        c.scanOrder = 8;
        c.flags = CategoryMedia;
        c.formats = FormatMedia;
        c.makeItem = MakeItem;
        c.columns = {
            {wxTRANSLATE("Name"), SortAs::Text, true, ShownName, nullptr},
            {wxTRANSLATE("Date and Time"), SortAs::Date, false, [](const ZvBase *i) { return Memo(i).date; }, nullptr},
            {wxTRANSLATE("Duration"), SortAs::Text, false, [](const ZvBase *i) { return Memo(i).duration; }, nullptr},
            {wxTRANSLATE("Size"), SortAs::Size, false, [](const ZvBase *i) { return Memo(i).sizeText; }, nullptr},
        };
        c.listDate = [](const ZvBase *i) { return Memo(i).date; };
        c.date = FieldDate<VoiceMemos, &VoiceMemos::date>;
        // Title and name go in as two separate texts, so the brackets that ShownName adds are not
        // part of what is searched.
        c.searchTexts = [](const ZvBase *i, std::vector<SearchPiece> &out) {
            AddSearchText(out, Memo(i).title);
            AddSearchText(out, Memo(i).name);
        };
        return c;
    }();
    return category;
}
