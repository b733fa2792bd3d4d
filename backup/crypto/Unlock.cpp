// UnlockBackup: from the backup password to a readable entry.
#include "../Discovery.h"

#include "BackupKeys.h"
#include "FileDecryptor.h"
#include "Keybag.h"
#include "../Locator.h"
#include "../Mbdb.h"
#include "../ReadProblem.h"
#include "../../utility/ZVTool.h"
#include "../kinds/KindSet.h"
#include "../kinds/StoredDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace zvib {

namespace {

constexpr int32_t kUnlocked = 1;
constexpr int32_t kWrongPassword = 0;
constexpr int32_t kCannotUnlock = -1;
constexpr int32_t kCancelled = -2;

// Manifest.db is a database of a few hundred bytes per file; anything far
// beyond what a device could hold is refused before it is read whole.
constexpr uint64_t kMaxManifestBytes = 4ull * 1024 * 1024 * 1024;
// The first block of every SQLite database, its closing zero included.
constexpr size_t kHeaderBytes = 16;
constexpr char kSqliteHeader[kHeaderBytes + 1] = "SQLite format 3";

std::string DataValue(plist_t dict, const char *key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return std::string();
    char *bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    std::string value(bytes ? bytes : "", bytes ? size_t(length) : 0);
    std::free(bytes);
    return value;
}

struct SqliteFree {
    void operator()(unsigned char *p) const { sqlite3_free(p); }
};

// Decrypts Manifest.db with the manifest key into an in-memory database and
// reads it; the plaintext never touches the disk. Its size and first block
// are checked before the rest is read, and it is decrypted where it was
// read, so that the file is held once.
bool LoadEncryptedManifestDb(Mbdb &manifest, const std::string &folder, const FileKeys &keys,
                             const std::string &manifestKey)
{
    if (manifestKey.size() != 44)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(manifestKey.data());
    const uint32_t protectionClass = uint32_t(k[0]) | (uint32_t(k[1]) << 8) | (uint32_t(k[2]) << 16) |
        (uint32_t(k[3]) << 24);
    SecureBytes key = UnwrapFileKey(keys, manifestKey, protectionClass);
    if (!key.ok())
        return false;
    uint64_t size = 0;
    ZVFile in(ZVOpenPlainFile((folder + "Manifest.db").c_str(), folder.c_str(), &size));
    if (!in || size == 0 || size % kHeaderBytes != 0 || size > kMaxManifestBytes)
        return false;
    unsigned char first[kHeaderBytes] = {};
    uint64_t length = 0;
    const bool header = std::fread(first, 1, kHeaderBytes, in.get()) == kHeaderBytes &&
        DecryptInPlace(first, kHeaderBytes, key, 0, length) && std::memcmp(first, kSqliteHeader, kHeaderBytes) == 0;
    WipeBytes(first, sizeof first);
    if (!header || std::fseek(in.get(), 0, SEEK_SET) != 0)
        return false;

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        return false;
    std::unique_ptr<unsigned char, SqliteFree> image(static_cast<unsigned char *>(sqlite3_malloc64(size)));
    if (!image || std::fread(image.get(), 1, size_t(size), in.get()) != size ||
        !DecryptInPlace(image.get(), size_t(size), key, 0, length))
        return false;
    // SQLite owns the image from here on, also when the call fails.
    if (sqlite3_deserialize(db.get(), "main", image.release(), sqlite3_int64(length), sqlite3_int64(size),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return false;
    return manifest.LoadManifestDb(folder, db.release());
}

int32_t Unlock(BackupEntry &entry, const char *password)
{
    // A cancel is for the attempt that runs when it is asked.
    std::atomic<bool> &cancel = UnlockCancelFlag(entry);
    cancel = false;
    if (!entry.isEncrypted)
        return kUnlocked;
    if (entry.manifest && entry.manifest->fileKeys())
        return kUnlocked;
    if (!entry.folder)
        return kCannotUnlock;
    const std::string folder = entry.folder;

    PlistTree plist(ReadPlistFile(folder + "Manifest.plist", kBackupInfoLimits));
    if (!plist || plist_get_node_type(plist.get()) != PLIST_DICT)
        return kCannotUnlock;
    const std::optional<Keybag> bag = ParseKeybag(DataValue(plist.get(), "BackupKeyBag"));
    if (!bag)
        return kCannotUnlock;

    auto keys = std::make_shared<FileKeys>();
    switch (UnlockClassKeys(*bag, password, *keys, &cancel)) {
    case UnlockOutcome::Unlocked: break;
    case UnlockOutcome::WrongPassword: return kWrongPassword;
    case UnlockOutcome::Damaged: return kCannotUnlock;
    case UnlockOutcome::Cancelled: return kCancelled;
    }

    auto manifest = std::make_unique<Mbdb>();
    if (ZVIsFileExists((folder + "Manifest.mbdb").c_str())) {
        // The older manifest is not encrypted; only the files it lists are.
        manifest->Load(folder);
    } else if (!LoadEncryptedManifestDb(*manifest, folder, *keys, DataValue(plist.get(), "ManifestKey"))) {
        return kCannotUnlock;
    }
    manifest->SetFileKeys(std::move(keys));

    // Whatever the kinds cached while the entry was locked is dropped.
    DeleteKinds(entry);
    delete entry.manifest;
    entry.manifest = manifest.release();
    CreateKinds(entry);
    return kUnlocked;
}

}  // namespace

void CancelUnlock(BackupEntry *entry)
{
    if (entry)
        UnlockCancelFlag(*entry) = true;
}

int32_t UnlockBackup(BackupEntry *entry, const char *password)
{
    if (!entry)
        return kCannotUnlock;
    try {
        return Unlock(*entry, password);
    } catch (...) {
        return kCannotUnlock;
    }
}

}  // namespace zvib
