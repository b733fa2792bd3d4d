// Writes real backup folders: manifest, property lists and stored files.
#include "BackupBuilder.h"

#include "PlistTree.h"

#include <gcrypt.h>
#include <plist/plist.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace sample {

namespace {

// Unix time of 2001-01-01 00:00 UTC, the zero point of property-list dates.
constexpr int64_t kPlistDateEpoch = 978307200;

using Plist = zvib::PlistTree;

// Mode words keep the file type in their top bits and permissions below, so masking with 0170000
// leaves the type alone: 0040755 gives 0040000, a directory, while the default 0100644 gives
// 0100000, a regular file.
bool IsDirectoryMode(uint16_t mode)
{
    return (mode & 0170000) == 0040000;
}

// Appends the low `bytes` bytes of value, most significant first, and drops higher bits.
// PutBe(out, 0x1234, 4) appends 00 00 12 34.
void PutBe(std::string &out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Length-framed value; an empty one is written as 0xFFFF, as devices do.
void PutFramed(std::string &out, const std::string &value)
{
    if (value.empty()) {
        PutBe(out, 0xFFFF, 2);
        return;
    }
    // A length of 0xFFFF would read back as the empty marker and a larger one does not fit in two
    // bytes, so 65534 is the longest value. "abc" becomes 00 03 61 62 63.
    if (value.size() >= 0xFFFF) {
        std::fprintf(stderr, "sample backup: manifest value too long (%zu bytes)\n", value.size());
        std::abort();
    }
    PutBe(out, value.size(), 2);
    out += value;
}

std::string Sha1(const std::string &bytes)
{
    // libgcrypt must be initialised before its first use, and once per process. call_once makes
    // concurrent first callers wait, and the query inside leaves the library alone if the host
    // program has already set it up.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
    unsigned char digest[20];
    gcry_md_hash_buffer(GCRY_MD_SHA1, digest, bytes.data(), bytes.size());
    // The result is 20 raw bytes, not hex. The explicit size matters because a digest may contain
    // zero bytes.
    return std::string(reinterpret_cast<char *>(digest), sizeof digest);
}

// The tree stays with the caller; only libplist's output buffer is released here, by the function
// that matches the encoder. If encoding yields no buffer, the result is an empty string.
std::string Serialize(plist_t root, bool binary)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    std::string out;
    if (binary) {
        plist_to_bin(root, &bytes, &length);
        if (bytes)
            out.assign(bytes, length);
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(root, &bytes, &length);
        if (bytes)
            out.assign(bytes, length);
        plist_to_xml_free(bytes);
    }
    return out;
}

plist_t DateNode(int64_t unixSeconds)
{
    // 1425200587 becomes 446893387. The count is narrowed to 32 bits because that is what libplist
    // accepts.
    return plist_new_date(static_cast<int32_t>(unixSeconds - kPlistDateEpoch), 0);
}

// Creates each prefix of the path in turn: "/a/b" tries "/a", then "/a/b". The search starts one
// past the previous slash, so a leading slash never yields an empty prefix. An empty path means
// the current directory and succeeds.
bool MakeFolders(const std::string &path)
{
    if (path.empty())
        return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the final check makes
    // sure the path really is a directory.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string StoredNameOf(const std::string &domain, const std::string &path)
{
    const std::string digest = Sha1(domain + "-" + path);
    static const char hex[] = "0123456789abcdef";
    std::string name;
    // The unsigned type keeps bytes of 0x80 and above from becoming negative table indexes. 0xA3
    // gives "a3", so the name has 40 characters.
    for (unsigned char c : digest) {
        name.push_back(hex[c >> 4]);
        name.push_back(hex[c & 0x0F]);
    }
    return name;
}

std::string EncodeMbdb(const std::vector<FileEntry> &entries)
{
    // The length is passed explicitly because the header ends in a zero byte, which would
    // otherwise cut the string short.
    std::string out("mbdb\x05\x00", 6);
    uint64_t position = 0;
    for (const FileEntry &e : entries) {
        ++position;
        const bool directory = IsDirectoryMode(e.mode);
        // Fields carry no tags, so a reader finds them by order and width alone; moving or
        // resizing one shifts whatever follows.
        PutFramed(out, e.domain);
        PutFramed(out, e.path);
        PutFramed(out, e.linkTarget);
        // A set dataHash wins even when it is empty, which writes the 0xFFFF marker. Write() sets
        // it before encrypting, so the hash here is then of the plain bytes.
        PutFramed(out, e.dataHash ? *e.dataHash : (directory ? std::string() : Sha1(e.contents)));
        PutFramed(out, e.encryptionKey);
        PutBe(out, e.mode, 2);
        // Numbering starts at 1, so the third entry without an inode gets 3. Entries with their
        // own inode still advance the count.
        PutBe(out, e.inode ? e.inode : position, 8);
        PutBe(out, e.userId, 4);
        PutBe(out, e.groupId, 4);
        PutBe(out, e.modifiedUnix, 4);
        PutBe(out, e.modifiedUnix, 4);  // accessed
        PutBe(out, e.modifiedUnix, 4);  // changed
        PutBe(out, e.fileLength ? *e.fileLength : (directory ? 0 : e.contents.size()), 8);
        out.push_back(static_cast<char>(e.protectionClass));
        // The count takes a single byte, so 256 would be written as 0 and the properties after it
        // would be read as the next record.
        if (e.properties.size() > 255) {
            std::fprintf(stderr, "sample backup: more than 255 properties on %s\n", e.path.c_str());
            std::abort();
        }
        out.push_back(static_cast<char>(e.properties.size()));
        for (const auto &property : e.properties) {
            PutFramed(out, property.first);
            PutFramed(out, property.second);
        }
    }
    return out;
}

std::string EncodeInfoPlist(const DeviceFacts &facts)
{
    // plist_dict_set_item hands each new node over to the dictionary, so the values need no
    // release of their own.
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "Build Version", plist_new_string("12B440"));
    if (facts.deviceName) {
        plist_dict_set_item(root.get(), "Device Name", plist_new_string(facts.deviceName->c_str()));
        plist_dict_set_item(root.get(), "Display Name", plist_new_string(facts.deviceName->c_str()));
    }
    if (facts.lastBackupUnix)
        plist_dict_set_item(root.get(), "Last Backup Date", DateNode(*facts.lastBackupUnix));
    plist_dict_set_item(root.get(), "Product Type", plist_new_string("iPhone7,2"));
    if (facts.productVersion)
        plist_dict_set_item(root.get(), "Product Version", plist_new_string(facts.productVersion->c_str()));
    if (facts.serialNumber)
        plist_dict_set_item(root.get(), "Serial Number", plist_new_string(facts.serialNumber->c_str()));
    plist_dict_set_item(root.get(), "Unique Identifier", plist_new_string("0f3c1a5d9e2b4c7a8d6e5f4a3b2c1d0e9f8a7b6c"));
    return Serialize(root.get(), facts.binaryPlists);
}

std::string EncodeTextDictionary(const std::vector<std::pair<std::string, std::string>> &entries)
{
    // Objects: the dictionary, its keys, then its texts; one-byte references,
    // two-byte offsets.
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    // The low four bits of the marker hold the count, and 15 there would announce a separate count
    // object. Entries after the fourteenth are left out.
    const size_t n = entries.size() < 15 ? entries.size() : 14;
    offsets.push_back(out.size());
    out += static_cast<char>(0xD0 | n);
    // The dictionary is object 0, keys are 1 to n and texts n+1 to 2n. For two entries this gives
    // D2 01 02 03 04, so the keys must be appended before the texts below.
    for (size_t i = 0; i < 2 * n; ++i)
        out += static_cast<char>(1 + i);
    auto text = [&](const std::string &value) {
        offsets.push_back(out.size());
        const size_t length = value.size() < 256 ? value.size() : 255;
        // "abc" becomes 53 61 62 63. From 15 characters on, the length follows as a one-byte
        // integer: 20 characters start with 5F 10 14. Longer texts are cut at 255.
        if (length < 15) {
            out += static_cast<char>(0x50 | length);
        } else {
            out += '\x5F';
            out += '\x10';
            out += static_cast<char>(length);
        }
        out.append(value, 0, length);
    };
    for (size_t i = 0; i < n; ++i)
        text(entries[i].first);
    for (size_t i = 0; i < n; ++i)
        text(entries[i].second);
    // For one entry "a" to "bc" the objects start at 8, 11 and 13 and the table at 16. Even 14
    // full-length entries end at byte 7261, so two-byte offsets suffice.
    const size_t table = out.size();
    for (size_t offset : offsets) {
        out += static_cast<char>(offset >> 8);
        out += static_cast<char>(offset & 0xFF);
    }
    auto bigEndian64 = [&](uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    // The trailer is exactly 32 bytes (6 + 1 + 1 + 3 × 8) and readers locate it from the end of
    // the data, so nothing may be appended after it.
    out.append(6, '\0');
    out += '\x02';  // offset size
    out += '\x01';  // reference size
    bigEndian64(offsets.size());
    bigEndian64(0);  // the top object
    bigEndian64(table);
    return out;
}

std::string EncodeManifestPlist(const DeviceFacts &facts, const std::string &keybag, const std::string &manifestKey)
{
    Plist root(plist_new_dict());
    if (!keybag.empty())
        plist_dict_set_item(root.get(), "BackupKeyBag", plist_new_data(keybag.data(), keybag.size()));
    // Write() passes a key just for an encrypted Db backup; in the Mbdb format the string is empty
    // and the entry is omitted.
    if (!manifestKey.empty())
        plist_dict_set_item(root.get(), "ManifestKey", plist_new_data(manifestKey.data(), manifestKey.size()));
    plist_dict_set_item(root.get(), "Applications", plist_new_dict());
    if (facts.lastBackupUnix)
        plist_dict_set_item(root.get(), "Date", DateNode(*facts.lastBackupUnix));
    if (facts.isEncrypted)
        plist_dict_set_item(root.get(), "IsEncrypted", plist_new_bool(*facts.isEncrypted ? 1 : 0));
    plist_dict_set_item(root.get(), "Version", plist_new_string("9.1"));
    plist_dict_set_item(root.get(), "WasPasscodeSet", plist_new_bool(0));
    return Serialize(root.get(), facts.binaryPlists);
}

bool WriteFileBytes(const std::string &path, const std::string &bytes)
{
    if (!MakeFolders(ParentOf(path)))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so an error such as a full disk may surface only here. The
    // stream is therefore tested after the close.
    out.close();
    return static_cast<bool>(out);
}

void Exec(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first failure. Its message is
    // allocated by SQLite, hence sqlite3_free.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sample backup: SQL failed: %s\n  in: %.300s\n", error ? error : "?", sql.c_str());
        sqlite3_free(error);
        std::abort();
    }
}

BackupBuilder::BackupBuilder(std::string folder) : folder_(std::move(folder))
{
    // Other methods append names straight to folder_, so it must end in a slash. An empty folder
    // becomes "/".
    if (folder_.empty() || folder_.back() != '/')
        folder_.push_back('/');
}

void BackupBuilder::AddFile(const std::string &domain, const std::string &path, const std::string &contents)
{
    FileEntry entry;
    entry.domain = domain;
    entry.path = path;
    entry.contents = contents;
    entries_.push_back(std::move(entry));
}

void BackupBuilder::AddEntry(FileEntry entry)
{
    entries_.push_back(std::move(entry));
}

FileEntry *BackupBuilder::Find(const std::string &domain, const std::string &path)
{
    // Adding never replaces an entry with the same domain and path, so searching backwards finds
    // the newest. The pointer refers into entries_ and may dangle after the next AddFile, AddEntry
    // or ClearEntries.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->domain == domain && it->path == path)
            return &*it;
    return nullptr;
}

bool BackupBuilder::AddDatabase(const std::string &domain, const std::string &path,
                                const std::function<void(sqlite3 *)> &fill)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/restavio-sample-XXXXXX";
    // mkstemp replaces the six X's in place and creates the file, which reserves the name. The
    // descriptor is not needed afterwards because SQLite opens the file by name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);

    bool ok = false;
    sqlite3 *db = nullptr;
    // No create flag is needed: the file exists, and SQLite treats a zero-length file as a new,
    // empty database.
    if (sqlite3_open_v2(pattern.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // A rollback journal keeps every page in the main file once closed,
        // so the stored copy needs no companion files.
        Exec(db, "PRAGMA journal_mode=DELETE;");
        fill(db);
        ok = true;
    }
    // Closing comes before the file is read back. It reports an error if `fill` left a prepared
    // statement unfinalized, and then nothing is added.
    if (sqlite3_close(db) != SQLITE_OK)
        ok = false;

    std::string bytes;
    if (ok) {
        std::ifstream in(pattern, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ok = static_cast<bool>(in) || in.eof();
    }
    ::unlink(pattern.c_str());
    if (ok)
        AddFile(domain, path, bytes);
    return ok;
}

bool BackupBuilder::Write() const
{
    if (!MakeFolders(folder_.substr(0, folder_.size() - 1)))
        return false;
    // Encryption replaces contents, lengths and keys in this copy, so entries_ keeps its plain
    // bytes and Write() can run again.
    std::vector<FileEntry> entries = entries_;
    std::optional<BackupEncryption> encrypted;
    DeviceFacts written = facts;
    if (encryption) {
        encrypted.emplace(*encryption);
        written.isEncrypted = true;
        for (FileEntry &e : entries) {
            // Directories and symbolic links have no file data to encrypt, so they get no
            // generated key.
            if (IsDirectoryMode(e.mode) || (e.mode & 0170000) == 0120000)
                continue;
            // Length and hash must be taken before EncryptFile replaces the contents, otherwise
            // the manifest would describe the encrypted bytes. Values already set are kept.
            if (!e.fileLength)
                e.fileLength = e.contents.size();
            if (!e.dataHash)
                e.dataHash = Sha1(e.contents);
            // A class outside 1 to 11 is encrypted under class 4, while the manifest record keeps
            // the original number.
            const uint32_t cls = e.protectionClass >= 1 && e.protectionClass <= 11 ? e.protectionClass : 4;
            std::string key;
            e.contents = encrypted->EncryptFile(e.contents, cls, !e.unpadded, key);
            // A key set beforehand stays in the record, although the contents were encrypted with
            // the generated one.
            if (e.encryptionKey.empty() && !e.leaveOutKey)
                e.encryptionKey = key;
        }
    }
    bool ok = true;
    for (const FileEntry &e : entries) {
        if (!e.writeStoredFile || IsDirectoryMode(e.mode))
            continue;
        const std::string name = StoredNameOf(e.domain, e.path);
        // A name starting "ab12" goes to "ab/ab12..." in the Db format and directly into the
        // folder for Mbdb.
        const std::string path = format == ManifestFormat::Db ? folder_ + name.substr(0, 2) + "/" + name : folder_ + name;
        // The write stands left of && so that it still runs after an earlier failure; one bad file
        // does not stop the rest.
        ok = WriteFileBytes(path, e.contents) && ok;
    }
    std::string manifestKey;
    if (format == ManifestFormat::Mbdb) {
        ok = WriteFileBytes(folder_ + "Manifest.mbdb", EncodeMbdb(entries)) && ok;
    } else if (encrypted) {
        // The manifest database is written plain beside, then encrypted whole.
        const std::string plainPath = folder_ + ".manifest-plain.db";
        // SQLite needs a real file to build the database in. The plain file is removed once its
        // bytes are in memory, whether or not the write succeeded.
        bool plainWritten = WriteManifestDbFile(plainPath, entries);
        std::string plain;
        if (plainWritten) {
            std::ifstream in(plainPath, std::ios::binary);
            plain.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ::unlink(plainPath.c_str());
        ok = plainWritten && WriteFileBytes(folder_ + "Manifest.db", encrypted->EncryptManifest(plain)) && ok;
        manifestKey = encrypted->manifestKey();
    } else {
        // Without encryption the working copy equals the builder's own entries, so the builder can
        // be passed directly.
        ok = WriteManifestDb(*this) && ok;
    }
    // Uses the adjusted copy of the facts, so an encrypted backup says IsEncrypted even when
    // `facts` still holds false.
    ok = WriteFileBytes(folder_ + "Info.plist", EncodeInfoPlist(written)) && ok;
    ok = WriteFileBytes(folder_ + "Manifest.plist",
                        EncodeManifestPlist(written, encrypted ? encrypted->keybag() : std::string(), manifestKey)) &&
        ok;
    return ok;
}

}  // namespace sample
