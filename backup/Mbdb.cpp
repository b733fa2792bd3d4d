// Reader of the binary "Manifest.mbdb": every length is checked against the
// bytes left, and reading stops at the first record that does not fit.
#include "Mbdb.h"

#include "StoredName.h"
#include "kinds/LogCopies.h"
#include "modern/ManifestDbRows.h"
#include "ZVTool.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <new>
#include <vector>

namespace zvib {

namespace {

// Indexes a backup's manifest in compact form and builds full record objects on demand. Bytes of a
// "Manifest.mbdb" stay in raw_, while rows given to AddRow are packed into the rows_ arena;
// packed_ holds an offset and digest per record, and records_ holds a parallel slot that stays
// null until Build fills it. The two vectors must keep equal length, because one index addresses
// both. Path lookups go through pathIndex_, a hash table whose entries refer to those indexes, and
// the files of the databases named below are collected while records are filed. Lookups that build
// records hold buildMutex_, since const methods fill the slots.
constexpr std::string_view kDatabasePaths[BackupDatabaseCount] = {
    "Library/Calendar/Calendar.sqlitedb",
    "Library/CallHistory/call_history.db",
    "Library/AddressBook/AddressBook.sqlitedb",
    "Library/Notes/notes.sqlite",
    "Media/PhotoData/Photos.sqlite",
    "Media/Recordings/Recordings.db",
    "Library/Safari/History.plist",
    "Library/Safari/Bookmarks.db",
    "Library/SMS/sms.db",
};

// The layout ReadRecord decodes: mode at 0, inode at 2 and 6, user and group at 10 and 14, three
// times at 18, 22 and 26, file length at 30, protection class at 38 and the property count at 39.
constexpr size_t kFixedBlockSize = 40;

// A cursor over the manifest bytes that never reads past the end.
class Reader {
public:
    Reader(const unsigned char *data, size_t size) : p_(data), end_(data + size) {}

    bool AtEnd() const { return p_ == end_; }
    const unsigned char *Position() const { return p_; }

    bool Bytes(size_t n, const unsigned char *&out)
    {
        // Compares with the bytes left instead of forming p_ + n, which could point past the
        // buffer for a large n. On failure neither the cursor nor out changes.
        if (static_cast<size_t>(end_ - p_) < n)
            return false;
        out = p_;
        p_ += n;
        return true;
    }

    // Length-prefixed text; 0xFFFF and 0 both mean empty.
    bool Frame(const unsigned char *&bytes, size_t &length)
    {
        const unsigned char *len;
        if (!Bytes(2, len))
            return false;
        // Big-endian length: the bytes 01 02 announce 258 bytes. If the content then does not fit,
        // the prefix has still been consumed, so a failed frame cannot be retried from the same
        // position.
        length = (size_t(len[0]) << 8) | len[1];
        if (length == 0xFFFF)
            length = 0;
        return Bytes(length, bytes);
    }

    // The view borrows from the manifest buffer instead of copying, so it lasts as long as that
    // buffer does.
    bool View(std::string_view &out)
    {
        const unsigned char *bytes;
        size_t length;
        if (!Frame(bytes, length))
            return false;
        out = std::string_view(reinterpret_cast<const char *>(bytes), length);
        return true;
    }

    bool Skip()
    {
        const unsigned char *bytes;
        size_t length;
        return Frame(bytes, length);
    }

    bool String(std::string &out)
    {
        const unsigned char *bytes;
        size_t length;
        if (!Frame(bytes, length))
            return false;
        out.assign(reinterpret_cast<const char *>(bytes), length);
        return true;
    }

    // Printable bytes stay text; anything else becomes upper-case hex.
    bool Data(std::string &out)
    {
        const unsigned char *bytes;
        size_t length;
        if (!Frame(bytes, length))
            return false;
        // One byte outside 32..127 turns the whole value into hex: the bytes 41 42 give "AB",
        // while 01 AB gives "01AB". An empty value counts as printable and stays empty.
        bool printable = true;
        for (size_t i = 0; i < length && printable; ++i)
            printable = bytes[i] >= 32 && bytes[i] <= 127;
        if (printable) {
            out.assign(reinterpret_cast<const char *>(bytes), length);
            return true;
        }
        static const char hex[] = "0123456789ABCDEF";
        out.resize(length * 2);
        for (size_t i = 0; i < length; ++i) {
            out[2 * i] = hex[bytes[i] >> 4];
            out[2 * i + 1] = hex[bytes[i] & 0x0F];
        }
        return true;
    }

private:
    const unsigned char *p_;
    const unsigned char *end_;
};

uint16_t Be16(const unsigned char *p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t Be32(const unsigned char *p)
{
    // The casts come before the shifts: a plain byte would be promoted to int, where shifting 0x80
    // or more by 24 reaches the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t Be64(const unsigned char *p)
{
    return (uint64_t(Be32(p)) << 32) | Be32(p + 4);
}

// Folds the hash to 32 bits so that it fits the upper half of an index entry. Widening to 64 bits
// first keeps the shift by 32 defined where size_t has 32 bits; there the fold changes nothing.
uint32_t PathHash(std::string_view path)
{
    const size_t h = std::hash<std::string_view>{}(path);
    return static_cast<uint32_t>(h ^ (uint64_t(h) >> 32));
}

// Reads one record whose bytes were already checked by the loader.
void ReadRecord(Reader &in, Mbdb::MBFileRecord &record)
{
    in.String(record.domain);
    in.String(record.path);
    in.String(record.linkTarget);
    in.Data(record.dataHash);
    in.Data(record.encryptionKey);
    // The results of the reads are ignored, so fixed would stay null if the block did not fit.
    // SkipRecord must therefore have accepted the same bytes first, and both functions must walk
    // the fields in the same order.
    const unsigned char *fixed = nullptr;
    in.Bytes(kFixedBlockSize, fixed);
    record.mode = Be16(fixed + 0);
    record.inodeHigh = Be32(fixed + 2);
    record.inodeLow = Be32(fixed + 6);
    record.userId = Be32(fixed + 10);
    record.groupId = Be32(fixed + 14);
    record.modifiedSeconds = static_cast<int32_t>(Be32(fixed + 18));
    record.accessedSeconds = static_cast<int32_t>(Be32(fixed + 22));
    record.changedSeconds = static_cast<int32_t>(Be32(fixed + 26));
    record.fileLength = Be64(fixed + 30);
    record.protectionClass = fixed[38];
    // The count is a single byte, so a record can ask for at most 255 properties.
    record.properties.resize(fixed[39]);
    for (auto &property : record.properties) {
        in.String(property.name);
        in.Data(property.value);
    }
}

}  // namespace

const char *BackupDatabasePath(BackupDatabase db)
{
    if (db < 0 || db >= BackupDatabaseCount)
        return "";
    // The views cover whole string literals, so data() is zero-terminated and can serve as a C
    // string.
    return kDatabasePaths[db].data();
}

Mbdb::Mbdb()
{
    // The hash library is linked in; binding it is making it ready once.
    EnsureDigestReady();
}

// Log copies made for this backup's databases go with it.
Mbdb::~Mbdb()
{
    ReleaseLogCopies(this);
}

bool Mbdb::Load(const std::string &folder)
{
    // Set before the file is opened, so stored-file paths can be formed from the folder even when
    // loading fails.
    backupFolder_ = folder;
    ZVFile in(ZVOpenFile((folder + "Manifest.mbdb").c_str(), "rb"));
    struct stat st;
    // Checks the handle already open instead of the path, so the type and size belong to the file
    // that is read.
    if (!in || ::fstat(fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    // One read of the whole file into a buffer that is not cleared first;
    // the bytes stay as the records' storage. A file that shrank meanwhile
    // is read as far as it goes.
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > SIZE_MAX / 2)
        return false;
    // An empty file still gets a one-byte buffer; ParseRaw then turns it down for being shorter
    // than the header.
    raw_.reset(new (std::nothrow) unsigned char[size ? size : 1]);
    if (!raw_)
        return false;
    rawSize_ = std::fread(raw_.get(), 1, static_cast<size_t>(size), in.get());
    in.reset();
    return ParseRaw();
}

bool Mbdb::Parse(const unsigned char *data, size_t size)
{
    if (!data)
        return false;
    raw_.reset(new (std::nothrow) unsigned char[size ? size : 1]);
    if (!raw_)
        return false;
    // Takes a copy, because records are decoded from raw_ long after the caller's buffer may be
    // gone.
    std::memcpy(raw_.get(), data, size);
    rawSize_ = size;
    return ParseRaw();
}

namespace {

// Steps over one record; false when it does not fit in the bytes left.
bool SkipRecord(Reader &in, std::string_view &domain, std::string_view &path)
{
    const unsigned char *fixed;
    // The three skipped frames are the link target, data hash and encryption key. The property
    // count is the last byte of the fixed block, and each property is two more frames, name and
    // value.
    if (!in.View(domain) || !in.View(path) || !in.Skip() || !in.Skip() || !in.Skip() || !in.Bytes(kFixedBlockSize, fixed))
        return false;
    for (unsigned k = 0; k < fixed[39]; ++k) {
        if (!in.Skip() || !in.Skip())
            return false;
    }
    return true;
}

}  // namespace

// Checks every record against the bytes left and files it, without building
// the record objects: the stored-name digests, the path index and the
// database lists are all that listing a backup needs.
bool Mbdb::ParseRaw()
{
    // Four letters and two version bytes. Any other start releases the buffer and fails, whereas a
    // damaged record further on merely ends the count, and the records before it are kept.
    static const unsigned char header[6] = {'m', 'b', 'd', 'b', 5, 0};
    if (rawSize_ < sizeof header || std::memcmp(raw_.get(), header, sizeof header) != 0) {
        raw_.reset();
        rawSize_ = 0;
        return false;
    }

    // First count the complete records, so every table is sized once.
    size_t count = 0;
    {
        Reader in(raw_.get() + sizeof header, rawSize_ - sizeof header);
        std::string_view domain;
        std::string_view path;
        while (!in.AtEnd() && SkipRecord(in, domain, path))
            ++count;
    }

    Reader in(raw_.get() + sizeof header, rawSize_ - sizeof header);
    try {
        packed_.reserve(packed_.size() + count);
        records_.reserve(records_.size() + count);
        ReserveIndex(records_.size() + count);
        for (size_t n = 0; n < count; ++n) {
            const unsigned char *start = in.Position();
            std::string_view domain;
            std::string_view path;
            if (!SkipRecord(in, domain, path))
                break;
            Packed packed;
            // Counted from the start of raw_, header included, so the first record has offset 6.
            packed.offset = static_cast<uint64_t>(start - raw_.get());
            // The stored name is derived from domain and path; its 20-byte digest is kept and
            // turned back into a name when needed.
            StoredNameDigest(domain, path, packed.digest);
            packed_.push_back(packed);
            // An empty slot that keeps records_ in step with packed_; Build fills it at the first
            // request.
            records_.emplace_back();
            IndexPath(path, packed_.size() - 1);
            const int db = DatabaseOf(path);
            if (db >= 0)
                databaseFiles_[db].push_back(StoredNameFromDigest(packed.digest));
        }
    } catch (...) {
        // Out of memory part-way: keep the complete records filed so far.
        packed_.resize(records_.size());
    }
    return true;
}

int Mbdb::DatabaseOf(std::string_view path)
{
    // The whole path must match, including case; the domain plays no part. The result is both the
    // BackupDatabase value and the position in databaseFiles_.
    for (int db = 0; db < BackupDatabaseCount; ++db) {
        if (path == kDatabasePaths[db])
            return db;
    }
    return -1;
}

void Mbdb::AddRecord(std::unique_ptr<MBFileRecord> record)
{
    // kWhole marks a record that arrives as a finished object: it has no offset to decode and its
    // digest stays zero, so readers must test for this mark before using either.
    Packed packed{kWhole, {}};
    packed_.push_back(packed);
    try {
        records_.push_back(std::move(record));
    } catch (...) {
        // Undoes the first append so that both vectors have equal length again before the
        // exception goes on.
        packed_.pop_back();
        throw;
    }
    const MBFileRecord &added = *records_.back();
    // A later record with the same path takes over the index entry.
    IndexPath(added.path, records_.size() - 1);
    const int db = DatabaseOf(added.path);
    if (db >= 0)
        databaseFiles_[db].push_back(added.storedName);
}

Mbdb::Arena::~Arena()
{
    // FreeLarge chooses between unmapping and free() by size, so it must get the same byte count
    // as AllocateLarge did.
    FreeLarge(data_, capacity_);
}

void Mbdb::Arena::Reserve(size_t bytes)
{
    if (bytes <= capacity_)
        return;
    // Allocated before the old block is released, so an exception leaves the arena as it was.
    // Growth moves the block: pointers from Append and views from RowAt are invalid afterwards,
    // which is why records hold offsets.
    char *grown = static_cast<char *>(AllocateLarge(bytes));
    if (size_)
        std::memcpy(grown, data_, size_);
    FreeLarge(data_, capacity_);
    data_ = grown;
    capacity_ = bytes;
}

char *Mbdb::Arena::Append(size_t n)
{
    if (n > capacity_ - size_) {
        // Grows by half, with a 64 KB minimum, to keep copying rare. A full block of 65536 bytes
        // that needs 100 more becomes 98304; a request larger than that gets its exact size.
        size_t wanted = std::max<size_t>(capacity_ + capacity_ / 2, 1 << 16);
        if (wanted < size_ + n)
            wanted = size_ + n;
        Reserve(wanted);
    }
    char *at = data_ + size_;
    size_ += n;
    return at;
}

void Mbdb::ReserveRows(size_t rows)
{
    // Pages that stay untouched cost nothing, so the texts get room for
    // long paths; a manifest of longer ones simply grows the block.
    if (rows < SIZE_MAX / 160)
        rows_.Reserve(rows * 160);
    packed_.reserve(rows);
    records_.reserve(rows);
    ReserveIndex(rows);
}

namespace {

template <typename T>
char *Put(char *out, T value)
{
    // Row fields follow texts of any length and may be unaligned, so they are copied bytewise
    // instead of through a typed pointer.
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

template <typename T>
T Get(const char *&p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// 40 lower-case hex digits into 20 bytes; false for any other name.
bool DigestOfName(std::string_view name, unsigned char digest[20])
{
    if (name.size() != 40)
        return false;
    for (size_t i = 0; i < 40; ++i) {
        const char c = name[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return false;
        // The even digit sets the high half and clears the low one, then the odd digit fills it:
        // "a9" gives A0, then A9. A name refused part-way leaves a partly written digest, so the
        // result must be checked before the digest is used.
        if (i % 2 == 0)
            digest[i / 2] = static_cast<unsigned char>(v << 4);
        else
            digest[i / 2] |= static_cast<unsigned char>(v);
    }
    return true;
}

// The stored name becomes part of a path below the backup folder; anything
// but letters and digits (a "/", "..") could point outside it.
bool IsSafeStoredName(std::string_view name)
{
    if (name.size() < 2)
        return false;
    for (unsigned char c : name) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum)
            return false;
    }
    return true;
}

}  // namespace

void Mbdb::AddRow(std::string_view storedName, uint32_t domain, std::string_view path, int64_t key, int64_t flags)
{
    Packed packed{rows_.size(), {}};
    const bool canonical = DigestOfName(storedName, packed.digest);
    // A name that is not a plain digest is kept as text, and its length must fit the one-byte
    // field of the row. Rows refused here or below are dropped without a record or an error.
    if (!canonical && (!IsSafeStoredName(storedName) || storedName.size() > UINT8_MAX))
        return;
    if (path.size() > UINT32_MAX)
        return;
    const size_t start = rows_.size();
    const size_t name = canonical ? 0 : storedName.size();
    // The row is domain number, path length, path, key, flags, name length and name. A 20-byte
    // path with a digest name takes 4 + 4 + 20 + 8 + 1 + 1 = 38 bytes. RowAt reads the same order,
    // so the two must change together.
    char *p = rows_.Append(4 + 4 + path.size() + 8 + 1 + 1 + name);
    p = Put<uint32_t>(p, domain);
    p = Put<uint32_t>(p, static_cast<uint32_t>(path.size()));
    if (!path.empty())
        std::memcpy(p, path.data(), path.size());
    p += path.size();
    p = Put<int64_t>(p, key);
    // Flags that do not fit a byte are stored as 0.
    p = Put<uint8_t>(p, flags >= 0 && flags <= UINT8_MAX ? static_cast<uint8_t>(flags) : 0);
    p = Put<uint8_t>(p, static_cast<uint8_t>(name));
    if (name)
        std::memcpy(p, storedName.data(), name);
    try {
        packed_.push_back(packed);
        records_.emplace_back();
    } catch (...) {
        // Takes the row's bytes back and evens out the two vectors, so a failed append leaves no
        // half-filed record.
        rows_.Truncate(start);
        packed_.resize(records_.size());
        throw;
    }
    IndexPath(path, packed_.size() - 1);
    const int db = DatabaseOf(path);
    if (db >= 0)
        databaseFiles_[db].push_back(canonical ? StoredNameFromDigest(packed.digest) : std::string(storedName));
}

Mbdb::RowView Mbdb::RowAt(uint64_t offset) const
{
    const char *p = rows_.data() + offset;
    RowView row;
    row.domain = Get<uint32_t>(p);
    const uint32_t pathLength = Get<uint32_t>(p);
    row.path = std::string_view(p, pathLength);
    p += pathLength;
    row.key = Get<int64_t>(p);
    row.flags = Get<uint8_t>(p);
    const uint8_t nameLength = Get<uint8_t>(p);
    // An empty name means that the stored name is the record's digest. Both views point into the
    // arena and do not survive its growth.
    row.name = std::string_view(p, nameLength);
    return row;
}

std::string_view Mbdb::PathOf(size_t index) const
{
    const Packed &packed = packed_[index];
    if (packed.offset == kWhole)
        return records_[index]->path;
    // The same offset field counts into rows_ for database rows and into raw_ for mbdb records;
    // fromDb_ tells which.
    if (fromDb_)
        return RowAt(packed.offset).path;
    Reader in(raw_.get() + packed.offset, rawSize_ - packed.offset);
    std::string_view path;
    // The domain is the first frame of a record and the path the second.
    in.Skip();
    in.View(path);
    return path;
}

std::string_view Mbdb::DomainOf(size_t index) const
{
    const Packed &packed = packed_[index];
    if (packed.offset == kWhole)
        return records_[index]->domain;
    if (fromDb_)
        return domains_[RowAt(packed.offset).domain];
    Reader in(raw_.get() + packed.offset, rawSize_ - packed.offset);
    std::string_view domain;
    in.View(domain);
    return domain;
}

void Mbdb::ForEachPath(const std::function<void(size_t, std::string_view, std::string_view)> &visit) const
{
    for (size_t i = 0; i < packed_.size(); ++i)
        visit(i, DomainOf(i), PathOf(i));
}

const Mbdb::MBFileRecord *Mbdb::RecordAt(size_t index) const
{
    std::lock_guard<std::mutex> lock(buildMutex_);
    return index < records_.size() ? Build(index) : nullptr;
}

void Mbdb::ReserveIndex(size_t records)
{
    // At most two thirds of the slots in use keeps linear probes short.
    size_t wanted = 1024;
    // Sizes are powers of two, which the masks below depend on. For 1000 records the target is
    // 1500, giving 2048 slots.
    while (wanted < records + records / 2)
        wanted *= 2;
    if (wanted <= pathIndex_.size())
        return;
    // Entries carry their hash, so moving them needs no path.
    Table<uint64_t> grown(wanted, 0);
    const size_t mask = grown.size() - 1;
    for (uint64_t entry : pathIndex_) {
        if (!entry)
            continue;
        // Must give the same starting slot as IndexPath and FindIndex, or moved entries would not
        // be found. Paths in the table are already distinct, so the first free slot will do.
        size_t slot = (entry >> 32) & mask;
        while (grown[slot])
            slot = (slot + 1) & mask;
        grown[slot] = entry;
    }
    pathIndex_.swap(grown);
}

void Mbdb::IndexPath(std::string_view path, size_t index)
{
    // Keeps free slots in the table, without which the probing loops would not end. With 1024
    // slots the 683rd path triggers growth to 2048; an empty table gets its first 1024 here.
    if ((pathIndexUsed_ + 1) * 3 > pathIndex_.size() * 2)
        ReserveIndex(pathIndexUsed_ * 2 + 1);
    const uint32_t hash = PathHash(path);
    // The hash fills the upper half and the index plus one the lower, so record 0 is stored as 1
    // and a zero entry can mean a free slot.
    const uint64_t entry = (uint64_t(hash) << 32) | uint64_t(index + 1);
    const size_t mask = pathIndex_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t existing = pathIndex_[slot];
        if (!existing) {
            pathIndex_[slot] = entry;
            ++pathIndexUsed_;
            return;
        }
        // Comparing hashes first spares decoding the path of most other records. A path already
        // present has its entry replaced, so the number of used slots stays the same.
        if ((existing >> 32) == hash && PathOf((existing & 0xFFFFFFFFu) - 1) == path) {
            pathIndex_[slot] = entry;
            return;
        }
    }
}

size_t Mbdb::FindIndex(std::string_view path) const
{
    // Without slots the mask would wrap round and the first probe would read outside the table.
    if (pathIndex_.empty())
        return SIZE_MAX;
    const uint32_t hash = PathHash(path);
    const size_t mask = pathIndex_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t existing = pathIndex_[slot];
        if (!existing)
            return SIZE_MAX;
        const size_t index = (existing & 0xFFFFFFFFu) - 1;
        if ((existing >> 32) == hash && PathOf(index) == path)
            return index;
    }
}

// Callers hold buildMutex_. The object stays owned by records_, and its address does not change
// when that vector grows.
Mbdb::MBFileRecord *Mbdb::Build(size_t index) const
{
    std::unique_ptr<MBFileRecord> &slot = records_[index];
    if (!slot) {
        const Packed &packed = packed_[index];
        auto record = std::make_unique<MBFileRecord>();
        if (fromDb_) {
            const RowView row = RowAt(packed.offset);
            record->storedName = row.name.empty() ? StoredNameFromDigest(packed.digest) : std::string(row.name);
            record->domain = domains_[row.domain];
            record->path = std::string(row.path);
            record->mode = ModeFromManifestFlags(row.flags);
            // The row holds just the fields needed for listing; the rest is fetched through its
            // key. Without dbRows_ the record keeps its defaults for them.
            if (dbRows_)
                dbRows_->Fill(row.key, *record);
        } else {
            Reader in(raw_.get() + packed.offset, rawSize_ - packed.offset);
            ReadRecord(in, *record);
            record->storedName = StoredNameFromDigest(packed.digest);
        }
        // Stored after all fields are filled, so an exception leaves the slot empty and a later
        // call can try again.
        slot = std::move(record);
    }
    return slot.get();
}

const std::vector<std::unique_ptr<Mbdb::MBFileRecord>> &Mbdb::records() const
{
    std::lock_guard<std::mutex> lock(buildMutex_);
    if (!allBuilt_) {
        for (size_t i = 0; i < records_.size(); ++i)
            Build(i);
        // Set after the loop, so a build that throws is taken up again by the next call.
        allBuilt_ = true;
    }
    return records_;
}

const Mbdb::MBFileRecord *Mbdb::FindRecord(const std::string &path) const
{
    std::lock_guard<std::mutex> lock(buildMutex_);
    const size_t index = FindIndex(path);
    return index == SIZE_MAX ? nullptr : Build(index);
}

}  // namespace zvib

namespace zvib {

const Mbdb::MBFileRecord *Mbdb::FindByStoredName(std::string_view storedName) const
{
    // Records read from a manifest keep only their name's digest, unless
    // the name is not 40 lower-case hex digits: compare what is kept.
    unsigned char digest[20];
    const bool canonical = DigestOfName(storedName, digest);
    std::lock_guard<std::mutex> lock(buildMutex_);
    // Runs from the newest record to the oldest, so the latest of several with the same name wins.
    // There is no index for names: a miss visits all the records.
    for (size_t i = packed_.size(); i-- > 0;) {
        const Packed &packed = packed_[i];
        bool match;
        if (packed.offset == kWhole) {
            match = records_[i] && records_[i]->storedName == storedName;
        } else if (fromDb_) {
            const RowView row = RowAt(packed.offset);
            // A row that kept its name as text is compared as text, since its digest may be partly
            // written; the others match by digest, which requires a canonical name.
            match = row.name.empty() ? canonical && std::memcmp(packed.digest, digest, 20) == 0 : row.name == storedName;
        } else {
            match = canonical && std::memcmp(packed.digest, digest, 20) == 0;
        }
        if (match)
            return Build(i);
    }
    return nullptr;
}

}  // namespace zvib
