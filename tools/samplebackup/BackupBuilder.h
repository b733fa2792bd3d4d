// Writes real backup folders for tests, benchmarks and the demo: the binary
// manifest, the property lists, stored files under their hashed names, and
// SQLite databases with the tables devices write.
#ifndef SAMPLE_BACKUP_BUILDER_H
#define SAMPLE_BACKUP_BUILDER_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BackupEncryption.h"

struct sqlite3;

namespace sample {

// The device facts of Info.plist and Manifest.plist. An unset optional leaves
// the key out of the file.
struct DeviceFacts {
    std::optional<std::string> deviceName = std::string("Sample iPhone");
    std::optional<std::string> serialNumber = std::string("C39SAMPLE0001");
    std::optional<std::string> productVersion = std::string("8.1.3");
    std::optional<int64_t> lastBackupUnix = int64_t(1425200587);  // seconds since 1970 (UTC)
    std::optional<bool> isEncrypted = false;
    bool binaryPlists = true;  // false writes the XML encoding
};

// One manifest record. Only domain and path matter to most tests.
struct FileEntry {
    std::string domain;
    std::string path;
    std::string contents;         // the stored file's bytes
    bool writeStoredFile = true;  // false: listed in the manifest, no file on disk
    uint16_t mode = 0100644;
    uint32_t modifiedUnix = 1425200000;
    std::vector<std::pair<std::string, std::string>> properties;
    // The remaining manifest fields; the defaults are what a device writes.
    std::string linkTarget;
    std::optional<std::string> dataHash;  // raw bytes; unset: SHA-1 of contents for files
    std::string encryptionKey;            // raw bytes
    uint64_t inode = 0;                   // 0: numbered by position
    uint32_t userId = 501;
    uint32_t groupId = 501;
    uint8_t protectionClass = 4;
    std::optional<uint64_t> fileLength;  // unset: size of contents
    // In an encrypted backup: leave the record without its wrapped key, or
    // encrypt without PKCS7 padding (contents must then be whole blocks).
    bool leaveOutKey = false;
    bool unpadded = false;
};

class BackupBuilder {
public:
    // `folder` is the backup folder to create (root + device folder name);
    // folder() gives it back ending in "/".
    explicit BackupBuilder(std::string folder);

    DeviceFacts facts;

    // Which manifest Write() produces: the binary "Manifest.mbdb" with a flat
    // folder of stored files, or "Manifest.db" with two-character sub-folders.
    enum class ManifestFormat { Mbdb, Db };
    ManifestFormat format = ManifestFormat::Mbdb;

    // Set: Write() produces an encrypted backup with this password (keybag,
    // wrapped keys, encrypted stored files and, in the Db format, an
    // encrypted Manifest.db); the facts then say IsEncrypted.
    std::optional<EncryptionSettings> encryption;

    // A stored file with the given bytes.
    void AddFile(const std::string &domain, const std::string &path, const std::string &contents);
    void AddEntry(FileEntry entry);
    void ClearEntries() { entries_.clear(); }

    // A SQLite database built by `fill` (run on a fresh in-memory or temp
    // database), stored under domain/path. Returns false when SQL failed.
    bool AddDatabase(const std::string &domain, const std::string &path, const std::function<void(sqlite3 *)> &fill);

    // Writes Manifest.mbdb, Info.plist, Manifest.plist and every stored file.
    // Returns false when anything could not be written.
    bool Write() const;

    const std::string &folder() const { return folder_; }
    const std::vector<FileEntry> &entries() const { return entries_; }
    // The last entry with this domain and path, for tests that change one
    // file of generated content; nullptr when there is none.
    FileEntry *Find(const std::string &domain, const std::string &path);

private:
    std::string folder_;
    std::vector<FileEntry> entries_;
};

// The bytes of a "Manifest.mbdb" listing the entries, in order.
std::string EncodeMbdb(const std::vector<FileEntry> &entries);

// The name a device file is stored under: lower-case hex SHA-1 of
// domain + "-" + path. Computed here independently of the library.
std::string StoredNameOf(const std::string &domain, const std::string &path);

// The bytes of a property list of the device facts, as Write() stores them.
std::string EncodeInfoPlist(const DeviceFacts &facts);
// An encrypted backup's Manifest.plist also carries its keybag and, for the
// Db format, the wrapped key of Manifest.db.
std::string EncodeManifestPlist(const DeviceFacts &facts, const std::string &keybag = std::string(),
                                const std::string &manifestKey = std::string());

// A binary property list of one dictionary of ASCII texts (fewer than 15
// entries, each text shorter than 256 bytes), written byte by byte: libplist
// cannot write a text with a zero byte inside, but a device file may hold one.
std::string EncodeTextDictionary(const std::vector<std::pair<std::string, std::string>> &entries);

// Writes bytes to a file, creating missing parent folders. False on failure.
bool WriteFileBytes(const std::string &path, const std::string &bytes);

// Writes folder + "Manifest.db" for the builder's entries (used by Write()
// when the format is Db). Returns false when it could not be written.
bool WriteManifestDb(const BackupBuilder &builder);

// Writes a plain Manifest.db listing `entries` at `path`.
bool WriteManifestDbFile(const std::string &path, const std::vector<FileEntry> &entries);

// Runs one or more SQL statements; aborts the test program loudly on failure,
// since a broken fixture would make every later assertion meaningless.
void Exec(sqlite3 *db, const std::string &sql);

}  // namespace sample

#endif
