// Shared pieces of the kind tests: a sample backup under a private root,
// scanned through the library's C interface, and plist accessors.
#ifndef TESTS_KINDS_SUPPORT_H
#define TESTS_KINDS_SUPPORT_H

#include "BackupBuilder.h"
#include "DeviceDatabases.h"
#include "PlistTree.h"
#include "TestFiles.h"
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kindtest {

using testsupport::ScopedEnv;
using TempRoot = testsupport::TempFolder;

using Tree = zvib::PlistTree;

// Text of a string node under `key`; nullopt when missing or not a string.
inline std::optional<std::string> Str(plist_t dict, const char *key)
{
    plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char *s = nullptr;
    plist_get_string_val(node, &s);
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

inline std::optional<uint64_t> UInt(plist_t dict, const char *key)
{
    plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
    if (!node || plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    uint64_t v = 0;
    plist_get_uint_val(node, &v);
    return v;
}

// True when `key` holds a boolean true.
inline bool Flag(plist_t dict, const char *key)
{
    plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN)
        plist_get_bool_val(node, &value);
    return value != 0;
}

inline uint32_t Count(plist_t array)
{
    return array ? plist_array_get_size(array) : 0;
}
inline plist_t At(plist_t array, uint32_t i)
{
    return plist_array_get_item(array, i);
}

// The keys of a dictionary in their stored order.
inline std::vector<std::string> Keys(plist_t dict)
{
    std::vector<std::string> keys;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, &key, &value);
        if (!key)
            break;
        keys.emplace_back(key);
        std::free(key);
    }
    std::free(it);
    return keys;
}

// A person's typed values, one text each: "property|label|value" and, for
// a value kept in parts, "|key=part" for each part in stored order.
inline std::vector<std::string> ContactValues(plist_t person)
{
    std::vector<std::string> out;
    plist_t values = person ? plist_dict_get_item(person, ZV_KEY_CONTACT_VALUES) : nullptr;
    for (uint32_t i = 0; i < Count(values); ++i) {
        plist_t value = At(values, i);
        std::string text = std::to_string(UInt(value, ZV_KEY_CONTACT_VALUE_PROPERTY).value_or(9999)) + "|" +
            Str(value, ZV_KEY_CONTACT_VALUE_LABEL).value_or("?") + "|" +
            Str(value, ZV_KEY_CONTACT_VALUE_TEXT).value_or("?");
        plist_t parts = plist_dict_get_item(value, ZV_KEY_CONTACT_VALUE_PARTS);
        if (parts)
            for (const std::string &key : Keys(parts))
                text += "|" + key + "=" + Str(parts, key.c_str()).value_or("?");
        out.push_back(text);
    }
    return out;
}

// Every file under a folder with its size, modification time and bytes, to
// show that a scan left a backup exactly as it was.
struct FileState {
    uint64_t size;
    int64_t mtimeNs;
    std::string bytes;
    bool operator==(const FileState &o) const { return size == o.size && mtimeNs == o.mtimeNs && bytes == o.bytes; }
};

inline std::map<std::string, FileState> Snapshot(const std::string &folder)
{
    std::map<std::string, FileState> files;
    for (const auto &e : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat st;
        if (stat(e.path().c_str(), &st) != 0)
            continue;
        FileState state{static_cast<uint64_t>(st.st_size),
                        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, std::string()};
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        files[e.path().string()] = state;
    }
    return files;
}

// One sample backup under a private root, listed through the C interface.
class SampleScan {
public:
    explicit SampleScan(const std::string &deviceFolder = "0123456789abcdef0123456789abcdef01234567")
        : builder(root.path() + deviceFolder)
    {
    }

    ~SampleScan()
    {
        if (list_)
            service_->FreeBackupList(list_);
        if (service_)
            FreeiDeviceBackupService(service_);
    }
    SampleScan(const SampleScan &) = delete;
    SampleScan &operator=(const SampleScan &) = delete;

    // Writes the backup and lists it; the entry stays valid for the test.
    BackupEntry *Entry()
    {
        if (!list_) {
            EXPECT_TRUE(builder.Write());
            ScopedEnv env("RESTAVIO_BACKUP_ROOT", root.path().c_str());
            service_ = CreateDataRecoveryService();
            list_ = service_->ListBackups();
        }
        return list_;
    }

    Tree Extract(int32_t kind)
    {
        BackupEntry *entry = Entry();
        EXPECT_NE(entry, nullptr);
        return Tree(entry ? service_->ExtractKind(entry, kind) : nullptr);
    }

    // ExtractKindInPieces: the pieces in the order they came; `read` gets
    // what the call returned.
    std::vector<Tree> ExtractInPieces(int32_t kind, int32_t *read = nullptr)
    {
        std::vector<Tree> pieces;
        BackupEntry *entry = Entry();
        EXPECT_NE(entry, nullptr);
        EXPECT_NE(service_->ExtractKindInPieces, nullptr);
        const int32_t result = entry
            ? service_->ExtractKindInPieces(
                  entry, kind,
                  [](void *context, RecordList piece) { static_cast<std::vector<Tree> *>(context)->emplace_back(piece); },
                  &pieces)
            : 0;
        if (read)
            *read = result;
        return pieces;
    }

    // Adds a database of the given device path built by `fill`.
    void Database(const sample::DevicePath &where, const std::function<void(sqlite3 *)> &fill)
    {
        ASSERT_TRUE(builder.AddDatabase(where.domain, where.path, fill));
    }

    std::string StoredPath(const std::string &domain, const std::string &path) const
    {
        return builder.folder() + sample::StoredNameOf(domain, path);
    }

    TempRoot root;
    sample::BackupBuilder builder;

    // Frees the list early (with it the log copies its categories shared).
    void FreeList()
    {
        if (list_)
            service_->FreeBackupList(list_);
        list_ = nullptr;
    }

private:
    DataRecoveryService *service_ = nullptr;
    BackupEntry *list_ = nullptr;
};

// Runs every test of a binary in a zone east of UTC, as the local-time rules
// must hold outside UTC.
class ShanghaiTime : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

}  // namespace kindtest

#endif
