// The manifest of one backup: which stored file holds which device file.
#ifndef ZV_MBDB_H
#define ZV_MBDB_H

#include "LargeTable.h"
#include "ManifestRecord.h"
#include "ZvBase.h"

#include <array>
#include <cstdint>
#include <deque>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace zvib {

class ManifestDbRows;
class FileKeys;

// The device databases the kinds read, and the index of their stored-name lists.
enum BackupDatabase {
    CalendarDb = 0,
    CallHistoryDb = 1,
    AddressBookDb = 2,
    NotesDb = 3,
    PhotosDb = 4,
    RecordingsDb = 5,
    SafariHistoryPlist = 6,
    SafariBookmarksDb = 7,
    SmsDb = 8,
    BackupDatabaseCount = 9
};

// The relative path that files a record into each database list.
const char *BackupDatabasePath(BackupDatabase db);

class Mbdb : public ZvBase {
public:
    // One record: which stored file holds which device file.
    using MBFileRecord = ManifestRecord;

    // How stored files are laid out below the backup folder.
    enum class StoreLayout {
        Flat,   // folder + stored name
        Nested  // folder + first two characters + "/" + stored name
    };

    Mbdb();  // makes the SHA-1 function ready (once per process; it stays ready)
    ~Mbdb() override;

    Mbdb(const Mbdb &) = delete;
    Mbdb &operator=(const Mbdb &) = delete;

    // Reads folder + "Manifest.mbdb". True when the header was accepted.
    // A reader loads once (Load, Parse or LoadManifestDb), right after it is made.
    bool Load(const std::string &folder);

    // Reads the records of a "Manifest.mbdb" held in memory, as Load does
    // after reading the file. True when the header was accepted.
    bool Parse(const unsigned char *data, size_t size);

    // Reads folder + "Manifest.db" (the manifest of newer devices) into the
    // same records, map and lists; stored files then lie in two-character
    // sub-folders. True when the file could be read as a manifest. Only the
    // stored name, domain and path of each row are read here; the rest of a
    // record (its `file` description) is read from the database, kept open,
    // when the record is first built.
    bool LoadManifestDb(const std::string &folder);

    // The same from an open Manifest.db (an encrypted backup's, decrypted
    // into memory), which the reader takes over and closes; `folder` is the
    // backup folder.
    bool LoadManifestDb(const std::string &folder, sqlite3 *adopted);

    const std::string &backupFolder() const { return backupFolder_; }
    StoreLayout storeLayout() const { return layout_; }
    const std::vector<std::string> &databaseFiles(BackupDatabase db) const { return databaseFiles_[db]; }

    // Every record in file order. Records of a binary manifest are kept in
    // their compact file form until first asked for; the first call builds
    // the objects (safe to call from several threads).
    const std::vector<std::unique_ptr<MBFileRecord>> &records() const;

    // How many records were read, without building them.
    size_t recordCount() const { return packed_.size(); }

    // Calls `visit`(index, domain, path) for every record in file order
    // without building any; the texts are valid during the call. A walk
    // with this and RecordAt costs far less than records() on big manifests.
    void ForEachPath(const std::function<void(size_t, std::string_view, std::string_view)> &visit) const;

    // The record at this position of records() (built alone), or nullptr.
    const MBFileRecord *RecordAt(size_t index) const;

    // The record whose path is exactly `path` (the last such record in file
    // order), or nullptr. Builds only that record.
    const MBFileRecord *FindRecord(const std::string &path) const;

    // The record whose stored file has this name (40 hex digits for the
    // binary manifest, the file ID of Manifest.db), or nullptr.
    const MBFileRecord *FindByStoredName(std::string_view storedName) const;

    // The class keys of an unlocked encrypted backup; null while locked and
    // for backups that are not encrypted. Stored files are then decrypted
    // when read.
    const FileKeys *fileKeys() const { return fileKeys_.get(); }
    void SetFileKeys(std::shared_ptr<const FileKeys> keys) { fileKeys_ = std::move(keys); }

protected:
    // Used by the loaders: append a finished record and file it.
    void AddRecord(std::unique_ptr<MBFileRecord> record);

    std::string backupFolder_;
    StoreLayout layout_ = StoreLayout::Flat;

private:
    // A record as read: where its bytes start (in raw_ for the binary
    // manifest, in rows_ for Manifest.db) and the digest its stored name is
    // written from. Records added whole have no offset.
    struct Packed {
        uint64_t offset;
        unsigned char digest[20];
    };
    static constexpr uint64_t kWhole = ~uint64_t(0);

    // One Manifest.db row in rows_: domain number, path, the row's key, the
    // flags column and, when the stored name is not 40 lower-case hex digits,
    // the name itself.
    struct RowView {
        uint32_t domain;
        std::string_view path;
        int64_t key;
        uint8_t flags;
        std::string_view name;  // empty: written from the digest
    };
    RowView RowAt(uint64_t offset) const;
    void ReserveRows(size_t rows);
    // Files one row; a stored name that could lead outside the backup
    // folder leaves the row out.
    void AddRow(std::string_view storedName, uint32_t domain, std::string_view path, int64_t key, int64_t flags);

    bool ParseRaw();
    std::string_view PathOf(size_t index) const;
    std::string_view DomainOf(size_t index) const;
    void ReserveIndex(size_t records);
    void IndexPath(std::string_view path, size_t index);
    size_t FindIndex(std::string_view path) const;
    MBFileRecord *Build(size_t index) const;       // caller holds buildMutex_
    static int DatabaseOf(std::string_view path);  // BackupDatabase, or -1

    std::unique_ptr<unsigned char[]> raw_;  // the manifest's bytes, kept for the records
    size_t rawSize_ = 0;
    // Manifest.db: the rows' packed texts, their domains (each kept once),
    // and the open database the rest of a row is read from.
    bool fromDb_ = false;
    // Grows with realloc, which moves large blocks by remapping their pages
    // rather than copying them.
    class Arena {
    public:
        Arena() = default;
        Arena(const Arena &) = delete;
        Arena &operator=(const Arena &) = delete;
        ~Arena();
        char *Append(size_t n);  // n new bytes at the end; throws std::bad_alloc
        void Reserve(size_t bytes);
        void Truncate(size_t n) { size_ = n; }
        const char *data() const { return data_; }
        size_t size() const { return size_; }

    private:
        char *data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };
    Arena rows_;
    std::deque<std::string> domains_;  // never moves its texts
    std::unique_ptr<ManifestDbRows> dbRows_;
    template <class T>
    using Table = std::vector<T, LargeTableAllocator<T>>;
    Table<Packed> packed_;
    // One slot per record, built on demand; records never move once built.
    mutable std::vector<std::unique_ptr<MBFileRecord>> records_;
    mutable bool allBuilt_ = false;
    mutable std::mutex buildMutex_;
    // Open addressing from path to record: (32-bit path hash << 32) | (index + 1).
    Table<uint64_t> pathIndex_;
    size_t pathIndexUsed_ = 0;
    std::array<std::vector<std::string>, BackupDatabaseCount> databaseFiles_;
    std::shared_ptr<const FileKeys> fileKeys_;
};

}  // namespace zvib

#endif
