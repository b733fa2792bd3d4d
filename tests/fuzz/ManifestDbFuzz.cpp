// libFuzzer target: a Manifest.db of arbitrary bytes, loaded as a backup's
// manifest. Whatever rows come through, the records and their lookups agree.
#include "FuzzSupport.h"
#include "Mbdb.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Its rows hold keyed archives, whose nesting libplist follows on the stack.
    if (size > fuzzsupport::kDatabaseInputCap)
        return 0;
    fuzzsupport::WriteScratch("Manifest.db", data, size);

    zvib::Mbdb manifest;
    const bool accepted = manifest.LoadManifestDb(fuzzsupport::ScratchFolder());
    if (!accepted && manifest.recordCount() != 0)
        std::abort();
    if (manifest.storeLayout() != zvib::Mbdb::StoreLayout::Nested)
        std::abort();

    size_t walked = 0;
    manifest.ForEachPath([&](size_t index, std::string_view, std::string_view path) {
        const zvib::Mbdb::MBFileRecord *record = manifest.RecordAt(index);
        if (index != walked++ || !record || record->path != path)
            std::abort();
        // Stored names become paths below the backup folder: letters and digits only.
        if (record->storedName.size() < 2 ||
            record->storedName.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
            std::abort();
        const zvib::Mbdb::MBFileRecord *found = manifest.FindRecord(record->path);
        if (!found || found->path != record->path)
            std::abort();
    });
    if (walked != manifest.recordCount() || manifest.records().size() != walked)
        std::abort();
    return 0;
}
