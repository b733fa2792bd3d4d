// Notes, Safari history and bookmarks, and voice memos with their audio files.
#include "CachedItems.h"
#include "../../utility/ZVTool.h"
#include "../Locator.h"
#include "KindRows.h"
#include "KindText.h"
#include "Kinds.h"
#include "ZV_IB_Keys.h"
#include "StoredDatabase.h"
#include "../modern/DeviceDatabase.h"
#include "../modern/ModernDatabases.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>

namespace zvib {

// ---- Note ------------------------------------------------------------------

bool Note::ReadNotes(sqlite3 *db, plist_t result)
{
    return RunRows(db,
                   "select t.ZCREATIONDATE,t.ZMODIFICATIONDATE,t.ztitle,b.ZCONTENT from ZNOTE t inner join "
                   "ZNOTEBODY b on t.zbody = b.Z_PK",
                   [result](int n, char **v) {
                       plist_t dict = plist_new_dict();
                       plist_array_append_item(result, dict);
                       SetText(dict, ZV_KEY_NOTE_CREATE_DATE, AppleDate(ColumnInt(Column(n, v, 0))).text);
                       SetText(dict, ZV_KEY_NOTE_MODIFY_DATE, AppleDate(ColumnInt(Column(n, v, 1))).text);
                       SetText(dict, ZV_KEY_NOTE_TITLE, Column(n, v, 2));
                       SetText(dict, ZV_KEY_NOTE_BODY, Column(n, v, 3));
                       SetText(dict, ZV_KEY_NOTE_LOCKED, "NO");  // this store had no locked notes
                   });
}

void Note::ReadNoteStore(sqlite3 *db, plist_t result)
{
    for (const NoteRow &row : zvib::ReadNoteStore(db)) {
        plist_t dict = plist_new_dict();
        plist_array_append_item(result, dict);
        SetText(dict, ZV_KEY_NOTE_CREATE_DATE, AppleDate(row.createdSeconds).text);
        SetText(dict, ZV_KEY_NOTE_MODIFY_DATE, AppleDate(row.modifiedSeconds).text);
        SetText(dict, ZV_KEY_NOTE_TITLE, row.title);
        // Locked notes keep their body encrypted: listed with an empty one,
        // and said to be locked so that they do not look empty.
        SetText(dict, ZV_KEY_NOTE_BODY, row.bodyHtml);
        SetText(dict, ZV_KEY_NOTE_LOCKED, row.locked ? "YES" : "NO");
        if (row.deleted)
            plist_dict_set_item(dict, ZV_KEY_NOTE_DELETED, plist_new_bool(1));
    }
}

RecordList Note::Extract(const Mbdb *manifest, int32_t)
{
    PlistTree result(plist_new_array());
    ReadEachDatabase(manifest, NotesDb, [&](sqlite3 *db) { ReadNotes(db, result.get()); });
    // Notes of current devices live in the notes app's group container.
    if (manifest) {
        ReadEachDatabase(*manifest, StoredFilesForPath(*manifest, kNoteStorePath, kNoteStoreDomain),
                         [&](sqlite3 *db) { ReadNoteStore(db, result.get()); });
    }
    return result.release();
}

// ---- History ---------------------------------------------------------------

namespace {

struct DictIterator {
    plist_dict_iter it = nullptr;
    ~DictIterator() { std::free(it); }
};

struct MallocText {
    char *text = nullptr;
    ~MallocText() { std::free(text); }
};

}  // namespace

namespace {

// A visit time: Safari writes a decimal text, other writers a number or date.
int64_t VisitSeconds(plist_t value)
{
    switch (plist_get_node_type(value)) {
    case PLIST_STRING: return ColumnLong(StringText(value));
    case PLIST_REAL: {
        double seconds = 0;
        plist_get_real_val(value, &seconds);
        return seconds > 0 && seconds < 1e15 ? static_cast<int64_t>(seconds) : 0;
    }
    case PLIST_UINT: {
        uint64_t seconds = 0;
        plist_get_uint_val(value, &seconds);
        return seconds < 1e15 ? static_cast<int64_t>(seconds) : 0;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;
        plist_get_date_val(value, &seconds, &micros);
        return seconds;
    }
    default: return 0;
    }
}

}  // namespace

void History::ReadHistoryPlist(plist_t tree, plist_t result)
{
    if (!tree || plist_get_node_type(tree) != PLIST_DICT)
        return;
    plist_t dates = plist_dict_get_item(tree, "WebHistoryDates");
    if (!dates || plist_get_node_type(dates) != PLIST_ARRAY)
        return;
    // Walked with an iterator: reaching an element by its index costs the
    // whole way from the first one, which made long histories quadratic.
    plist_array_iter elements = nullptr;
    plist_array_new_iter(dates, &elements);
    if (!elements)
        return;
    std::unique_ptr<void, decltype(&std::free)> ownElements(elements, &std::free);
    for (;;) {
        plist_t element = nullptr;
        plist_array_next_item(dates, elements, &element);
        if (!element)
            break;
        if (plist_get_node_type(element) != PLIST_DICT)
            continue;
        DictIterator iter;
        plist_dict_new_iter(element, &iter.it);
        if (!iter.it)
            continue;
        plist_t item = nullptr;
        for (bool first = true;; first = false) {
            MallocText key;
            plist_t value = nullptr;
            plist_dict_next_item(element, iter.it, &key.text, &value);
            if (!key.text)
                break;
            if (first) {
                // The address comes first, whatever its key (Safari writes "").
                if (!value)
                    break;
                item = plist_new_dict();
                plist_array_append_item(result, item);
                plist_dict_set_item(item, ZV_KEY_SAFARI_URL, CopyValidNode(value));
                SetText(item, ZV_KEY_SAFARI_TYPE, "history");
                continue;
            }
            if (!value)
                continue;
            if (std::strcmp(key.text, "title") == 0) {
                plist_dict_set_item(item, ZV_KEY_SAFARI_TITLE, CopyValidNode(value));
            } else if (std::strcmp(key.text, "lastVisitedDate") == 0) {
                SetText(item, ZV_KEY_SAFARI_LAST_VISITED, AppleDate(VisitSeconds(value)).text);
            } else if (std::strcmp(key.text, "visitCount") == 0) {
                plist_dict_set_item(item, ZV_KEY_SAFARI_VISIT_COUNT, CopyValidNode(value));
            }
        }
    }
}

bool History::ReadBookmarks(sqlite3 *db, const std::string &now, plist_t result)
{
    return RunRows(db, "select title,url from bookmarks", [&now, result](int n, char **v) {
        const char *url = Column(n, v, 1);
        if (!url || !*url || std::strcmp(url, "NULL") == 0)
            return;
        plist_t dict = plist_new_dict();
        plist_array_append_item(result, dict);
        SetText(dict, ZV_KEY_SAFARI_URL, url);
        SetText(dict, ZV_KEY_SAFARI_TYPE, "bookmark");
        SetText(dict, ZV_KEY_SAFARI_TITLE, Column(n, v, 0));
        SetText(dict, ZV_KEY_SAFARI_LAST_VISITED, now);
        SetUInt(dict, ZV_KEY_SAFARI_VISIT_COUNT, 1);
    });
}

void History::ReadHistoryDb(sqlite3 *db, plist_t result)
{
    for (const SafariHistoryRow &row : ReadSafariHistoryDb(db)) {
        plist_t item = plist_new_dict();
        plist_array_append_item(result, item);
        SetText(item, ZV_KEY_SAFARI_URL, row.url);
        SetText(item, ZV_KEY_SAFARI_TYPE, "history");
        if (row.hasTitle)
            SetText(item, ZV_KEY_SAFARI_TITLE, row.title);
        if (row.hasLastVisit)
            SetText(item, ZV_KEY_SAFARI_LAST_VISITED, AppleDate(row.lastVisitSeconds).text);
        SetUInt(item, ZV_KEY_SAFARI_VISIT_COUNT, static_cast<uint64_t>(std::max<int64_t>(0, row.visitCount)));
    }
}

RecordList History::Extract(const Mbdb *manifest, int32_t)
{
    PlistTree result(plist_new_array());
    for (const std::string &name : DatabaseNames(manifest, SafariHistoryPlist)) {
        PlistTree tree(ReadStoredPlist(*manifest, name));
        ReadHistoryPlist(tree.get(), result.get());
    }
    // Current devices keep the history in a database instead.
    if (manifest) {
        ReadEachDatabase(*manifest, StoredFilesForPath(*manifest, kSafariHistoryDbPath),
                         [&](sqlite3 *db) { ReadHistoryDb(db, result.get()); });
    }
    const std::string now = NowText();  // bookmarks carry no visit time of their own
    ReadEachDatabase(manifest, SafariBookmarksDb, [&](sqlite3 *db) { ReadBookmarks(db, now, result.get()); });
    return result.release();
}

// ---- Recording -------------------------------------------------------------

bool Recording::ReadRecordings(sqlite3 *db, std::vector<VoiceMemos> &memos)
{
    // The label a memo was given, where the table keeps one.
    const char *sql = HasColumn(db, "ZRECORDING", "ZCUSTOMLABEL")
        ? "select ZDATE,ZDURATION,ZPATH,ZCUSTOMLABEL from ZRECORDING"
        : "select ZDATE,ZDURATION,ZPATH,null from ZRECORDING";
    return RunRows(db, sql, [&memos](int n, char **v) {
        const char *devicePath = Column(n, v, 2);
        if (!devicePath || !*devicePath)
            return;
        const char *slash = std::strrchr(devicePath, '/');
        if (!slash || !slash[1])
            return;
        VoiceMemos memo;
        memo.date = AppleTimeText(ColumnInt(Column(n, v, 0)));
        const char *duration = Column(n, v, 1);
        memo.duration = DurationText(RoundedSeconds(duration ? std::strtod(duration, nullptr) : 0));
        memo.name = slash + 1;
        memo.title = Text(Column(n, v, 3));
        memos.push_back(std::move(memo));
    });
}

namespace {

// Finds which of a set of names occur inside a text, in one pass over the
// text (a keyword automaton with failure links), so locating memos costs the
// length of the manifest's paths rather than memos times records.
class NameMatcher {
public:
    explicit NameMatcher(const std::vector<std::string> &names)
    {
        nodes_.emplace_back();
        for (size_t id = 0; id < names.size(); ++id) {
            int32_t node = 0;
            for (unsigned char c : names[id]) {
                int32_t next = Child(node, c);
                if (next < 0) {
                    next = static_cast<int32_t>(nodes_.size());
                    nodes_[node].children.emplace_back(c, next);
                    nodes_.emplace_back();
                }
                node = next;
            }
            nodes_[node].ends.push_back(static_cast<uint32_t>(id));
        }
        // Most characters of a path lead back to the start: that step is a
        // table look-up rather than a search of the start's edges.
        root_.fill(0);
        for (const auto &edge : nodes_[0].children)
            root_[edge.first] = edge.second;
        // Breadth-first: link each node to the longest proper ending of its
        // text that is also a path in the automaton.
        std::deque<int32_t> queue;
        for (const auto &edge : nodes_[0].children)
            queue.push_back(edge.second);
        while (!queue.empty()) {
            const int32_t node = queue.front();
            queue.pop_front();
            const int32_t fail = nodes_[node].fail;
            nodes_[node].output = nodes_[fail].ends.empty() ? nodes_[fail].output : fail;
            for (const auto &edge : nodes_[node].children) {
                nodes_[edge.second].fail = node == 0 ? 0 : Step(fail, edge.first);
                queue.push_back(edge.second);
            }
        }
    }

    // Calls `found` for the id of every name that occurs in the text (an id
    // may be reported more than once).
    template <typename F>
    void Scan(std::string_view text, F found) const
    {
        int32_t node = 0;
        for (unsigned char c : text) {
            node = Step(node, c);
            for (int32_t out = node; out > 0; out = nodes_[out].output)
                for (uint32_t id : nodes_[out].ends)
                    found(id);
        }
    }

private:
    struct Node {
        std::vector<std::pair<unsigned char, int32_t>> children;
        int32_t fail = 0;
        int32_t output = 0;  // next node on the ending chain that ends a name
        std::vector<uint32_t> ends;
    };

    int32_t Child(int32_t node, unsigned char c) const
    {
        for (const auto &edge : nodes_[node].children)
            if (edge.first == c)
                return edge.second;
        return -1;
    }

    int32_t Step(int32_t node, unsigned char c) const
    {
        for (;;) {
            if (node == 0)
                return root_[c];
            const int32_t next = Child(node, c);
            if (next >= 0)
                return next;
            node = nodes_[node].fail;
        }
    }

    std::vector<Node> nodes_;
    std::array<int32_t, 256> root_{};
};

}  // namespace

void Recording::LocateAudioFiles()
{
    if (!manifest_ || items_.empty())
        return;
    // One pattern per distinct name; every memo of that name takes the same
    // first record whose path holds it.
    std::vector<std::string> names;
    std::vector<std::vector<size_t>> memosOfName;
    {
        std::map<std::string, size_t> idOf;
        for (size_t i = 0; i < items_.size(); ++i) {
            auto inserted = idOf.emplace(items_[i].name, names.size());
            if (inserted.second) {
                names.push_back(items_[i].name);
                memosOfName.emplace_back();
            }
            memosOfName[inserted.first->second].push_back(i);
        }
    }
    const NameMatcher matcher(names);
    std::vector<char> settled(names.size(), 0);
    size_t located = 0;
    // The paths are scanned where the manifest keeps them; only records that
    // hold a name are built.
    manifest_->ForEachPath([&](size_t index, std::string_view, std::string_view recordPath) {
        if (located == items_.size())
            return;
        matcher.Scan(recordPath, [&](uint32_t id) {
            if (settled[id])
                return;
            const Mbdb::MBFileRecord *record = manifest_->RecordAt(index);
            if (!record)
                return;
            settled[id] = 1;
            const std::string path = StoredFilePath(*manifest_, record->storedName);
            const uint64_t size = StoredFileSize(*manifest_, *record);
            for (size_t i : memosOfName[id]) {
                items_[i].path = path;
                items_[i].size = size;
                items_[i].modified = record->modifiedSeconds;
                if (size != 0)
                    ++located;
            }
        });
    });
}

RecordList Recording::Build() const
{
    return BuildRecordList(items_, [](const VoiceMemos &memo, size_t) {
        PlistTree owner(plist_new_dict());
        plist_t dict = owner.get();
        SetText(dict, ZV_KEY_MEMO_DATE, memo.date);
        SetText(dict, ZV_KEY_MEMO_DURATION, memo.duration);
        SetText(dict, ZV_KEY_MEMO_NAME, memo.name);
        SetPath(dict, memo.path);
        SetUInt(dict, ZV_KEY_FILE_SIZE, memo.size);
        SetText(dict, ZV_KEY_MEMO_TITLE, memo.title);
        if (memo.modified > 0)
            SetUInt(dict, ZV_KEY_FILE_MODIFIED, static_cast<uint64_t>(memo.modified));
        return owner;
    });
}

void Recording::ReadCloudRecordings(sqlite3 *db, std::vector<VoiceMemos> &memos)
{
    for (const RecordingRow &row : zvib::ReadCloudRecordings(db)) {
        VoiceMemos memo;
        memo.date = AppleTimeText(row.appleSeconds);
        memo.duration = DurationText(RoundedSeconds(row.duration));
        // Current devices store the bare file name; that is the memo's name.
        memo.name = row.fileName;
        memo.title = row.label;
        memos.push_back(std::move(memo));
    }
}

RecordList Recording::Extract(const Mbdb *manifest, int32_t)
{
    if (!items_.empty())
        return Build();
    manifest_ = manifest;
    ReadEachDatabase(manifest, RecordingsDb, [&](sqlite3 *db) { ReadRecordings(db, items_); });
    if (manifest) {
        // Found by its file name: the database moved into the app's group
        // container on later systems.
        ReadEachDatabase(*manifest, StoredFilesForFileName(*manifest, kCloudRecordingsName),
                         [&](sqlite3 *db) { ReadCloudRecordings(db, items_); });
    }
    LocateAudioFiles();
    return Build();
}

}  // namespace zvib
