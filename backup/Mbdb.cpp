// Reader of the binary "Manifest.mbdb": every length is checked against the
// bytes left, and reading stops at the first record that does not fit.
#include "Mbdb.h"

#include "Locator.h"
#include "ZVTool.h"

#include <cstring>
#include <vector>

namespace zvib {

namespace {

const char *const kDatabasePaths[BackupDatabaseCount] = {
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

constexpr size_t kFixedBlockSize = 40;

struct tm UtcTime(int32_t seconds)
{
    const time_t t = seconds;
    struct tm out {};
    gmtime_r(&t, &out);
    return out;
}

// A cursor over the manifest bytes that never reads past the end.
class Reader {
public:
    Reader(const unsigned char *data, size_t size) : p_(data), end_(data + size) {}

    bool AtEnd() const { return p_ == end_; }

    bool Bytes(size_t n, const unsigned char *&out)
    {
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
        length = (size_t(len[0]) << 8) | len[1];
        if (length == 0xFFFF)
            length = 0;
        return Bytes(length, bytes);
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

uint16_t Be16(const unsigned char *p) { return uint16_t((p[0] << 8) | p[1]); }

uint32_t Be32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t Be64(const unsigned char *p) { return (uint64_t(Be32(p)) << 32) | Be32(p + 4); }

}  // namespace

const char *BackupDatabasePath(BackupDatabase db)
{
    if (db < 0 || db >= BackupDatabaseCount)
        return "";
    return kDatabasePaths[db];
}

struct tm Mbdb::MBFileRecord::modifiedTime() const { return UtcTime(modifiedSeconds); }
struct tm Mbdb::MBFileRecord::accessedTime() const { return UtcTime(accessedSeconds); }
struct tm Mbdb::MBFileRecord::changedTime() const { return UtcTime(changedSeconds); }

Mbdb::Mbdb()
{
    // The hash library is linked in; binding it is making it ready once.
    EnsureDigestReady();
}

Mbdb::~Mbdb() = default;

bool Mbdb::Load(const std::string &folder)
{
    backupFolder_ = folder;
    ZVFile file(ZVOpenFile((folder + "Manifest.mbdb").c_str(), "rb"));
    if (!file)
        return false;

    // One read of the whole file: parsing from memory is several times
    // faster than many small reads, and the bytes are dropped right after.
    std::vector<unsigned char> bytes;
    try {
        const uint64_t size = ZVGetFileSize((folder + "Manifest.mbdb").c_str());
        bytes.reserve(static_cast<size_t>(size) + 1);
        unsigned char chunk[1 << 16];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    } catch (...) {
        return false;
    }
    file.reset();
    return Parse(bytes.data(), bytes.size());
}

bool Mbdb::Parse(const unsigned char *data, size_t size)
{
    static const unsigned char header[6] = {'m', 'b', 'd', 'b', 5, 0};
    if (!data || size < sizeof header || std::memcmp(data, header, sizeof header) != 0)
        return false;

    Reader in(data + sizeof header, size - sizeof header);
    try {
        while (!in.AtEnd()) {
            auto record = std::make_unique<MBFileRecord>();
            if (!in.String(record->domain) || !in.String(record->path) || !in.String(record->linkTarget)
                || !in.Data(record->dataHash) || !in.Data(record->encryptionKey))
                break;

            const unsigned char *fixed;
            if (!in.Bytes(kFixedBlockSize, fixed))
                break;
            record->mode = Be16(fixed + 0);
            record->inodeHigh = Be32(fixed + 2);
            record->inodeLow = Be32(fixed + 6);
            record->userId = Be32(fixed + 10);
            record->groupId = Be32(fixed + 14);
            record->modifiedSeconds = static_cast<int32_t>(Be32(fixed + 18));
            record->accessedSeconds = static_cast<int32_t>(Be32(fixed + 22));
            record->changedSeconds = static_cast<int32_t>(Be32(fixed + 26));
            record->fileLength = Be64(fixed + 30);
            record->protectionClass = fixed[38];
            const unsigned propertyCount = fixed[39];

            bool complete = true;
            record->properties.resize(propertyCount);
            for (auto &property : record->properties) {
                if (!in.String(property.name) || !in.Data(property.value)) {
                    complete = false;
                    break;
                }
            }
            if (!complete)
                break;

            record->storedName = StoredName(record->domain, record->path);
            AddRecord(std::move(record));
        }
    } catch (...) {
        // Out of memory part-way: keep the complete records read so far.
    }
    return true;
}

void Mbdb::AddRecord(std::unique_ptr<MBFileRecord> record)
{
    const MBFileRecord *added = record.get();
    records_.push_back(std::move(record));
    // A later record with the same path takes over the entry.
    recordsByPath_[std::string_view(added->path)] = added;
    for (int db = 0; db < BackupDatabaseCount; ++db) {
        if (added->path == kDatabasePaths[db]) {
            databaseFiles_[db].push_back(added->storedName);
            break;
        }
    }
}

const Mbdb::MBFileRecord *Mbdb::FindRecord(const std::string &path) const
{
    const auto it = recordsByPath_.find(std::string_view(path));
    return it == recordsByPath_.end() ? nullptr : it->second;
}

}  // namespace zvib
