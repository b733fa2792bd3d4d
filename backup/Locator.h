// Stored-file paths, and reading whole property-list files.
#ifndef ZV_LOCATOR_H
#define ZV_LOCATOR_H

#include "PlistGuard.h"
#include "PlistTree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zvib {

class Mbdb;

// The full path of a stored file of this backup.
std::string StoredFilePath(const Mbdb &manifest, const std::string &storedName);

// The stored-file path of the record with exactly this relative path, or ""
// when no record has it.
std::string LocateStoredFile(const Mbdb &manifest, const std::string &relativePath);

// A plist tree (binary or XML) read from the file, or NULL. Caller frees it.
// Only a plain file (no link, FIFO or device), and with `insideFolder` only
// one lying below that folder; a file past `limits` is refused and noted
// as a read problem.
plist_t ReadPlistFile(const std::string &path, const PlistLimits &limits, const char *insideFolder = nullptr);

// A plist tree parsed from bytes in memory (binary or XML), or NULL; bytes
// past `limits` are refused as ReadPlistFile does.
plist_t ParsePlistBytes(const char *data, size_t size, const PlistLimits &limits = kDeviceListLimits);

}  // namespace zvib

#endif
