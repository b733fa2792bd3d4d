// libFuzzer target: a property-list file of arbitrary bytes (binary or XML),
// read as the library reads Info.plist, Manifest.plist and Safari's history,
// then copied the way values leave the library: every text of the copy must
// be valid UTF-8.
#include "FuzzSupport.h"
#include "Locator.h"
#include "kinds/KindText.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

bool IsValidText(const char *text)
{
    return text && zvib::ValidUtf8(text) == text;
}

// Walks the copy with a stack of its own; the copier bounds the depth.
void CheckCopy(plist_t copy)
{
    std::vector<plist_t> pending{copy};
    while (!pending.empty()) {
        plist_t node = pending.back();
        pending.pop_back();
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            char *text = nullptr;
            plist_get_string_val(node, &text);
            const bool valid = IsValidText(text);
            std::free(text);
            if (!valid)
                std::abort();
            break;
        }
        case PLIST_ARRAY:
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                pending.push_back(plist_array_get_item(node, i));
            break;
        case PLIST_DICT: {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            while (it) {
                char *key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!key)
                    break;
                const bool valid = IsValidText(key);
                std::free(key);
                if (!valid || !value)
                    std::abort();
                pending.push_back(value);
            }
            std::free(it);
            break;
        }
        default: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // libplist follows nesting on the stack without a limit.
    if (size > fuzzsupport::kPlistInputCap)
        return 0;
    const std::string path = fuzzsupport::WriteScratch("input.plist", data, size);
    const zvib::PlistTree tree(zvib::ReadPlistFile(path, zvib::kDeviceListLimits));
    if (!tree)
        return 0;
    const zvib::PlistTree copy(zvib::CopyValidNode(tree.get()));
    if (!copy || plist_get_node_type(copy.get()) != plist_get_node_type(tree.get()))
        std::abort();
    CheckCopy(copy.get());
    return 0;
}
