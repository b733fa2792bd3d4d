// The item makers: the library's record dictionaries copied into the
// program's item objects.
#include "ItemMakers.h"

#include "ItemModel.h"
#include "MessageText.h"
#include "Paths.h"
#include "PlistText.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

plist_t DictItem(plist_t dict, const char *key)
{
    return dict ? plist_dict_get_item(dict, key) : nullptr;
}

wxString Text(plist_t dict, const char *key)
{
    return PlistText(DictItem(dict, key));
}

// A string node's UTF-8 bytes, by their length; "" for anything else.
std::string_view Utf8Of(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::string_view();
    uint64_t length = 0;
    const char *bytes = plist_get_string_ptr(node, &length);
    return bytes ? std::string_view(bytes, size_t(length)) : std::string_view();
}

std::string_view Utf8Text(plist_t dict, const char *key)
{
    return Utf8Of(DictItem(dict, key));
}

uint64_t Unsigned(plist_t dict, const char *key)
{
    plist_t node = DictItem(dict, key);
    uint64_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_UINT)
        plist_get_uint_val(node, &value);
    return value;
}

// A boolean that is there and true.
bool Flag(plist_t dict, const char *key)
{
    plist_t node = DictItem(dict, key);
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN)
        plist_get_bool_val(node, &value);
    return value != 0;
}

// The stored file's path as the file system has it: the library adds the
// exact bytes when they are not UTF-8 (a backup folder with a Latin-1 name),
// which the shown text cannot carry.
std::string StoredPath(plist_t dict)
{
    plist_t bytes = DictItem(dict, "path_bytes");
    if (bytes && plist_get_node_type(bytes) == PLIST_DATA) {
        uint64_t length = 0;
        const char *data = plist_get_data_ptr(bytes, &length);
        return data ? std::string(data, size_t(length)) : std::string();
    }
    plist_t text = DictItem(dict, "path");
    if (text && plist_get_node_type(text) == PLIST_STRING) {
        uint64_t length = 0;
        const char *data = plist_get_string_ptr(text, &length);
        return data ? std::string(data, size_t(length)) : std::string();
    }
    return std::string();
}

}  // namespace

ZvBase *MakeCallHistory(plist_t d)
{
    auto *c = new CallHistory;
    c->name = Text(d, "name");
    c->address = Text(d, "address");
    c->date = Text(d, "date");
    c->type = Text(d, "type");
    c->duration = Text(d, "duration");
    c->service = Text(d, "service");
    return c;
}

ZvBase *MakeContact(plist_t d)
{
    auto *c = new Contact;
    c->name = Text(d, "name");
    c->organization = Text(d, "organization");
    c->department = Text(d, "department");
    c->note = Text(d, "note");
    c->birthday = Text(d, "birthday");
    c->jobTitle = Text(d, "jobTitle");
    c->nickName = Text(d, "nickName");
    c->creationDate = Text(d, "creationDate");
    plist_t props = DictItem(d, "properties");
    if (props && plist_get_node_type(props) == PLIST_DICT) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(props, &it);
        while (it) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(props, it, &key, &value);
            if (!key)
                break;
            // Every value, unlabelled ones too; a repeated empty label
            // reads " 2", shown as "2".
            auto *p = new ContactProperty;
            p->label = wxString::FromUTF8(key).Trim(false);
            p->value = PlistText(value);
            c->properties.push_back(p);
            std::free(key);
        }
        std::free(it);
    }
    return c;
}

bool SmsGoesOn(plist_t d)
{
    return Flag(d, "continued");
}

void AddToSms(Sms &sms, plist_t d)
{
    const bool last = !SmsGoesOn(d);
    if (last) {
        sms.phone = Text(d, "phone");
        sms.another = Text(d, "another");
        sms.group = Text(d, "group") == "YES";
    }
    plist_t list = DictItem(d, "message");
    if (list && plist_get_node_type(list) == PLIST_ARRAY) {
        const uint32_t n = plist_array_get_size(list);
        // A conversation in several parts grows as vectors do, not by
        // exact steps that would copy it once per part.
        if (sms.messages.empty())
            sms.messages.reserve(n);
        Message::Texts texts;
        std::string repaired[6];  // malformed texts made well-formed, for this message
        std::vector<std::string> repairedNames;
        auto wellFormed = [&](std::string_view text, std::string &spare) {
            if (IsWellFormedUtf8(text))
                return text;
            spare = RepairedUtf8(text);
            return std::string_view(spare);
        };
        for (uint32_t i = 0; i < n; ++i) {
            plist_t m = plist_array_get_item(list, i);
            if (!m || plist_get_node_type(m) != PLIST_DICT)
                continue;
            // The bytes stay in the tree until the message has its own copy.
            texts.country = wellFormed(Utf8Text(m, "country"), repaired[0]);
            texts.service = wellFormed(Utf8Text(m, "service"), repaired[1]);
            texts.text = wellFormed(Utf8Text(m, "text"), repaired[2]);
            texts.date = wellFormed(Utf8Text(m, "date"), repaired[3]);
            texts.sender = wellFormed(Utf8Text(m, "sender"), repaired[4]);
            texts.senderName = wellFormed(Utf8Text(m, "sender_name"), repaired[5]);
            texts.attachments.clear();
            plist_t names = DictItem(m, "attachments");
            if (names && plist_get_node_type(names) == PLIST_ARRAY) {
                const uint32_t count = plist_array_get_size(names);
                repairedNames.clear();
                repairedNames.resize(count);  // not resized again: the views stay valid
                for (uint32_t k = 0; k < count; ++k)
                    texts.attachments.push_back(wellFormed(Utf8Of(plist_array_get_item(names, k)), repairedNames[k]));
            }
            sms.messages.emplace_back(texts, Unsigned(m, "type"));
        }
    }
    if (last)
        sms.messages.shrink_to_fit();
}

ZvBase *MakeSms(plist_t d)
{
    auto *s = new Sms;
    AddToSms(*s, d);
    return s;
}

ZvBase *MakeNote(plist_t d)
{
    auto *n = new Note;
    n->createDate = Text(d, "create_date");
    n->title = Text(d, "title");
    n->body = Text(d, "body");
    n->locked = Text(d, "locked") == "YES";
    return n;
}

ZvBase *MakeSafari(plist_t d)
{
    auto *s = new SafariHistory;
    s->title = Text(d, "title");
    s->type = Text(d, "type");
    s->url = Text(d, "url");
    return s;
}

ZvBase *MakeCalendar(plist_t d)
{
    auto *c = new Calendar;
    c->title = Text(d, "title");
    c->location = Text(d, "location");
    c->description = Text(d, "description");
    c->url = Text(d, "url");
    c->startDate = Text(d, "start_date");
    c->endDate = Text(d, "end_date");
    c->area = Text(d, "area");
    c->allDay = Text(d, "all_day");
    c->status = Text(d, "status");
    return c;
}

ZvBase *MakeVoiceMemo(plist_t d)
{
    auto *v = new VoiceMemos;
    v->name = Text(d, "name");
    v->duration = Text(d, "duration");
    v->date = Text(d, "date");
    v->path = Text(d, "path");
    v->storedPath = StoredPath(d);
    v->sizeText = SizeText(Unsigned(d, "size"));
    v->title = Text(d, "title");
    v->modified = int64_t(Unsigned(d, "modified"));
    return v;
}

ZvBase *MakePhoto(plist_t d)
{
    auto *p = new Photo;
    p->fileName = Text(d, "file_name");
    p->path = Text(d, "path");
    p->storedPath = StoredPath(d);
    p->sizeText = SizeText(Unsigned(d, "size"));
    p->modified = int64_t(Unsigned(d, "modified"));
    p->missing = Flag(d, "missing");
    return p;
}
