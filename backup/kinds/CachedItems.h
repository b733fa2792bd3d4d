// What the caching kinds share: turning their item list into a RecordList,
// and finding the stored files of media items.
#ifndef ZV_CACHED_ITEMS_H
#define ZV_CACHED_ITEMS_H

#include "../Locator.h"
#include "../Mbdb.h"
#include "../crypto/StoredCrypto.h"
#include "../../utility/ZVTool.h"
#include "ZV_IB.h"

#include <cstddef>
#include <vector>

namespace zvib {

// NULL for an empty item list (the caching kinds' "nothing read"); otherwise
// an array of the dictionaries that `fill`(item, index) gives, in item order.
// `fill` returns an empty PlistTree for an item the caller's filter leaves
// out. Everything is owned until handed out, since filling can throw.
template <class Item, class Fill>
RecordList BuildRecordList(const std::vector<Item> &items, Fill fill)
{
    if (items.empty())
        return nullptr;
    PlistTree result(plist_new_array());
    for (size_t i = 0; i < items.size(); ++i) {
        if (PlistTree dict = fill(items[i], i))
            plist_array_append_item(result.get(), dict.release());
    }
    return result.release();
}

// Sets each media item's stored-file path (by its device path), size and
// modification time; an item whose file the manifest lacks, or whose stored
// file is not a plain file in the backup folder, keeps an empty path rather
// than showing as an empty file. A symbolic link stands for no file: what
// it points at lies outside the backup, and its own bytes are no photo.
template <class Asset>
void LocateAssets(const Mbdb &manifest, std::vector<Asset> &assets)
{
    for (Asset &asset : assets) {
        const Mbdb::MBFileRecord *record = manifest.FindRecord(asset.queryPath);
        if (!record) {
            asset.path.clear();
            continue;
        }
        asset.path = StoredFilePath(manifest, record->storedName);
        // Listed but gone from the backup folder: not an empty file.
        if (!ZVIsPlainFile(asset.path.c_str())) {
            asset.path.clear();
            continue;
        }
        asset.modified = record->modifiedSeconds;
        // The plaintext size in an unlocked backup.
        asset.size = StoredFileSize(manifest, *record);
    }
}

}  // namespace zvib

#endif
