// The item makers: the library's record dictionaries copied into the
// program's item objects.
#include "ItemMakers.h"

#include "ItemModel.h"
#include "MessageText.h"
#include "Paths.h"
#include "PlistText.h"
#include "ZV_IB_Keys.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Each maker turns one record dictionary into a new item by looking its fields up by key. The
// small readers at the top take a missing key or a node of another type as an empty or zero value,
// so a sparse record still gives a usable item. Conversations take the longest path: AddToSms may
// run several times on one Sms, with the records in order, until SmsGoesOn is false for one of
// them. Message texts travel as views into the dictionary, which must stay alive until each
// Message has made its own copy.
plist_t DictItem(plist_t dict, const char *key)
{
    return dict ? plist_dict_get_item(dict, key) : nullptr;
}

// For fields kept as window text. A missing key reaches PlistText as a null node.
wxString Text(plist_t dict, const char *key)
{
    return PlistText(DictItem(dict, key));
}

// A string node's UTF-8 bytes, by their length; "" for anything else.
std::string_view Utf8Of(plist_t node)
{
    // The type is checked first because the string getter is meant for string nodes alone; a null
    // node ends here too.
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::string_view();
    uint64_t length = 0;
    const char *bytes = plist_get_string_ptr(node, &length);
    return bytes ? std::string_view(bytes, size_t(length)) : std::string_view();
}

// Unlike Text this makes no copy: the view points into the node and holds only while the
// dictionary lives unchanged.
std::string_view Utf8Text(plist_t dict, const char *key)
{
    return Utf8Of(DictItem(dict, key));
}

// Zero stands for a missing key and for a node of another type as well as for a stored 0. Callers
// that must tell these apart look at the node first, as ReadExtras does for the reply and
// MakeSafari for the visit count.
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
    plist_t bytes = DictItem(dict, ZV_KEY_FILE_PATH_BYTES);
    // A data node decides the result even when it is empty; the text path is not tried after it.
    // The string is built by length, so no byte ends it early.
    if (bytes && plist_get_node_type(bytes) == PLIST_DATA) {
        uint64_t length = 0;
        const char *data = plist_get_data_ptr(bytes, &length);
        return data ? std::string(data, size_t(length)) : std::string();
    }
    // Without a bytes node the text's own UTF-8 is taken as the path, again unconverted and
    // unrepaired, so that the file can be opened by it.
    plist_t text = DictItem(dict, ZV_KEY_FILE_PATH);
    if (text && plist_get_node_type(text) == PLIST_STRING) {
        uint64_t length = 0;
        const char *data = plist_get_string_ptr(text, &length);
        return data ? std::string(data, size_t(length)) : std::string();
    }
    return std::string();
}

}  // namespace

// Every field stays text, date and duration included.
ZvBase *MakeCallHistory(plist_t d)
{
    auto *c = new CallHistory;
    c->name = Text(d, ZV_KEY_CALL_NAME);
    c->address = Text(d, ZV_KEY_CALL_ADDRESS);
    c->date = Text(d, ZV_KEY_CALL_DATE);
    c->type = Text(d, ZV_KEY_CALL_TYPE);
    c->duration = Text(d, ZV_KEY_CALL_DURATION);
    c->service = Text(d, ZV_KEY_CALL_SERVICE);
    return c;
}

// Copies the plain fields, then builds one owned ContactProperty per value from one of two
// sources, which are never mixed.
ZvBase *MakeContact(plist_t d)
{
    auto *c = new Contact;
    c->name = Text(d, ZV_KEY_CONTACT_NAME);
    c->organization = Text(d, ZV_KEY_CONTACT_ORGANIZATION);
    c->department = Text(d, ZV_KEY_CONTACT_DEPARTMENT);
    c->note = Text(d, ZV_KEY_CONTACT_NOTE);
    c->birthday = Text(d, ZV_KEY_CONTACT_BIRTHDAY);
    c->jobTitle = Text(d, ZV_KEY_CONTACT_JOB_TITLE);
    c->nickName = Text(d, ZV_KEY_CONTACT_NICKNAME);
    c->creationDate = Text(d, ZV_KEY_CONTACT_CREATION_DATE);
    // Each value with its kind and parts; the label-to-value dictionary only
    // where a library hands out nothing else.
    plist_t values = DictItem(d, ZV_KEY_CONTACT_VALUES);
    // An array of values wins even when it is empty; the dictionary is read only if there is no
    // such array.
    plist_t props = DictItem(d, ZV_KEY_CONTACT_PROPERTIES);
    if (values && plist_get_node_type(values) == PLIST_ARRAY) {
        const uint32_t n = plist_array_get_size(values);
        for (uint32_t i = 0; i < n; ++i) {
            plist_t v = plist_array_get_item(values, i);
            if (!v || plist_get_node_type(v) != PLIST_DICT)
                continue;
            auto *p = new ContactProperty;
            p->label = Text(v, ZV_KEY_CONTACT_VALUE_LABEL);
            p->value = Text(v, ZV_KEY_CONTACT_VALUE_TEXT);
            // The field is signed, so a number above INT64_MAX is capped there before the cast,
            // which could otherwise make it negative. A missing number gives 0, the mark for
            // unknown.
            p->property = static_cast<int64_t>(std::min<uint64_t>(Unsigned(v, ZV_KEY_CONTACT_VALUE_PROPERTY), INT64_MAX));
            plist_t parts = DictItem(v, ZV_KEY_CONTACT_VALUE_PARTS);
            if (parts && plist_get_node_type(parts) == PLIST_DICT) {
                // The library allocates the iterator and a copy of each key, and both are freed
                // here; the value nodes still belong to the dictionary and must not be freed.
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(parts, &it);
                while (it) {
                    char *key = nullptr;
                    plist_t part = nullptr;
                    plist_dict_next_item(parts, it, &key, &part);
                    // A null key marks the end of the dictionary, the only way out of this loop
                    // once there is an iterator.
                    if (!key)
                        break;
                    p->parts.emplace_back(key, PlistText(part));
                    // Freed only after emplace_back has made its own string of the key.
                    std::free(key);
                }
                std::free(it);
            }
            c->properties.push_back(p);
        }
    } else if (props && plist_get_node_type(props) == PLIST_DICT) {
        // The same walk as for the parts above. These properties keep number 0 and have no parts,
        // since the dictionary holds just a label and a value.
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

// A record without the mark, or with one that is not a boolean, counts as the end of its
// conversation, so a conversation in one piece needs no mark.
bool SmsGoesOn(plist_t d)
{
    return Flag(d, ZV_KEY_CHAT_CONTINUED);
}

// Gives a string of its own, not a view, so the extras built from it can outlive the dictionary.
std::string Utf8Repaired(plist_t dict, const char *key)
{
    return RepairedUtf8(Utf8Text(dict, key));
}

// A person as shown: the name from the contacts, else the address.
std::string PersonShown(plist_t dict, const char *address, const char *name)
{
    std::string shown = Utf8Repaired(dict, name);
    return shown.empty() ? Utf8Repaired(dict, address) : shown;
}

// What a newer device's message holds beside its text; null for none.
std::unique_ptr<MessageExtras> ReadExtras(plist_t m)
{
    // Filled in full first and thrown away at the end if nothing in it counts, so that a plain
    // message carries only a null pointer.
    auto extras = std::make_unique<MessageExtras>();
    bool any = false;
    if (plist_t reactions = DictItem(m, ZV_KEY_MESSAGE_REACTIONS);
        reactions && plist_get_node_type(reactions) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(reactions); ++i) {
            plist_t r = plist_array_get_item(reactions, i);
            if (!r || plist_get_node_type(r) != PLIST_DICT)
                continue;
            extras->reactions.push_back({Utf8Repaired(r, ZV_KEY_REACTION_KIND), Utf8Repaired(r, ZV_KEY_REACTION_EMOJI),
                                         Utf8Repaired(r, ZV_KEY_REACTION_SENDER),
                                         Utf8Repaired(r, ZV_KEY_REACTION_SENDER_NAME)});
            any = true;
        }
    }
    extras->edited = Utf8Repaired(m, ZV_KEY_MESSAGE_EDITED);
    if (plist_t edits = DictItem(m, ZV_KEY_MESSAGE_EDITS); edits && plist_get_node_type(edits) == PLIST_ARRAY) {
        // An element that is not a string is kept as "", so the edits keep the positions they have
        // in the array.
        for (uint32_t i = 0; i < plist_array_get_size(edits); ++i)
            extras->edits.push_back(RepairedUtf8(Utf8Of(plist_array_get_item(edits, i))));
    }
    extras->unsent = Flag(m, ZV_KEY_MESSAGE_UNSENT);
    extras->unsentParts = Unsigned(m, ZV_KEY_MESSAGE_UNSENT_PARTS);
    // The node is checked here because 0 is a valid reply target in the test below; reading a
    // missing key as 0 would make every message a reply.
    if (plist_t reply = DictItem(m, ZV_KEY_MESSAGE_REPLY_TO); reply && plist_get_node_type(reply) == PLIST_UINT)
        extras->replyTo = int64_t(Unsigned(m, ZV_KEY_MESSAGE_REPLY_TO));
    if (plist_t event = DictItem(m, ZV_KEY_MESSAGE_EVENT); event && plist_get_node_type(event) == PLIST_DICT) {
        extras->event.action = Utf8Repaired(event, ZV_KEY_EVENT_ACTION);
        extras->event.actor = PersonShown(event, ZV_KEY_EVENT_ACTOR, ZV_KEY_EVENT_ACTOR_NAME);
        extras->event.target = PersonShown(event, ZV_KEY_EVENT_TARGET, ZV_KEY_EVENT_TARGET_NAME);
        extras->event.title = Utf8Repaired(event, ZV_KEY_EVENT_TITLE);
        // Message::IsEvent goes by a non-empty action, so an event without one gets a general
        // name; otherwise it would pass for an ordinary message.
        if (extras->event.action.empty())
            extras->event.action = "other";
    }
    extras->app = Utf8Repaired(m, ZV_KEY_MESSAGE_APP);
    extras->url = Utf8Repaired(m, ZV_KEY_MESSAGE_URL);
    extras->title = Utf8Repaired(m, ZV_KEY_MESSAGE_TITLE);
    extras->summary = Utf8Repaired(m, ZV_KEY_MESSAGE_SUMMARY);
    extras->amount = Utf8Repaired(m, ZV_KEY_MESSAGE_AMOUNT);
    extras->audio = Flag(m, ZV_KEY_MESSAGE_AUDIO);
    extras->effect = Utf8Repaired(m, ZV_KEY_MESSAGE_EFFECT);
    // Edits, link, title, summary and amount do not count by themselves: a message with only those
    // gets no extras.
    any = any || !extras->edited.empty() || extras->unsent || extras->unsentParts > 0 || extras->replyTo >= 0 ||
        !extras->event.action.empty() || !extras->app.empty() || extras->audio || !extras->effect.empty();
    return any ? std::move(extras) : nullptr;
}

// A group without a name of its own is named by its members.
wxString MemberNames(plist_t d)
{
    plist_t members = DictItem(d, ZV_KEY_CHAT_MEMBERS);
    plist_t names = DictItem(d, ZV_KEY_CHAT_MEMBER_NAMES);
    if (!members || plist_get_node_type(members) != PLIST_ARRAY)
        return wxString();
    const uint32_t n = plist_array_get_size(members);
    // Names and members are matched by position, so the names are used only when both lists have
    // the same length. With three members and two names, all three are shown by the members list.
    const bool named = names && plist_get_node_type(names) == PLIST_ARRAY && plist_array_get_size(names) == n;
    wxString text;
    for (uint32_t i = 0; i < n; ++i) {
        // The choice is made for each member: names "Ann" and "" with members "x" and "y" give
        // "Ann, y".
        std::string shown = named ? RepairedUtf8(Utf8Of(plist_array_get_item(names, i))) : std::string();
        if (shown.empty())
            shown = RepairedUtf8(Utf8Of(plist_array_get_item(members, i)));
        if (!text.empty())
            text += ", ";
        text += wxString::FromUTF8(shown.data(), shown.size());
    }
    return text;
}

void AddToSms(Sms &sms, plist_t d)
{
    // Read before the messages because it decides both the heading fields here and the final
    // trimming below.
    const bool last = !SmsGoesOn(d);
    if (last) {
        sms.phone = Text(d, ZV_KEY_CHAT_PHONE);
        sms.another = Text(d, ZV_KEY_CHAT_ANOTHER);
        // The group mark is text, and only exactly "YES" sets it; a missing key means no group.
        sms.group = Text(d, ZV_KEY_CHAT_GROUP) == "YES";
        sms.members = MemberNames(d);
        // Without a members array this stays empty too.
        if (sms.another.empty())
            sms.another = sms.members;
    }
    plist_t list = DictItem(d, ZV_KEY_CHAT_MESSAGES);
    if (list && plist_get_node_type(list) == PLIST_ARRAY) {
        const uint32_t n = plist_array_get_size(list);
        // A conversation in several parts grows as vectors do, not by
        // exact steps that would copy it once per part.
        if (sms.messages.empty())
            sms.messages.reserve(n);
        // Shared by all messages of the record, so the attachments vector keeps its memory from
        // one message to the next.
        Message::Texts texts;
        std::string repaired[6];  // malformed texts made well-formed, for this message
        std::vector<std::string> repairedNames;
        // A well-formed text is passed on as it is, without a copy; only a malformed one is
        // written to the spare string. Each field needs a spare of its own, or a second repair
        // would overwrite the bytes the first view points to.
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
            texts.country = wellFormed(Utf8Text(m, ZV_KEY_MESSAGE_COUNTRY), repaired[0]);
            texts.service = wellFormed(Utf8Text(m, ZV_KEY_MESSAGE_SERVICE), repaired[1]);
            texts.text = wellFormed(Utf8Text(m, ZV_KEY_MESSAGE_TEXT), repaired[2]);
            texts.date = wellFormed(Utf8Text(m, ZV_KEY_MESSAGE_DATE), repaired[3]);
            texts.sender = wellFormed(Utf8Text(m, ZV_KEY_MESSAGE_SENDER), repaired[4]);
            texts.senderName = wellFormed(Utf8Text(m, ZV_KEY_MESSAGE_SENDER_NAME), repaired[5]);
            // Without this the message would also get the attachments of the one before it.
            texts.attachments.clear();
            plist_t names = DictItem(m, ZV_KEY_MESSAGE_ATTACHMENTS);
            if (names && plist_get_node_type(names) == PLIST_ARRAY) {
                const uint32_t count = plist_array_get_size(names);
                repairedNames.clear();
                repairedNames.resize(count);  // not resized again: the views stay valid
                for (uint32_t k = 0; k < count; ++k)
                    texts.attachments.push_back(wellFormed(Utf8Of(plist_array_get_item(names, k)), repairedNames[k]));
            }
            // The constructor copies all the views into the message's own block, so the texts and
            // spare strings may be overwritten in the next round. A missing type gives 0, a
            // received message.
            sms.messages.emplace_back(texts, Unsigned(m, ZV_KEY_MESSAGE_TYPE));
            sms.messages.back().SetExtras(ReadExtras(m));
        }
    }
    // Done only once the conversation is complete: trimming after each part would force a new
    // allocation for the next one.
    if (last)
        sms.messages.shrink_to_fit();
}

// Makes one call only. If SmsGoesOn is true for this record, the number, name and group mark stay
// unset until AddToSms has been given the record that ends the conversation.
ZvBase *MakeSms(plist_t d)
{
    auto *s = new Sms;
    AddToSms(*s, d);
    return s;
}

ZvBase *MakeNote(plist_t d)
{
    auto *n = new Note;
    n->createDate = Text(d, ZV_KEY_NOTE_CREATE_DATE);
    n->title = Text(d, ZV_KEY_NOTE_TITLE);
    n->body = Text(d, ZV_KEY_NOTE_BODY);
    // The lock mark is the text "YES", while the trash mark below is a real boolean; either one
    // missing gives false.
    n->locked = Text(d, ZV_KEY_NOTE_LOCKED) == "YES";
    plist_t deleted = DictItem(d, ZV_KEY_NOTE_DELETED);
    uint8_t inTrash = 0;
    if (deleted && plist_get_node_type(deleted) == PLIST_BOOLEAN)
        plist_get_bool_val(deleted, &inTrash);
    n->deleted = inTrash != 0;
    return n;
}

ZvBase *MakeSafari(plist_t d)
{
    auto *s = new SafariHistory;
    s->title = Text(d, ZV_KEY_SAFARI_TITLE);
    s->type = Text(d, ZV_KEY_SAFARI_TYPE);
    s->url = Text(d, ZV_KEY_SAFARI_URL);
    // A bookmark's date is only the moment it was read, and its count made up.
    if (s->type == "history") {
        s->lastVisited = Text(d, ZV_KEY_SAFARI_LAST_VISITED);
        plist_t count = DictItem(d, ZV_KEY_SAFARI_VISIT_COUNT);
        // Only a number goes through Unsigned, which would turn a missing or textual count into
        // "0".
        if (count && plist_get_node_type(count) == PLIST_UINT)
            s->visits = wxString::Format("%llu", static_cast<unsigned long long>(Unsigned(d, ZV_KEY_SAFARI_VISIT_COUNT)));
        else
            s->visits = PlistText(count);  // older history lists keep the stored text
    }
    return s;
}

// Serves both calendar events and reminders. The all-day mark is kept as its text, not turned into
// a bool.
ZvBase *MakeCalendar(plist_t d)
{
    auto *c = new Calendar;
    c->title = Text(d, ZV_KEY_CALENDAR_TITLE);
    c->location = Text(d, ZV_KEY_CALENDAR_LOCATION);
    c->description = Text(d, ZV_KEY_CALENDAR_DESCRIPTION);
    c->url = Text(d, ZV_KEY_CALENDAR_URL);
    c->startDate = Text(d, ZV_KEY_CALENDAR_START_DATE);
    c->endDate = Text(d, ZV_KEY_CALENDAR_END_DATE);
    c->area = Text(d, ZV_KEY_CALENDAR_AREA);
    c->allDay = Text(d, ZV_KEY_CALENDAR_ALL_DAY);
    c->status = Text(d, ZV_KEY_CALENDAR_STATUS);
    return c;
}

ZvBase *MakeVoiceMemo(plist_t d)
{
    auto *v = new VoiceMemos;
    v->name = Text(d, ZV_KEY_MEMO_NAME);
    v->duration = Text(d, ZV_KEY_MEMO_DURATION);
    v->date = Text(d, ZV_KEY_MEMO_DATE);
    v->path = Text(d, ZV_KEY_FILE_PATH);
    // Two forms of one path: the text above is for showing, these bytes are for opening the file.
    v->storedPath = StoredPath(d);
    v->sizeText = SizeText(Unsigned(d, ZV_KEY_FILE_SIZE));
    v->title = Text(d, ZV_KEY_MEMO_TITLE);
    // A missing time reads as 0, which the field takes as unknown.
    v->modified = int64_t(Unsigned(d, ZV_KEY_FILE_MODIFIED));
    return v;
}

// Used by attachments, camera roll and photos alike. The thumbnail is left in its initial state,
// as no picture is read here.
ZvBase *MakePhoto(plist_t d)
{
    auto *p = new Photo;
    p->fileName = Text(d, ZV_KEY_PHOTO_FILE_NAME);
    p->path = Text(d, ZV_KEY_FILE_PATH);
    p->storedPath = StoredPath(d);
    p->sizeText = SizeText(Unsigned(d, ZV_KEY_FILE_SIZE));
    p->modified = int64_t(Unsigned(d, ZV_KEY_FILE_MODIFIED));
    p->missing = Flag(d, ZV_KEY_PHOTO_MISSING);
    return p;
}
