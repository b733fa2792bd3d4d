// Call history and contacts, and the number-to-name lookup other kinds use.
#include "CachedItems.h"
#include "ContactIndex.h"
#include "KindRows.h"
#include "KindText.h"
#include "Kinds.h"
#include "ZV_IB_Keys.h"
#include "StoredDatabase.h"
#include "../modern/AppleTime.h"
#include "../modern/DeviceDatabase.h"
#include "../modern/ModernDatabases.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zvib {

namespace {

// ABMultiValue.property of phone numbers, e-mail addresses and dates.
constexpr int32_t kPhoneProperty = 3;
constexpr int32_t kEmailProperty = 4;
constexpr int32_t kDateProperty = 12;

// Addresses compare regardless of case; only ASCII letters fold.
std::string LowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// Returns a reference, so the empty list for a null manifest is a static that outlives the call.
// The caller must not keep the other list longer than its manifest.
const std::vector<std::string> &DatabaseNames(const Mbdb *manifest, BackupDatabase which)
{
    static const std::vector<std::string> none;
    return manifest ? manifest->databaseFiles(which) : none;
}

// ---- labels, values and matching -------------------------------------------

std::string AddressBookLabel(const char *text)
{
    if (!text || !*text)
        return std::string();
    static const char open[] = "_$!<";
    static const char close[] = ">!$_";
    // For "_$!<Home>!$_" start is at 0, begin at 4 and end at 8, which leaves "Home". Text missing
    // either marker is returned whole.
    const char *start = std::strstr(text, open);
    const char *anyClose = std::strstr(text, close);
    if (!start || !anyClose)
        return text;  // not a system label: shown as written
    // sizeof counts the terminating zero too, so 5 - 1 skips exactly the four marker characters.
    const char *begin = start + sizeof open - 1;
    const char *end = std::strstr(begin, close);
    // Both markers exist here but in the wrong order: the first closing one stands before the
    // opening one, or none follows it. Such a label counts as empty rather than being shown raw.
    if (!end || anyClose < start)
        return std::string();
    return std::string(begin, end);
}

std::string AddressBookValue(const char *text)
{
    if (!text || !*text)
        return std::string();
    // When JoinTokens finds nothing to join, the value becomes empty text, which ReadAddressBook
    // then keeps out of properties.
    if (IsDigitsOrDash(text))
        return JoinTokens(nullptr, "-", text).value_or(std::string());
    return text;
}

// Only dates are treated specially. A date whose text is not entirely a finite number falls
// through to AddressBookValue and is handled like any other value.
std::string ContactValueText(int64_t property, const char *text)
{
    if (property == kDateProperty && text && *text) {
        // Seconds since 2001 at noon UTC, so the UTC day is the day meant.
        char *end = nullptr;
        const double seconds = std::strtod(text, &end);
        // strtod also accepts "inf" and "nan" and stops quietly at the first character it can't
        // use. These tests refuse both, so "12abc" is not turned into a day.
        if (end != text && *end == '\0' && std::isfinite(seconds))
            return FloatingDayText(AppleSecondsFromReal(seconds));
    }
    return AddressBookValue(text);
}

// Gives one key per value in the same order, because Contact::Extract pairs keys[i] with
// properties[i]. Three values labelled "Home" become "Home", "Home 2" and "Home 3".
std::vector<std::string> UniqueLabels(const std::vector<LabeledValue> &values)
{
    std::vector<std::string> keys;
    keys.reserve(values.size());
    std::map<std::string, int> seen;
    for (const LabeledValue &value : values) {
        // A label not seen before starts at zero in the map, so its first value gets 1 and keeps
        // the plain label.
        const int n = ++seen[value.label];
        std::string key = value.label;
        if (n > 1) {
            key += " " + std::to_string(n);
            // A stored label may itself read "Home 2": count on until free.
            for (int more = n; std::find(keys.begin(), keys.end(), key) != keys.end();)
                key = value.label + " " + std::to_string(++more);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

// ---- Contact ---------------------------------------------------------------

Contact::Contact() = default;
Contact::~Contact() = default;

// Fills the map in steps that depend on each other: persons first, then their values, then the
// parts of those values. Rows that name a person not in the map are dropped, so persons must be
// read before anything else.
void Contact::ReadAddressBook(sqlite3 *db, PersonMap &map)
{
    const bool persons = RunRows(
        db,
        "select rowid as record_id, (ifnull(First,'')||' '|| ifnull(Middle,'')|| ' ' || ifnull(Last,'')) as "
        "name,Organization,Department,Note,Birthday,JobTitle,Nickname,CreationDate from ABPerson",
        [&map](int n, char **v) {
            auto person = std::make_unique<Person>();
            person->id = ColumnInt(Column(n, v, 0));
            // In SQL, joining text with NULL gives NULL, hence ifnull in the query. A missing
            // middle name leaves two blanks in a row, and rejoining the tokens brings them down to
            // one.
            person->name = JoinTokens(" ", " ", Column(n, v, 1)).value_or(std::string());
            person->organization = Text(Column(n, v, 2));
            person->department = Text(Column(n, v, 3));
            person->note = Text(Column(n, v, 4));
            person->birthday = Text(Column(n, v, 5));
            person->jobTitle = Text(Column(n, v, 6));
            person->nickName = Text(Column(n, v, 7));
            const char *created = Column(n, v, 8);
            // Without this test a missing date would be formatted as if it were second zero.
            if (created && *created)
                person->creationDate = AppleTimeText(ColumnInt(created));
            const int32_t id = person->id;
            map[id] = std::move(person);
        });
    // Persons already stored by the callback stay in the map, but without values.
    if (!persons)
        return;
    // Serves two queries, so both must deliver record id, label, text and property in this order.
    // It fills the flat properties list, from which Load builds the number and e-mail lookups.
    auto addValue = [&map](int n, char **v) {
        auto it = map.find(ColumnInt(Column(n, v, 0)));
        if (it == map.end())
            return;
        // An address keeps its parts in entries (read next); its own value is
        // empty, as is a value of dashes alone: neither is listed.
        std::string value = AddressBookValue(Column(n, v, 2));
        if (value.empty())
            return;
        // The query for address parts delivers a literal 0 here, so a part is neither phone nor
        // e-mail and never reaches the lookups.
        const int32_t property = ColumnInt(Column(n, v, 3));
        it->second->properties.push_back({AddressBookLabel(Column(n, v, 1)), std::move(value),
                                          property == kPhoneProperty, property == kEmailProperty});
    };
    // Every value with its property number, its parts joined to it by UID.
    std::map<int64_t, std::pair<Person *, size_t>> byUid;
    // Unlike addValue it also keeps empty values, since the parts that give an address its content
    // are read only later.
    auto addTypedValue = [&map, &byUid](int n, char **v) {
        auto it = map.find(ColumnInt(Column(n, v, 0)));
        if (it == map.end())
            return;
        Person &person = *it->second;
        ContactValue value;
        value.label = AddressBookLabel(Column(n, v, 1));
        value.property = ColumnLong(Column(n, v, 3));
        value.value = ContactValueText(value.property, Column(n, v, 2));
        // Remembers a position instead of a pointer to the value, because values may reallocate as
        // it grows. The size before push_back is the index the new value will get. The Person
        // pointer holds because the map owns each person through a unique_ptr.
        byUid[ColumnLong(Column(n, v, 4))] = {&person, person.values.size()};
        person.values.push_back(std::move(value));
    };
    // The left join keeps values that have no label; their label column is NULL and
    // AddressBookLabel turns it into empty text.
    const char *valuesSql = "select  m.record_id, l.value as type,m.value,m.property,m.UID from ABMultiValue m left join "
                            "ABMultiValueLabel l on l.rowid=m.label order by m.record_id, m.UID;";
    if (!RunRows(db, valuesSql, [&](int n, char **v) {
            addValue(n, v);
            addTypedValue(n, v);
        }))
        return;
    // Adds each part of a labelled value to properties as one text, such as "City:Paris". The
    // result is not checked, so the structured parts below are read even if this query fails.
    RunRows(db,
            "select m.record_id,l.value,k.value || ':' || a.value,0 from ABMultiValue m ,ABMultiValueLabel l, "
            "ABMultiValueEntry a , ABMultiValueEntryKey k on l.rowid=m.label and a.parent_id = m.uid and k.rowid = "
            "a.key order by m.UID, a.key;",
            addValue);
    RunRows(db,
            "select a.parent_id, k.value, a.value from ABMultiValueEntry a join ABMultiValueEntryKey k on k.rowid = "
            "a.key order by a.parent_id, a.key;",
            [&byUid](int n, char **v) {
                auto owner = byUid.find(ColumnLong(Column(n, v, 0)));
                const char *key = Column(n, v, 1);
                const char *text = Column(n, v, 2);
                // An entry needs a known owner, a key and a text; otherwise nothing is added.
                if (owner == byUid.end() || !key || !*key || !text || !*text)
                    return;
                owner->second.first->values[owner->second.second].parts.emplace_back(key, text);
            });
    // A value with neither text nor parts says nothing.
    for (auto &entry : map) {
        std::vector<ContactValue> &values = entry.second->values;
        // Must come after the parts are read: an address with empty text survives only through its
        // parts, and erasing shifts the positions that byUid holds.
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [](const ContactValue &c) { return c.value.empty() && c.parts.empty(); }),
                     values.end());
    }
}

// Runs once per object. Later calls return at once whatever manifest they pass, so one Contact
// belongs to one backup.
void Contact::Load(const Mbdb *manifest)
{
    // Calls and messages look names up from their own threads; after the one
    // load everything here is only read.
    if (loaded_.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(loadMutex_);
    // A thread that waited for the mutex finds the work done here. Relaxed order is enough, since
    // the mutex already makes the other thread's writes visible.
    if (loaded_.load(std::memory_order_relaxed))
        return;
    // Sets the flag on every way out, including the early return when no address book was read. It
    // is declared after the lock and so destroyed before it: the flag is set while the mutex is
    // still held. The release store pairs with the acquire load above, which lets readers use the
    // maps without locking.
    struct Done {
        std::atomic<bool> &flag;
        ~Done() { flag.store(true, std::memory_order_release); }
    } done{loaded_};
    // Each database gets a map of its own, because person ids are row ids and may repeat from one
    // database to the next.
    ReadEachDatabase(manifest, AddressBookDb, [&](sqlite3 *db) {
        maps_.emplace_back();
        ReadAddressBook(db, maps_.back());
    });
    // index_ stays null, which FindNameByNumber takes as no match.
    if (maps_.empty())
        return;
    // Orders follow the lookup's reading order: books, persons by id, values.
    // Only phone numbers are matched by digits: an e-mail address or a
    // street number holds digits too. E-mail addresses match whole.
    index_ = std::make_unique<ContactIndex>();
    indexOwners_.clear();
    for (const PersonMap &map : maps_) {
        for (const auto &entry : map) {
            for (const LabeledValue &value : entry.second->properties) {
                // Keys are stored in lower case, so FindNameByEmail must fold its argument with
                // the same function.
                if (value.email)
                    byEmail_.emplace(LowerAscii(value.value), entry.second.get());
                if (!value.phone)
                    continue;
                for (const std::string &piece : SignificantPieces(value.value)) {
                    // The order given to the index is also the position of the owner in
                    // indexOwners_. Add and push_back must stay paired, or every later number
                    // would name the wrong person. A person with several numbers appears several
                    // times.
                    index_->Add(piece, static_cast<uint32_t>(indexOwners_.size()));
                    indexOwners_.push_back(entry.second.get());
                }
            }
        }
    }
}

// The result is empty when nobody matches, but a matching person without a name gives an empty
// text, not nullopt.
std::optional<std::string> Contact::FindNameByNumber(const char *number, const Mbdb *manifest)
{
    // An e-mail address may hold digits, but it is never a number.
    if (!number || std::strchr(number, '@'))
        return std::nullopt;
    Load(manifest);
    if (!index_)
        return std::nullopt;
    // With "034 95 306 54" in the book, the index holds "349530654". A call from "+261 34 95 306
    // 54" becomes "261349530654", whose last nine digits reach that form, so the person is found.
    const uint32_t order = index_->Find(SignificantDigits(number));
    // kNone is no position in indexOwners_ and must be ruled out before indexing.
    if (order == ContactIndex::kNone)
        return std::nullopt;
    return indexOwners_[order]->name;
}

std::optional<std::string> Contact::FindNameByEmail(const std::string &address, const Mbdb *manifest)
{
    // Turned away before Load, so a plain number does not cause the address book to be read.
    if (address.find('@') == std::string::npos)
        return std::nullopt;
    Load(manifest);
    auto found = byEmail_.find(LowerAscii(address));
    if (found == byEmail_.end())
        return std::nullopt;
    return found->second->name;
}

// Lists the persons of the first address book only, while the lookups search all of them. With no
// book the result is an empty array, not null.
RecordList Contact::Extract(const Mbdb *manifest, int32_t)
{
    PlistTree result(plist_new_array());
    Load(manifest);
    if (maps_.empty())
        return result.release();
    for (const auto &entry : maps_.front()) {
        const Person &p = *entry.second;
        plist_t dict = plist_new_dict();
        // Attached before it is filled, so result owns the record from the start and frees it if a
        // later step throws. The nested nodes below follow the same order.
        plist_array_append_item(result.get(), dict);
        SetUInt(dict, ZV_KEY_CONTACT_ID, static_cast<uint64_t>(static_cast<int64_t>(p.id)));
        SetText(dict, ZV_KEY_CONTACT_NAME, p.name);
        SetText(dict, ZV_KEY_CONTACT_ORGANIZATION, p.organization);
        SetText(dict, ZV_KEY_CONTACT_DEPARTMENT, p.department);
        SetText(dict, ZV_KEY_CONTACT_NOTE, p.note);
        SetText(dict, ZV_KEY_CONTACT_BIRTHDAY, p.birthday);
        SetText(dict, ZV_KEY_CONTACT_JOB_TITLE, p.jobTitle);
        SetText(dict, ZV_KEY_CONTACT_NICKNAME, p.nickName);
        SetText(dict, ZV_KEY_CONTACT_CREATION_DATE, p.creationDate);
        plist_t properties = plist_new_dict();
        plist_dict_set_item(dict, ZV_KEY_CONTACT_PROPERTIES, properties);
        // properties is a dictionary and can't hold a key twice, so repeated labels are numbered
        // first. The values array below keeps labels as stored.
        const std::vector<std::string> keys = UniqueLabels(p.properties);
        for (size_t i = 0; i < keys.size(); ++i)
            SetText(properties, keys[i], p.properties[i].value);
        plist_t values = plist_new_array();
        plist_dict_set_item(dict, ZV_KEY_CONTACT_VALUES, values);
        for (const ContactValue &value : p.values) {
            plist_t item = plist_new_dict();
            plist_array_append_item(values, item);
            SetText(item, ZV_KEY_CONTACT_VALUE_LABEL, value.label);
            // The field is unsigned, so a negative property number is written as 0 instead of
            // wrapping to a huge one.
            SetUInt(item, ZV_KEY_CONTACT_VALUE_PROPERTY, static_cast<uint64_t>(std::max<int64_t>(0, value.property)));
            SetText(item, ZV_KEY_CONTACT_VALUE_TEXT, value.value);
            if (value.parts.empty())
                continue;
            plist_t parts = plist_new_dict();
            plist_dict_set_item(item, ZV_KEY_CONTACT_VALUE_PARTS, parts);
            for (const auto &part : value.parts)
                SetText(parts, part.first, part.second);
        }
    }
    return result.release();
}

// ---- CallHistory -----------------------------------------------------------

const char *OlderCallType(const char *flags, const char *duration)
{
    if (!flags || !*flags)
        return "Unknown";
    // The lowest bit tells the direction; a received call that never
    // connected lasted nothing.
    if (ColumnLong(flags) & 1)
        return "Outgoing";
    // The same rounding as for the shown duration decides: 0.4 seconds gives 0 and "Missed", 0.5
    // gives 1 and "Incoming".
    return RoundedSeconds(duration ? std::strtod(duration, nullptr) : 0) == 0 ? "Missed" : "Incoming";
}

const char *OlderCallService(const char *flags)
{
    if (!flags || !*flags)
        return "";
    const int64_t bits = ColumnLong(flags);
    // Tested before the bit for 4, so flags of 20 (16 + 4) give "FaceTime Video" and not "Phone".
    if (bits & 16)
        return "FaceTime Video";  // the only FaceTime calls this log kept
    if (bits & 4)
        return "Phone";
    return "";
}

// The call type decides first; the provider is consulted only for types not listed. If neither is
// recognised the service stays empty.
std::string CallStoreService(int64_t callType, const std::string &provider)
{
    switch (callType) {
    case 1: return "Phone";
    case 8: return "FaceTime Video";
    case 16: return "FaceTime Audio";
    default: break;
    }
    if (provider == "com.apple.Telephony")
        return "Phone";
    return std::string();
}

// Rounds to the nearest second, halves upward (2.5 gives 3), and limits the result to the range of
// uint32_t.
uint32_t RoundedSeconds(double seconds)
{
    if (!(seconds > 0))  // also NaN
        return 0;
    // Has to precede the cast, since converting a number too large for the target type is
    // undefined.
    if (seconds >= static_cast<double>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(std::llround(seconds));
}

// Appends to calls and returns whether the query ran. seen is null when there is no newer call log
// to compare with.
bool CallHistory::ReadCalls(sqlite3 *db, std::vector<Call> &calls, CallDeduplicator *seen)
{
    return RunRows(db, "select name,address,date,flags,duration,country_code,network_code from call",
                   [&calls, &seen](int n, char **v) {
                       Call call;
                       call.name = Text(Column(n, v, 0));
                       call.address = Text(Column(n, v, 1));
                       // Kept in 64 bits for the duplicate record; only the displayed text uses
                       // the limited value.
                       const int64_t date = ColumnLong(Column(n, v, 2));
                       // Limiting before the narrowing cast makes a date out of range show the
                       // nearest end of the range instead of wrapping to an unrelated day.
                       call.date = UnixTimeText(
                           static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, date))));
                       call.type = OlderCallType(Column(n, v, 3), Column(n, v, 4));
                       call.service = OlderCallService(Column(n, v, 3));
                       const char *duration = Column(n, v, 4);
                       call.duration = DurationText(RoundedSeconds(duration ? std::strtod(duration, nullptr) : 0));
                       call.countryCode = Text(Column(n, v, 5));
                       call.networkCode = Text(Column(n, v, 6));
                       // Every row of this database is listed; the record only
                       // keeps the newer call log from listing it again.
                       if (seen)
                           seen->AddIfNew(call.address, date);
                       calls.push_back(std::move(call));
                   });
}

// older is only read here: rows are compared with the older log, not with each other.
void CallHistory::ReadCallStore(sqlite3 *db, std::vector<Call> &calls, const CallDeduplicator &older)
{
    for (const CallRecordRow &row : ReadCallRecords(db)) {
        // The older log recorded Unix seconds, while these rows count from 2001. The offset brings
        // both to one scale; without it no shared call would be recognised.
        if (older.Seen(row.address, row.appleSeconds + kAppleEpochOffset))
            continue;
        Call call;
        call.name = row.name;
        call.address = row.address;
        call.date = AppleTimeText(row.appleSeconds);
        // Direction is tested first, so an outgoing call nobody answered is still "Outgoing",
        // never "Missed".
        call.type = row.originated ? "Outgoing" : row.answered ? "Incoming" : "Missed";
        call.service = CallStoreService(row.callType, row.serviceProvider);
        call.duration = DurationText(RoundedSeconds(row.duration));
        call.countryCode = row.countryCode;
        // The newer log keeps no mobile network code.
        calls.push_back(std::move(call));
    }
}

// Goes through all items, not just those added last. Repeating it is harmless, because a call that
// already has a name, stored or found, is skipped.
void CallHistory::NameCalls(const Mbdb *manifest)
{
    if (!contact_)
        return;
    for (Call &call : items_) {
        if (!call.name.empty())
            continue;
        if (auto found = contact_->FindNameByNumber(call.address.c_str(), manifest))
            call.name = *found;
    }
}

RecordList CallHistory::Build() const
{
    return BuildRecordList(items_, [](const Call &call, size_t) {
        // Owns the record until it is returned, so it is freed if setting a field throws.
        PlistTree owner(plist_new_dict());
        plist_t dict = owner.get();
        SetText(dict, ZV_KEY_CALL_NAME, call.name);
        SetText(dict, ZV_KEY_CALL_ADDRESS, call.address);
        SetText(dict, ZV_KEY_CALL_DATE, call.date);
        SetText(dict, ZV_KEY_CALL_TYPE, call.type);
        SetText(dict, ZV_KEY_CALL_DURATION, call.duration);
        SetText(dict, ZV_KEY_CALL_COUNTRY_CODE, call.countryCode);
        SetText(dict, ZV_KEY_CALL_NETWORK_CODE, call.networkCode);
        SetText(dict, ZV_KEY_CALL_SERVICE, call.service);
        return owner;
    });
}

// Dispatch holds this reader's turn while Extract runs, so items_ needs no lock of its own. The
// order matters: the older log is read first to fill the duplicate record that the newer one is
// checked against.
RecordList CallHistory::Extract(const Mbdb *manifest, int32_t)
{
    // Calls kept from an earlier run are built again without opening a database. An empty list is
    // not remembered as a result, so the files are then read again.
    if (!items_.empty())
        return Build();
    manifest_ = manifest;
    // Current devices keep their calls in a Core Data store; a device that
    // came up from an older system may have both files, sharing calls.
    const std::vector<StoredFile> stores = manifest ? StoredFilesForPath(*manifest, kCallHistoryStorePath)
                                                    : std::vector<StoredFile>();
    CallDeduplicator older;
    for (const StoredFile &file : DatabaseFiles(manifest, CallHistoryDb)) {
        bool ok;
        {
            // Lives only in this inner block, so it is gone before NameCalls runs, which may
            // itself open the address books.
            DeviceDatabase db = OpenStoredDatabase(*manifest, file);
            ok = ReadCalls(db.get(), items_, stores.empty() ? nullptr : &older);
        }
        // After a failed query this pass is skipped, but calls already appended stay in the list.
        if (ok)
            NameCalls(manifest);
    }
    if (manifest) {
        for (const StoredFile &file : stores) {
            // ReadCallStore returns nothing, so the growth of the list shows whether there are new
            // calls to name.
            const size_t before = items_.size();
            {
                DeviceDatabase db = OpenStoredDatabase(*manifest, file);
                ReadCallStore(db.get(), items_, older);
            }
            if (items_.size() != before)
                NameCalls(manifest);
        }
    }
    return Build();
}

}  // namespace zvib
