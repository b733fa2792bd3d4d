// Decrypting stored files on the way in.
#include "StoredCrypto.h"

#include "BackupKeys.h"
#include "FileDecryptor.h"
#include "../Locator.h"
#include "../PlistGuard.h"
#include "../ReadProblem.h"
#include "../../utility/ZVFileDescriptor.h"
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

constexpr uint64_t kCipherBlock = 16;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The stored file itself, read-only; a link is not followed, so a file
// planted in the backup folder cannot point the read elsewhere. -1 with
// errno set (ENOENT when the backup does not hold it).
int OpenStoredForReading(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    const std::string path = StoredFilePath(manifest, record.storedName);
    ZVFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd)
        return -1;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.Reset();
        errno = EBADMSG;
        return -1;
    }
    return fd.Release();
}

// The three reasons a decryption fails, as errno values: ENOENT (the backup
// does not hold the file), ENOSPC (no room for the plaintext) or EBADMSG.
int DecryptionError(int error)
{
    switch (error) {
    case ENOENT: return ENOENT;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ENOSPC;
    default: return EBADMSG;
    }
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

// 0, or why the plaintext could not be written into `out` (DecryptionError).
int DecryptInto(const Mbdb &manifest, const Mbdb::MBFileRecord &record, int out)
{
    ZVFileDescriptor in(OpenStoredForReading(manifest, record));
    if (!in)
        return DecryptionError(errno);
    SecureBytes key = FileKeyOf(manifest, record);
    if (!key.ok())
        return EBADMSG;
    errno = 0;
    return DecryptFileTo(in.get(), out, key, record.fileLength) ? 0 : DecryptionError(errno);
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
            if (hex)
                bytes[i] = static_cast<char>((unsigned(hi) << 4) | unsigned(lo));
        }
        if (hex)
            return bytes;
    }
    // Printable key bytes are kept as they are.
    return dataForm;
}

int DecryptToPrivateFile(const Mbdb &manifest, const Mbdb::MBFileRecord &record, const std::string &target)
{
    ZVFileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out)
        return DecryptionError(errno == ENOENT ? ENOSPC : errno);
    const int error = DecryptInto(manifest, record, out.get());
    if (!out.Close() && error == 0)
        return DecryptionError(errno);
    return error;
}

int OpenDecryptedStoredFile(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    ZVFileDescriptor out(OpenAnonymousFile());
    if (!out) {
        errno = ENOSPC;
        return -1;
    }
    const int error = DecryptInto(manifest, record, out.get());
    if (error != 0 || ::lseek(out.get(), 0, SEEK_SET) != 0) {
        errno = error ? error : EBADMSG;
        return -1;
    }
    return out.Release();
}

bool DecryptedStoredSize(const Mbdb &manifest, const Mbdb::MBFileRecord &record, uint64_t &size)
{
    ZVFileDescriptor in(OpenStoredForReading(manifest, record));
    if (!in)
        return false;
    SecureBytes key = FileKeyOf(manifest, record);
    // A file the backup holds but whose key or data is not right.
    if (!key.ok() || !DecryptedSize(in.get(), key, record.fileLength, size)) {
        NoteReadProblem(ReadUndecryptable);
        return false;
    }
    return true;
}

plist_t ReadDecryptedPlist(const Mbdb &manifest, const Mbdb::MBFileRecord &record)
{
    ZVFileDescriptor in(OpenStoredForReading(manifest, record));
    struct stat st {};
    if (!in || ::fstat(in.get(), &st) != 0)
        return nullptr;
    SecureBytes key = FileKeyOf(manifest, record);
    if (!key.ok()) {
        NoteReadProblem(ReadUndecryptable);
        return nullptr;
    }
    // The same limit as for a list that is not encrypted, with room for
    // the padding, told before anything is read.
    if (uint64_t(st.st_size) > kDeviceListLimits.maxFileBytes + kCipherBlock) {
        NoteReadProblem(ReadRefused);
        return nullptr;
    }
    std::string data(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(in.get(), &data[got], data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    data.resize(got);
    uint64_t length = 0;
    plist_t tree = nullptr;
    if (DecryptInPlace(reinterpret_cast<unsigned char *>(&data[0]), data.size(), key, record.fileLength, length))
        tree = ParsePlistBytes(data.data(), size_t(length));
    else
        NoteReadProblem(ReadUndecryptable);
    WipeBytes(&data[0], data.size());
    return tree;
}

plist_t ReadStoredPlist(const Mbdb &manifest, const std::string &storedName)
{
    if (!manifest.fileKeys())
        return ReadPlistFile(StoredFilePath(manifest, storedName), kDeviceListLimits, manifest.backupFolder().c_str());
    const Mbdb::MBFileRecord *record = manifest.FindByStoredName(storedName);
    return record ? ReadDecryptedPlist(manifest, *record) : nullptr;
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
