// One file written by an export: it grows under a temporary name in the
// target folder, locked, and takes its real name only when complete, and it
// never replaces a file that is there already (a clash gets " (2)", " (3)"
// ...).
#ifndef RESTAVIO_OUTPUT_FILE_H
#define RESTAVIO_OUTPUT_FILE_H

#include "ZVFileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // an uncommitted file is removed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file in `folder` (the file system's bytes, no
    // trailing slash needed). False with error() set when the folder cannot
    // take a file; "" is no folder (ENOENT).
    bool Open(const std::string &folder);

    bool Write(const char *data, size_t size);
    bool Write(const std::string &bytes) { return Write(bytes.data(), bytes.size()); }
    // Appends the whole content of the file at `source`. A missing source
    // sets error() to ENOENT.
    bool CopyFrom(const std::string &source);
    // Appends everything readable from `fd` (from its current offset); the
    // caller keeps and closes the descriptor. A negative `fd` (a source that
    // could not be opened) fails with ENOENT.
    bool CopyFromDescriptor(int fd);

    // Closes the file, sets its modification time when `modified` (seconds
    // since 1970) is not 0, and moves it to `name` in the folder, or to the
    // first free name after it. A name the file system refuses is made fit
    // (see FitFileName, then PortableFileName). False with error() set; the
    // temporary file is then gone.
    bool Commit(const std::string &name, int64_t modified = 0);

    // The final path (valid after a successful Commit).
    const std::string &path() const { return final_; }
    // The final name (last component of path()).
    std::string name() const;
    // errno of the first failure; 0 when none.
    int error() const { return error_; }

private:
    bool Fail(int error);
    void Discard();

    std::string folder_;
    std::string temp_;
    std::string final_;
    ZVFileDescriptor fd_;
    ZVFileDescriptor lock_;  // holds the temporary file's lock until it is named or gone
    int error_ = 0;
};

// Removes the temporary files of exports that were killed before they could
// (".restavio-" and six letters or digits, unlocked) from `folder`; the file
// of an export still writing is locked and stays.
void RemoveStalePartialFiles(const std::string &folder);

// The name with '/', control characters, bidirectional controls and NUL
// turned into '_' ("_" for an empty name, "." or ".."), cut at a character
// boundary so that it and a " (9999)" suffix fit in `maxBytes`; the
// extension (up to 16 bytes) stays.
std::string FitFileName(const std::string &name, size_t maxBytes);

// The name with the characters other file systems refuse (\ : * ? " < > |)
// turned into '_', and without trailing dots and spaces.
std::string PortableFileName(const std::string &name);

// "stem (n).ext" for n >= 2; the name itself for n < 2.
std::string NumberedFileName(const std::string &name, int n);

#endif
