// The private copies a database is read through when the manifest lists a
// write-ahead log beside it: the copy is made once per backup list, every
// category reading the database shares it, and it goes with the manifest.
#ifndef ZV_LOGCOPIES_H
#define ZV_LOGCOPIES_H

#include "../PrivateFolders.h"

#include <memory>
#include <string>

namespace zvib {

class Mbdb;

// A private folder holding "db" and "db-wal", copies of the two files taken
// at their sizes when opened; null when there is no room or the copy failed.
// With `owner`, the copy of the same pair (paths, sizes and times) is made
// once and shared until ReleaseLogCopies(owner).
std::shared_ptr<PrivateTempFolder> LogCopy(const std::string &mainPath, const std::string &walPath, const Mbdb *owner);

// Drops the log copies made for this manifest (called as it goes away).
void ReleaseLogCopies(const Mbdb *manifest);

}  // namespace zvib

#endif
