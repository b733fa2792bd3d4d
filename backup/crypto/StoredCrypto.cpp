// Decrypting stored files on the way in.
#include "StoredCrypto.h"

#include "BackupKeys.h"
#include "FileDecryptor.h"
#include "../Locator.h"
#include "../../utility/ZVTool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace zvib {

namespace {

// Stored files larger than this are not property lists a device writes.
constexpr uint64_t kMaxPlistBytes = 256ull * 1024 * 1024;

struct FdClose {
    int fd = -1;
    explicit FdClose(int f) : fd(f) {}
    ~FdClose()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FdClose(const FdClose &) = delete;
    FdClose &operator=(const FdClose &) = delete;
    int release()
    {
        int f = fd;
        fd = -1;
        return f;
    }
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The stored file itself, read-only; a link is not followed, so a file
// planted in the backup folder cannot point the read elsewhere.
int OpenStoredForReading(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    const std::string path = StoredFilePath(manifest, record.storedName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

SecureBytes FileKeyOf(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    const FileKeys *keys = manifest.fileKeys();
    if (!keys)
        return SecureBytes();
    return UnwrapFileKey(*keys, KeyFieldBytes(record.encryptionKey), record.protectionClass);
}

// A file without a name, gone when its last descriptor closes (also when the
// process dies): an unnamed file in the temporary folder, or memory.
int OpenAnonymousFile()
{
    const char *base = std::getenv("TMPDIR");
    const std::string folder = (base && *base) ? base : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::memfd_create("restavio-plain", MFD_CLOEXEC);
    return fd;
}

bool DecryptInto(const Mbdb &manifest, const Mbdb::MBFileRecord &record, int out)
{
    SecureBytes key = FileKeyOf(manifest, record);
    if (!key.ok())
        return false;
    FdClose in(OpenStoredForReading(manifest, record));
    return in.fd >= 0 && DecryptFileTo(in.fd, out, key, record.fileLength);
}

// Writes the plaintext under a new name in the private folder.
bool DecryptToPrivateFile(const Mbdb &manifest, const Mbdb::MBFileRecord &record, const std::string &target)
{
    FdClose out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return false;
    const bool ok = DecryptInto(manifest, record, out.fd);
    return ::close(out.release()) == 0 && ok;
}

// The record a stored file came from: by path, checked against the name.
const Mbdb::MBFileRecord *RecordOf(const Mbdb &manifest, const StoredFile &file)
{
    if (!file.path.empty()) {
        const Mbdb::MBFileRecord *last = manifest.FindRecord(file.path);
        if (last && last->storedName == file.storedName)
            return last;
    }
    return manifest.FindByStoredName(file.storedName);
}

}  // namespace

std::string KeyFieldBytes(const std::string &dataForm)
{
    const size_t n = dataForm.size();
    if (n == 80 || n == 88) {
        std::string bytes(n / 2, '\0');
        bool hex = true;
        for (size_t i = 0; hex && i < n / 2; ++i) {
            const int hi = HexValue(dataForm[2 * i]);
            const int lo = HexValue(dataForm[2 * i + 1]);
            hex = hi >= 0 && lo >= 0;
            bytes[i] = static_cast<char>((hi << 4) | lo);
        }
        if (hex)
            return bytes;
    }
    // Printable key bytes are kept as they are.
    return dataForm;
}

int OpenDecryptedStoredFile(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    FdClose out(OpenAnonymousFile());
    if (out.fd < 0 || !DecryptInto(manifest, record, out.fd) || ::lseek(out.fd, 0, SEEK_SET) != 0)
        return -1;
    return out.release();
}

bool DecryptedStoredSize(const Mbdb &manifest, const Mbdb::MBFileRecord &record, uint64_t &size)
{
    SecureBytes key = FileKeyOf(manifest, record);
    if (!key.ok())
        return false;
    FdClose in(OpenStoredForReading(manifest, record));
    return in.fd >= 0 && DecryptedSize(in.fd, key, record.fileLength, size);
}

plist_t ReadDecryptedPlist(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    SecureBytes key = FileKeyOf(manifest, record);
    if (!key.ok())
        return nullptr;
    FdClose in(OpenStoredForReading(manifest, record));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || uint64_t(st.st_size) > kMaxPlistBytes)
        return nullptr;
    std::string cipher(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < cipher.size()) {
        const ssize_t n = ::read(in.fd, &cipher[got], cipher.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    cipher.resize(got);
    std::string plain;
    if (!DecryptBuffer(cipher, key, record.fileLength, plain))
        return nullptr;
    plist_t tree = ParsePlistBytes(plain.data(), plain.size());
    WipeBytes(&plain[0], plain.size());
    return tree;
}

plist_t ReadStoredPlist(const Mbdb &manifest, const std::string &storedName)
{
    if (!manifest.fileKeys())
        return ReadPlistFile(StoredFilePath(manifest, storedName), kDeviceListLimits, manifest.backupFolder().c_str());
    const Mbdb::MBFileRecord *record = manifest.FindByStoredName(storedName);
    return record ? ReadDecryptedPlist(manifest, *record) : nullptr;
}

DeviceDatabase OpenDecryptedDatabase(const Mbdb &manifest, const StoredFile &file)
{
    const Mbdb::MBFileRecord *main = RecordOf(manifest, file);
    if (!main)
        return DeviceDatabase();
    auto folder = std::make_unique<PrivateTempFolder>();
    if (!folder->ok() || !DecryptToPrivateFile(manifest, *main, folder->path() + "/db"))
        return DeviceDatabase();

    bool withLog = false;
    const std::string logName = FindLogStoredName(manifest, file);
    if (!logName.empty()) {
        const Mbdb::MBFileRecord *log = manifest.FindRecord(file.path + "-wal");
        if (!log || log->storedName != logName)
            log = manifest.FindByStoredName(logName);
        // A log that cannot be decrypted still leaves the main file's rows.
        const std::string logCopy = folder->path() + "/db-wal";
        if (log && DecryptToPrivateFile(manifest, *log, logCopy))
            withLog = ZVGetFileSize(logCopy.c_str()) > 0;
        if (!withLog)
            ::unlink(logCopy.c_str());
    }
    DeviceDatabase db = DeviceDatabase::OpenPrivateCopy(std::move(folder), withLog);
    if (!db && withLog) {
        // A damaged log: the main file alone, decrypted afresh.
        folder = std::make_unique<PrivateTempFolder>();
        if (folder->ok() && DecryptToPrivateFile(manifest, *main, folder->path() + "/db"))
            db = DeviceDatabase::OpenPrivateCopy(std::move(folder), false);
    }
    return db;
}

uint64_t StoredFileSize(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    if (manifest.fileKeys()) {
        uint64_t size = 0;
        return DecryptedStoredSize(manifest, record, size) ? size : 0;
    }
    return ZVGetFileSize(StoredFilePath(manifest, record.storedName).c_str());
}

}  // namespace zvib
