// The problems kept beside each entry: a slot per category, however many
// categories the library reads, and one for the backup's own files.
#include "PlistTree.h"
#include "ReadProblem.h"
#include "ZV_IB_Keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct EntryDelete {
    void operator()(BackupEntry *entry) const { zvib::DeleteEntryMemory(entry); }
};

// (kind, problem) of each dictionary of the list, in its order.
std::vector<std::pair<uint64_t, uint64_t>> Listed(const BackupEntry &entry)
{
    zvib::PlistTree list(zvib::EntryProblemList(entry));
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (uint32_t i = 0; i < plist_array_get_size(list.get()); ++i) {
        plist_t item = plist_array_get_item(list.get(), i);
        uint64_t kind = 999, problem = 999;
        plist_get_uint_val(plist_dict_get_item(item, ZV_KEY_PROBLEM_KIND), &kind);
        plist_get_uint_val(plist_dict_get_item(item, ZV_KEY_PROBLEM_PROBLEM), &problem);
        out.emplace_back(kind, problem);
    }
    return out;
}

// Regression: the backup's files once had the slot after the eleventh
// category, which a twelfth category would have shared.
TEST(EntryProblems, EveryCategoryAndTheBackupFilesKeepTheirOwnProblem)
{
    for (size_t categories : {size_t(11), size_t(13)}) {
        std::unique_ptr<BackupEntry, EntryDelete> entry(zvib::NewEntry(categories));
        ASSERT_TRUE(entry);
        std::vector<std::pair<uint64_t, uint64_t>> expected;
        for (size_t kind = 0; kind < categories; ++kind) {
            zvib::SetEntryProblem(*entry, int32_t(kind), ReadRefused);
            expected.emplace_back(kind, ReadRefused);
        }
        zvib::SetEntryProblem(*entry, KindReadProblems, ReadStopped);
        expected.emplace_back(KindReadProblems, ReadStopped);
        // Numbers that are no category are not kept.
        zvib::SetEntryProblem(*entry, int32_t(categories), ReadDamaged);
        zvib::SetEntryProblem(*entry, -1, ReadDamaged);
        EXPECT_EQ(Listed(*entry), expected) << categories << " categories";
    }
}

TEST(EntryProblems, CompleteReadingsAreNotListed)
{
    std::unique_ptr<BackupEntry, EntryDelete> entry(zvib::NewEntry(13));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(Listed(*entry).empty());
    zvib::SetEntryProblem(*entry, 12, ReadLogMissing);
    zvib::SetEntryProblem(*entry, 3, ReadStopped);
    zvib::SetEntryProblem(*entry, 3, ReadComplete);  // a later complete reading clears it
    EXPECT_EQ(Listed(*entry), (std::vector<std::pair<uint64_t, uint64_t>>{{12, ReadLogMissing}}));
}

}  // namespace
