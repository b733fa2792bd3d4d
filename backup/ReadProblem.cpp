// Per-thread problem notes and their place beside each BackupEntry.
#include "ReadProblem.h"
#include "ZV_IB_Keys.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace zvib {

namespace {

thread_local int32_t current = ReadComplete;

// The program only ever sees the BackupEntry at the start; the problems of
// its categories live right behind it in the same allocation.
struct EntryWithProblems {
    BackupEntry entry;
    std::atomic<int32_t> problems[kBackupFilesSlot + 1];
    std::atomic<bool> unlockCancel;
};

EntryWithProblems *Outer(const BackupEntry &entry)
{
    return reinterpret_cast<EntryWithProblems *>(const_cast<BackupEntry *>(&entry));
}

}  // namespace

void NoteReadProblem(int32_t problem)
{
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
    return current;
}

BackupEntry *NewEntry()
{
    void *memory = std::calloc(1, sizeof(EntryWithProblems));
    if (!memory)
        return nullptr;
    auto *outer = new (memory) EntryWithProblems{};
    return &outer->entry;
}

void DeleteEntryMemory(BackupEntry *entry)
{
    if (!entry)
        return;
    EntryWithProblems *outer = Outer(*entry);
    outer->~EntryWithProblems();
    std::free(outer);
}

void SetEntryProblem(BackupEntry &entry, int slot, int32_t problem)
{
    if (slot >= 0 && slot <= kBackupFilesSlot)
        Outer(entry)->problems[slot].store(problem, std::memory_order_relaxed);
}

std::atomic<bool> &UnlockCancelFlag(BackupEntry &entry)
{
    return Outer(entry)->unlockCancel;
}

RecordList EntryProblemList(const BackupEntry &entry)
{
    plist_t list = plist_new_array();
    const EntryWithProblems *outer = Outer(entry);
    for (int slot = 0; slot <= kBackupFilesSlot; ++slot) {
        const int32_t problem = outer->problems[slot].load(std::memory_order_relaxed);
        if (problem == ReadComplete)
            continue;
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, ZV_KEY_PROBLEM_KIND,
                            plist_new_uint(slot == kBackupFilesSlot ? KindReadProblems : slot));
        plist_dict_set_item(item, ZV_KEY_PROBLEM_PROBLEM, plist_new_uint(static_cast<uint64_t>(problem)));
        plist_array_append_item(list, item);
    }
    return list;
}

}  // namespace zvib
