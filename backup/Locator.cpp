// Stored-file paths and whole property-list files.
#include "Locator.h"

#include "Mbdb.h"
#include "ReadProblem.h"
#include "ZVTool.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace zvib {

std::string StoredFilePath(const Mbdb &manifest, const std::string &storedName)
{
    const std::string &folder = manifest.backupFolder();
    if (manifest.storeLayout() == Mbdb::StoreLayout::Nested && storedName.size() > 2)
        return folder + storedName.substr(0, 2) + "/" + storedName;
    return folder + storedName;
}

std::string LocateStoredFile(const Mbdb &manifest, const std::string &relativePath)
{
    const Mbdb::MBFileRecord *record = manifest.FindRecord(relativePath);
    if (!record)
        return std::string();
    return StoredFilePath(manifest, record->storedName);
}

plist_t ReadPlistFile(const std::string &path, const PlistLimits &limits, const char *insideFolder)
{
    uint64_t size = 0;
    ZVFile file(ZVOpenPlainFile(path.c_str(), insideFolder, &size));
    if (!file) {
        // A link, FIFO or device where a list should be is noted; a missing
        // file is simply absent.
        if (ZVIsFileExists(path.c_str()))
            NoteReadProblem(ReadRefused);
        return nullptr;
    }
    if (size == 0)
        return nullptr;
    if (size > limits.maxFileBytes) {
        NoteReadProblem(ReadRefused);
        return nullptr;
    }
    std::vector<char> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (...) {
        return nullptr;
    }
    // The file may have shrunk since its size was taken: parse what came.
    // It never reads past the size taken at the open.
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    file.reset();
    // The bytes in hand decide the encoding, so a file replaced between two
    // opens cannot be parsed with the wrong reader.
    return ParsePlistBounded(bytes.data(), got, limits);
}

plist_t ParsePlistBytes(const char *data, size_t size, const PlistLimits &limits)
{
    return ParsePlistBounded(data, size, limits);
}

}  // namespace zvib
