// Walks the backup root and builds the list of BackupEntry records.
#include "Discovery.h"

#include "BackupRoot.h"
#include "Locator.h"
#include "Mbdb.h"
#include "PlistGuard.h"
#include "ReadProblem.h"
#include "ZVTool.h"
#include "kinds/KindSet.h"
#include "kinds/KindText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace zvib {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr int64_t kPlistDateEpoch = 978307200;

struct DirClose {
    void operator()(DIR *d) const
    {
        if (d)
            closedir(d);
    }
};

char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The value of a string entry of a dictionary, as a malloc'd copy, or NULL.
char *DictString(plist_t dict, const char *key)
{
    return CopyText(StringText(plist_dict_get_item(dict, key)));
}

PlistTree ReadDictionary(const std::string &path)
{
    PlistTree tree(ReadPlistFile(path, kBackupInfoLimits));
    if (tree && plist_get_node_type(tree.get()) != PLIST_DICT)
        tree.reset();
    return tree;
}

void ReadDeviceFacts(BackupEntry &entry, const std::string &folder)
{
    if (PlistTree info = ReadDictionary(folder + "Info.plist")) {
        entry.deviceName = DictString(info.get(), "Device Name");
        entry.serialNumber = DictString(info.get(), "Serial Number");
        if (const char *version = StringText(plist_dict_get_item(info.get(), "Product Version")))
            EntryProductVersion(entry) = version;
        plist_t date = plist_dict_get_item(info.get(), "Last Backup Date");
        if (date && plist_get_node_type(date) == PLIST_DATE) {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(date, &sec, &usec);
            entry.lastBackupDate = LocalTimeText(int64_t(sec) + kPlistDateEpoch);
        }
    }
    if (PlistTree manifest = ReadDictionary(folder + "Manifest.plist")) {
        plist_t encrypted = plist_dict_get_item(manifest.get(), "IsEncrypted");
        if (encrypted && plist_get_node_type(encrypted) == PLIST_BOOLEAN) {
            uint8_t value = 0;
            plist_get_bool_val(encrypted, &value);
            entry.isEncrypted = value ? 1 : 0;
        }
    }
}

bool IsDirectory(const std::string &path)
{
    // stat follows symbolic links: a link to a backup folder counts as one.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FreeEntry(BackupEntry *entry)
{
    std::free(entry->lastBackupDate);
    delete entry->manifest;
    entry->manifest = nullptr;
    DeleteKinds(*entry);
    std::free(entry->folder);
    std::free(entry->deviceName);
    std::free(entry->serialNumber);
    DeleteEntryMemory(entry);
}

// One entry for a qualifying folder, or NULL when the folder does not
// qualify or memory ran out.
BackupEntry *MakeEntry(const std::string &folder)
{
    const bool hasMbdb = ZVIsFileExists((folder + "Manifest.mbdb").c_str());
    const bool hasDb = !hasMbdb && ZVIsFileExists((folder + "Manifest.db").c_str());
    if (!hasMbdb && !hasDb)
        return nullptr;
    if (!ZVIsFileExists((folder + "Manifest.plist").c_str()) || !ZVIsFileExists((folder + "Info.plist").c_str()))
        return nullptr;

    BackupEntry *entry = NewEntry(CategoryCount());
    if (!entry)
        return nullptr;
    try {
        // A refused Info.plist or manifest still lists the backup, with a
        // note that its own files could not be read.
        ReadProblemScope problems;
        entry->folder = CopyText(folder.c_str());
        if (!entry->folder) {
            FreeEntry(entry);
            return nullptr;
        }
        ReadDeviceFacts(*entry, folder);
        auto *manifest = new Mbdb();
        entry->manifest = manifest;
        CreateKinds(*entry);
        // A manifest that fails to load still leaves a listed backup; its
        // kinds simply find no databases.
        if (hasMbdb)
            manifest->Load(folder);
        else
            manifest->LoadManifestDb(folder);
        SetEntryProblem(*entry, KindReadProblems, problems.problem());
    } catch (...) {
        FreeEntry(entry);
        return nullptr;
    }
    return entry;
}

}  // namespace

char *LocalTimeText(int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return nullptr;
    char formatted[64];
    const int n = std::snprintf(formatted, sizeof formatted, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", local.tm_year + 1900,
                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (n < 0 || n >= 24)
        return nullptr;
    char *text = static_cast<char *>(std::calloc(24, 1));
    if (text)
        std::memcpy(text, formatted, static_cast<size_t>(n));
    return text;
}

BackupEntry *ListBackupsUnder(const std::string &root)
{
    if (root.empty())
        return nullptr;
    std::vector<std::string> names;
    try {
        std::unique_ptr<DIR, DirClose> dir(opendir(root.c_str()));
        if (!dir)
            return nullptr;
        while (const dirent *item = readdir(dir.get())) {
            if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
                continue;
            names.emplace_back(item->d_name);
        }
    } catch (...) {
        return nullptr;
    }
    // Byte-wise order, so the list is the same on every run and file system.
    std::sort(names.begin(), names.end());

    BackupEntry *first = nullptr;
    BackupEntry **tail = &first;
    for (const std::string &name : names) {
        std::string folder;
        try {
            folder = root + name + "/";
        } catch (...) {
            continue;
        }
        if (!IsDirectory(folder))
            continue;
        if (BackupEntry *entry = MakeEntry(folder)) {
            *tail = entry;
            tail = &entry->next;
        }
    }
    return first;
}

BackupEntry *ListBackups()
{
    // localtime_r reads the zone only once unless asked: dates follow the
    // process's current zone.
    tzset();
    try {
        return ListBackupsUnder(BackupRoot());
    } catch (...) {
        return nullptr;
    }
}

BackupEntry *ListBackupsIn(const char *folder)
{
    if (!folder || !*folder)
        return nullptr;
    tzset();
    try {
        // One separator at the end, as the entries' folders and the root have.
        std::string path(folder);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path.back() != '/')
            path.push_back('/');
        if (!IsDirectory(path))
            return nullptr;
        // People pick the device folder itself as often as the folder above it.
        if (BackupEntry *self = MakeEntry(path))
            return self;
        return ListBackupsUnder(path);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// A text into a caller's buffer with its closing zero when it fits; the
// length without the zero either way, so that the caller can retry larger.
int32_t CopyOut(const std::string &text, char *buffer, int32_t size)
{
    if (text.size() >= 0x7fffffff)
        return 0;
    const int32_t length = static_cast<int32_t>(text.size());
    if (buffer && size > length) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[length] = '\0';
    }
    return length;
}

}  // namespace

int32_t BackupRootFolder(char *buffer, int32_t size)
{
    std::string root;
    try {
        root = BackupRoot();
    } catch (...) {
        return 0;
    }
    return CopyOut(root, buffer, size);
}

int32_t ProductVersion(BackupEntry *entry, char *buffer, int32_t size)
{
    return entry ? CopyOut(EntryProductVersion(*entry), buffer, size) : 0;
}

void FreeBackupList(BackupEntry *first)
{
    while (first) {
        BackupEntry *next = first->next;
        FreeEntry(first);
        first = next;
    }
}

RecordList ExtractKind(BackupEntry *entry, int32_t kind)
{
    if (!entry)
        return nullptr;
    if (kind == KindReadProblems)
        return EntryProblemList(*entry);
    if (kind < 0 || size_t(kind) >= CategoryCount())
        return nullptr;
    ReadProblemScope problems;
    RecordList items = nullptr;
    try {
        items = ExtractKindItems(*entry, kind);
    } catch (...) {
    }
    SetEntryProblem(*entry, kind, problems.problem());
    return items;
}

int32_t ExtractKindInPieces(BackupEntry *entry, int32_t kind, void (*take)(void *context, RecordList piece), void *context)
{
    if (!entry || !take)
        return 0;
    if (kind != KindMessages) {
        RecordList items = ExtractKind(entry, kind);
        if (!items)
            return 0;
        take(context, items);
        return 1;
    }
    // A few thousand messages: a few megabytes of tree at a time, and few
    // enough hand-overs that they cost nothing.
    const size_t kPieceSize = 4096;
    ReadProblemScope problems;
    const int32_t read = ExtractMessagesInPieces(*entry, kPieceSize, take, context);
    SetEntryProblem(*entry, kind, problems.problem());
    return read;
}

}  // namespace zvib
