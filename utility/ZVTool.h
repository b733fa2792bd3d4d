// ZV_Tool: the small file and text helpers that the library and the program share.
// Every path is UTF-8. Every function is safe to call from several threads at once.
#ifndef ZV_TOOL_H
#define ZV_TOOL_H

#include <cstdint>
#include <cstdio>
#include <memory>

// Non-zero when a file (of any kind, folders included) exists at the path.
int ZVIsFileExists(const char *utf8Path);

// Non-zero when the path names a plain file itself, not a symbolic link to one.
int ZVIsPlainFile(const char *utf8Path);

// The file's size in bytes; 0 for a missing file as well as for an empty one.
uint64_t ZVGetFileSize(const char *utf8Path);

// Non-zero when the host stores numbers little-endian.
int ZVIsLittleEndian();

// The text as zero-terminated UTF-16. The string stays valid for the rest of
// the calling thread's life (a per-thread pool); callers never free it.
// `sideValue` may be NULL; it is set to 0 and means nothing.
const char16_t *ZVUtf82Unicode(const char *utf8, int32_t *sideValue);

// The UTF-16 text as new UTF-8, allocated with malloc; the caller frees it.
// Unpaired surrogates become U+FFFD.
char *ZVUnicode2Utf8(const char16_t *wide);

// Opens a file by its UTF-8 path with an fopen mode ("rb", "wb", ...).
// This is the one way the library and the program open files by name.
FILE *ZVOpenFile(const char *utf8Path, const char *mode);

// Opens a plain file for reading the way files of an untrusted folder are
// opened: a symbolic link as the last component is not followed, a FIFO or
// device is refused without blocking, and with `insideFolder` the file as
// opened (every link resolved) must lie below that folder. NULL otherwise.
// `size` (may be NULL) receives the file's size at the open.
FILE *ZVOpenPlainFile(const char *path, const char *insideFolder, uint64_t *size);

// The same as a descriptor (O_RDONLY, close-on-exec), or -1 with errno set
// (EINVAL for a file that is not plain or not inside the folder).
int ZVOpenPlainFileDescriptor(const char *path, const char *insideFolder, uint64_t *size);

// Writes all `size` bytes to `fd`, going on after short writes and signals;
// false (errno set) when the descriptor refuses, e.g. a full disk.
bool ZVWriteAll(int fd, const void *data, size_t size);

struct ZVFileCloser {
    void operator()(FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};
using ZVFile = std::unique_ptr<FILE, ZVFileCloser>;

#endif
