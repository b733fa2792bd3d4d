// libFuzzer target: keyed archives on arbitrary bytes, through the manifest
// row decoder and through every typed read on every archived object.
#include "FuzzSupport.h"
#include "modern/KeyedArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The data form is the bytes themselves or their hexadecimal digits.
void CheckDataForm(const std::string &bytes)
{
    const std::string form = zvib::ManifestDataForm(bytes);
    if (form != bytes && form.size() != bytes.size() * 2)
        std::abort();
}

void ReadObject(const zvib::KeyedArchive &archive, plist_t object)
{
    static const char *const keys[] = {"$class", "NS.string", "NS.data", "NS.objects", "Size", "Digest", ""};
    archive.ClassName(object);
    for (const char *key : keys) {
        archive.Member(object, key);
        archive.Integer(object, key);
        archive.String(object, key);
        if (const auto data = archive.Data(object, key))
            CheckDataForm(*data);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > fuzzsupport::kPlistInputCap)
        return 0;

    if (const auto info = zvib::DecodeManifestFile(data, size)) {
        CheckDataForm(info->digest);
        CheckDataForm(info->encryptionKey);
    }

    const zvib::KeyedArchive archive(data, size);
    if (!archive.valid())
        return 0;
    ReadObject(archive, archive.root());
    // Every object of the archive, reached the way references reach it,
    // and one reference past the end.
    plist_t objects = plist_get_parent(archive.root());
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return 0;
    const uint32_t count = plist_array_get_size(objects);
    for (uint32_t i = 0; i <= count && i < 512; ++i) {
        plist_t uid = plist_new_uid(i);
        plist_t object = archive.Resolve(uid);
        plist_free(uid);
        if ((object != nullptr) > (i < count))
            std::abort();
        ReadObject(archive, object);
    }
    return 0;
}
