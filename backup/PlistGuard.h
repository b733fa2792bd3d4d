// Property lists from a backup are untrusted: before the bytes reach the
// parser, a bounded walk checks their nesting depth, how many nodes the
// parsed tree would have and how many bytes its texts and data would take.
// The parser and its free both recurse once per level, and a binary list
// may name one object from many places, each becoming a copy.
#ifndef ZV_PLISTGUARD_H
#define ZV_PLISTGUARD_H

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>

namespace zvib {

struct PlistLimits {
    uint64_t maxFileBytes;   // the encoded list
    uint32_t maxDepth;       // containers inside containers, the root counting 1
    uint64_t maxNodes;       // nodes of the parsed tree, dictionary keys included
    uint64_t maxValueBytes;  // texts and data of the parsed tree, copies included
};

// Limits per kind of list, well above what devices write.
extern const PlistLimits kBackupInfoLimits;    // Info.plist, Manifest.plist
extern const PlistLimits kManifestFileLimits;  // the `file` blob of one Manifest.db row
extern const PlistLimits kDeviceListLimits;    // lists the device keeps (browser history)

// True when the bytes are a binary or XML list within the limits. Costs at
// most about maxNodes steps, whatever the input.
bool PlistWithinLimits(const void *data, size_t size, const PlistLimits &limits);

// The parsed tree, or NULL when the bytes are no list or exceed the limits
// (the latter is noted as a read problem of the current category).
plist_t ParsePlistBounded(const void *data, size_t size, const PlistLimits &limits);

// Frees a tree of any depth without recursing once per level.
void FreePlistTree(plist_t tree);

}  // namespace zvib

#endif
