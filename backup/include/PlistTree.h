// The owner of a libplist tree, for C++ callers: a RecordList handed out by
// ExtractKind and every tree the library builds or reads.
#ifndef ZV_PLIST_TREE_H
#define ZV_PLIST_TREE_H

#include <plist/plist.h>

#include <memory>

namespace zvib {

struct PlistFree {
    void operator()(plist_t p) const
    {
        if (p)
            plist_free(p);
    }
};
using PlistTree = std::unique_ptr<void, PlistFree>;

}  // namespace zvib

#endif
