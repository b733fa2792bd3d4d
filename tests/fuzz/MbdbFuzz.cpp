// libFuzzer target: the manifest reader on arbitrary bytes. Whatever the
// input, the compact walk and the record objects built from it must agree.
#include "Locator.h"
#include "Mbdb.h"
#include "StoredName.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvib::Mbdb manifest;
    const bool accepted = manifest.Parse(data, size);
    if (!accepted && manifest.recordCount() != 0)
        std::abort();

    // Looking one record up first builds it alone; the rest follow.
    const zvib::Mbdb::MBFileRecord *looked = nullptr;
    if (manifest.recordCount() > 0)
        looked = manifest.FindRecord("Library/SMS/sms.db");

    // The walk over the compact form sees what the built records hold.
    size_t walked = 0;
    bool agrees = true;
    manifest.ForEachPath([&](size_t index, std::string_view domain, std::string_view path) {
        const zvib::Mbdb::MBFileRecord *r = index % 3 ? nullptr : manifest.RecordAt(index);
        if (index != walked++ || (r && (r->domain != domain || r->path != path)))
            agrees = false;
    });
    if (!agrees || walked != manifest.recordCount() || manifest.RecordAt(walked) != nullptr)
        std::abort();

    const auto &records = manifest.records();
    if (records.size() != manifest.recordCount())
        std::abort();
    size_t sms = 0;
    for (const auto &record : records) {
        if (!record || record->storedName != zvib::StoredName(record->domain, record->path))
            std::abort();
        const zvib::Mbdb::MBFileRecord *found = manifest.FindRecord(record->path);
        if (!found || found->path != record->path)
            std::abort();
        sms += record->path == "Library/SMS/sms.db";
    }
    if (manifest.databaseFiles(zvib::SmsDb).size() != sms)
        std::abort();
    if (looked && looked != manifest.FindRecord("Library/SMS/sms.db"))
        std::abort();
    return 0;
}
