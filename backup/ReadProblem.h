// What kept a reading from being complete. The deep parts of the library
// (the property-list guard, the query budget, the log copy) note a problem
// on the calling thread; ExtractKind and the listing collect it per
// category and per backup, and hand it out through KindReadProblems.
#ifndef ZV_READPROBLEM_H
#define ZV_READPROBLEM_H

#include "ZV_IB.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zvib {

// Notes a problem for the reading under way on this thread; the gravest
// one noted is kept.
void NoteReadProblem(int32_t problem);

// Collects the problems noted on this thread while it lives; scopes nest,
// and an inner scope's problems are not seen by the outer one.
class ReadProblemScope {
public:
    ReadProblemScope();
    ~ReadProblemScope();
    ReadProblemScope(const ReadProblemScope &) = delete;
    ReadProblemScope &operator=(const ReadProblemScope &) = delete;

    int32_t problem() const;

private:
    int32_t outer_;
};

class Kind;

// The problems of an entry's last readings: one slot per category (by its
// RecoveryKind, below `categories`) and one, KindReadProblems, for the
// backup's own files. Entries come from NewEntry only.
BackupEntry *NewEntry(size_t categories);
void DeleteEntryMemory(BackupEntry *entry);
void SetEntryProblem(BackupEntry &entry, int32_t slot, int32_t problem);

// The readers of the categories added after BackupEntry's layout was fixed
// live behind the entry too, in these slots (0 for the first of them).
constexpr int kPrivateReaderSlots = 16;
// The reader in one of the entry's private slots, null until made.
Kind *&PrivateReader(BackupEntry &entry, int slot);

// "Product Version" of the entry's Info.plist; empty when it has none.
std::string &EntryProductVersion(BackupEntry &entry);

// The entry's cancel flag for a running unlock (CancelUnlock).
std::atomic<bool> &UnlockCancelFlag(BackupEntry &entry);

// The pseudo-kind's RecordList for the entry.
RecordList EntryProblemList(const BackupEntry &entry);

}  // namespace zvib

#endif
