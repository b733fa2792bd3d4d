// Per-thread problem notes and their place beside each BackupEntry.
#include "ReadProblem.h"
#include "ZV_IB_Keys.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace zvib {

namespace {

// Keeps the largest problem number of the reading under way in one variable per thread, and the
// collected results in a block placed behind each BackupEntry. NoteReadProblem raises the number,
// a ReadProblemScope isolates one reading, and SetEntryProblem stores a result that
// EntryProblemList later turns into a property list. The accessors reach the block by a cast, so
// they need an entry made by NewEntry.
thread_local int32_t current = ReadComplete;

// The program only ever sees the BackupEntry at the start; the problems of
// its categories live right behind it in the same allocation.
struct EntryWithProblems {
    // Must stay the first member: Outer turns the entry's address straight into the address of
    // this struct.
    BackupEntry entry;
    size_t categories;
    std::unique_ptr<std::atomic<int32_t>[]> problems;  // one per category
    std::atomic<int32_t> backupFiles;
    std::atomic<bool> unlockCancel;
    Kind *readers[kPrivateReaderSlots];
    std::string productVersion;
};

EntryWithProblems *Outer(const BackupEntry &entry)
{
    return reinterpret_cast<EntryWithProblems *>(const_cast<BackupEntry *>(&entry));
}

}  // namespace

void NoteReadProblem(int32_t problem)
{
    // Gravity is the numeric order of the codes, so a new code must be numbered by how grave it
    // is.
    if (problem > current)
        current = problem;
}

ReadProblemScope::ReadProblemScope() : outer_(current)
{
    current = ReadComplete;
}

ReadProblemScope::~ReadProblemScope()
{
    current = outer_;
}

int32_t ReadProblemScope::problem() const
{
    // Reads the thread's shared value, so ask on the scope's own thread and after inner scopes
    // have ended.
    return current;
}

BackupEntry *NewEntry(size_t categories)
{
    std::unique_ptr<std::atomic<int32_t>[]> problems(new (std::nothrow) std::atomic<int32_t>[categories]());
    void *memory = problems ? std::calloc(1, sizeof(EntryWithProblems)) : nullptr;
    // If only the second allocation failed, the unique_ptr frees the array on return.
    if (!memory)
        return nullptr;
    auto *outer = new (memory) EntryWithProblems{};
    outer->categories = categories;
    outer->problems = std::move(problems);
    return &outer->entry;
}

void DeleteEntryMemory(BackupEntry *entry)
{
    if (!entry)
        return;
    EntryWithProblems *outer = Outer(*entry);
    // The struct was built by placement new in calloc memory, so it is destroyed by hand and then
    // freed, not deleted.
    outer->~EntryWithProblems();
    std::free(outer);
}

void SetEntryProblem(BackupEntry &entry, int32_t slot, int32_t problem)
{
    EntryWithProblems *outer = Outer(entry);
    // Tested before the range check, because this slot has its own field outside the array; other
    // slots out of range are ignored.
    if (slot == KindReadProblems)
        outer->backupFiles.store(problem, std::memory_order_relaxed);
    else if (slot >= 0 && size_t(slot) < outer->categories)
        outer->problems[slot].store(problem, std::memory_order_relaxed);
}

Kind *&PrivateReader(BackupEntry &entry, int slot)
{
    return Outer(entry)->readers[slot];
}

std::string &EntryProductVersion(BackupEntry &entry)
{
    return Outer(entry)->productVersion;
}

std::atomic<bool> &UnlockCancelFlag(BackupEntry &entry)
{
    return Outer(entry)->unlockCancel;
}

RecordList EntryProblemList(const BackupEntry &entry)
{
    plist_t list = plist_new_array();
    const EntryWithProblems *outer = Outer(entry);
    const auto add = [list](uint64_t kind, int32_t problem) {
        if (problem == ReadComplete)
            return;
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, ZV_KEY_PROBLEM_KIND, plist_new_uint(kind));
        plist_dict_set_item(item, ZV_KEY_PROBLEM_PROBLEM, plist_new_uint(static_cast<uint64_t>(problem)));
        plist_array_append_item(list, item);
    };
    // The categories in their order, then the backup's own files.
    for (size_t slot = 0; slot < outer->categories; ++slot)
        add(slot, outer->problems[slot].load(std::memory_order_relaxed));
    add(KindReadProblems, outer->backupFiles.load(std::memory_order_relaxed));
    return list;
}

}  // namespace zvib
