// The bounded walk over binary and XML property lists, and the flat free.
#include "PlistGuard.h"

#include "ReadProblem.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zvib {

// Device lists stay within a dozen levels; a few hundred bytes of `file`
// blob describe one file; Info.plist and Manifest.plist hold the app list.
const PlistLimits kBackupInfoLimits{32ull << 20, 64, 1u << 20, 64ull << 20};
const PlistLimits kManifestFileLimits{64u << 10, 32, 8192, 256u << 10};
const PlistLimits kDeviceListLimits{64ull << 20, 64, 2u << 20, 128ull << 20};

namespace {

uint64_t BigEndian(const unsigned char *p, unsigned width)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The binary form: a trailer names the offset table, each object starts with
// a marker byte whose low half is a count (or 0xF and a following integer).
class BinaryWalk {
public:
    BinaryWalk(const unsigned char *data, size_t size, const PlistLimits &limits)
        : d_(data), size_(size), limits_(limits)
    {
    }

    bool Run()
    {
        if (size_ < 8 + 32)
            return false;
        const unsigned char *trailer = d_ + size_ - 32;
        offsetWidth_ = trailer[6];
        refWidth_ = trailer[7];
        objects_ = BigEndian(trailer + 8, 8);
        const uint64_t top = BigEndian(trailer + 16, 8);
        tableAt_ = BigEndian(trailer + 24, 8);
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8 || objects_ == 0 ||
            top >= objects_ || tableAt_ < 8 || tableAt_ >= size_ - 32)
            return false;
        if (objects_ > (size_ - 32 - tableAt_) / offsetWidth_)
            return false;

        struct Pending {
            uint64_t object;
            uint32_t depth;
            bool key;  // a dictionary key
        };
        std::vector<Pending> pending;
        pending.push_back({top, 1, false});
        uint64_t nodes = 0;
        uint64_t valueBytes = 0;
        while (!pending.empty()) {
            const auto [object, depth, key] = pending.back();
            pending.pop_back();
            if (++nodes > limits_.maxNodes || depth > limits_.maxDepth)
                return false;
            uint64_t at = 0;
            if (!ObjectOffset(object, at))
                return false;
            const unsigned char marker = d_[at];
            const unsigned type = marker >> 4;
            uint64_t count = marker & 0x0F;
            uint64_t body = at + 1;
            switch (type) {
            case 0x0:  // null, booleans, fill
            case 0x1:  // integer
            case 0x2:  // real
            case 0x3:  // date
            case 0x8:  // uid
                continue;
            case 0x4:  // data
            case 0x5:  // ASCII text
            case 0x6:  // UTF-16 text, up to three bytes per unit once converted
                if (!Count(count, body))
                    return false;
                valueBytes += type == 0x6 ? count * 3 : count;
                if (count > size_ || valueBytes > limits_.maxValueBytes)
                    return false;
                // libplist aborts the process when it reads a key with a
                // zero byte inside; a text value is read up to its first one.
                if (key && type != 0x4 && KeyHoldsZero(type, count, body))
                    return false;
                continue;
            case 0xA:    // array
            case 0xC:    // set
            case 0xD: {  // dictionary: keys, then values
                if (!Count(count, body))
                    return false;
                const uint64_t refs = type == 0xD ? count * 2 : count;
                if (count > size_ || refs > (tableAt_ - body) / refWidth_)
                    return false;
                if (refs > limits_.maxNodes - nodes || pending.size() > limits_.maxNodes - nodes - refs)
                    return false;
                for (uint64_t k = 0; k < refs; ++k)
                    pending.push_back(
                        {BigEndian(d_ + body + k * refWidth_, refWidth_), depth + 1, type == 0xD && k < count});
                continue;
            }
            default: return false;
            }
        }
        return true;
    }

private:
    bool ObjectOffset(uint64_t object, uint64_t &at) const
    {
        if (object >= objects_)
            return false;
        at = BigEndian(d_ + tableAt_ + object * offsetWidth_, offsetWidth_);
        return at >= 8 && at < tableAt_;
    }

    // True when a text of `count` units starting at `body` holds a zero unit;
    // a text running past the object table is left to the parser to refuse.
    bool KeyHoldsZero(unsigned type, uint64_t count, uint64_t body) const
    {
        const uint64_t unit = type == 0x6 ? 2 : 1;
        if (body > tableAt_ || count > (tableAt_ - body) / unit)
            return false;
        for (uint64_t k = 0; k < count; ++k) {
            const unsigned char *c = d_ + body + k * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0))
                return true;
        }
        return false;
    }

    // A count of 0xF is followed by an integer object holding the real one.
    bool Count(uint64_t &count, uint64_t &body) const
    {
        if (count != 0x0F)
            return true;
        if (body >= tableAt_ || (d_[body] >> 4) != 0x1)
            return false;
        const unsigned width = 1u << (d_[body] & 0x0F);
        if (width > 8 || body + 1 + width > tableAt_)
            return false;
        count = BigEndian(d_ + body + 1, width);
        body += 1 + width;
        return true;
    }

    const unsigned char *d_;
    size_t size_;
    const PlistLimits &limits_;
    unsigned offsetWidth_ = 0;
    unsigned refWidth_ = 0;
    uint64_t objects_ = 0;
    uint64_t tableAt_ = 0;
};

// The XML form is checked with a real XML parser: element depth and count
// are exact, and text that is not well-formed never reaches the list parser.
struct XmlWalk {
    XML_Parser parser;
    const PlistLimits *limits;
    uint32_t depth = 0;
    uint64_t elements = 0;
    uint64_t textBytes = 0;
    bool exceeded = false;

    static void Start(void *self, const XML_Char *, const XML_Char **)
    {
        auto *w = static_cast<XmlWalk *>(self);
        // The <plist> element wraps the root without becoming a node.
        if (++w->depth > w->limits->maxDepth + 1 || ++w->elements > w->limits->maxNodes + 1)
            w->Stop();
    }
    static void End(void *self, const XML_Char *) { --static_cast<XmlWalk *>(self)->depth; }
    static void Text(void *self, const XML_Char *, int length)
    {
        auto *w = static_cast<XmlWalk *>(self);
        w->textBytes += static_cast<uint64_t>(length);
        if (w->textBytes > w->limits->maxValueBytes)
            w->Stop();
    }
    void Stop()
    {
        if (!exceeded)
            XML_StopParser(parser, XML_FALSE);
        exceeded = true;
    }
};

struct XmlParserFree {
    void operator()(XML_Parser p) const
    {
        if (p)
            XML_ParserFree(p);
    }
};

bool XmlWithinLimits(const char *data, size_t size, const PlistLimits &limits)
{
    std::unique_ptr<XML_ParserStruct, XmlParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return false;
    XmlWalk walk{parser.get(), &limits};
    XML_SetUserData(parser.get(), &walk);
    XML_SetElementHandler(parser.get(), &XmlWalk::Start, &XmlWalk::End);
    XML_SetCharacterDataHandler(parser.get(), &XmlWalk::Text);
    const XML_Status status = XML_Parse(parser.get(), data, static_cast<int>(size), XML_TRUE);
    return status == XML_STATUS_OK && !walk.exceeded;
}

bool IsBinary(const void *data, size_t size)
{
    return size >= 8 && std::memcmp(data, "bplist00", 8) == 0;
}

// The number of levels below `tree`, counted without recursion and given up
// as soon as it passes `enough`.
bool DeeperThan(plist_t tree, uint32_t enough)
{
    std::vector<std::pair<plist_t, uint32_t>> pending{{tree, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > enough)
            return true;
        const plist_type type = plist_get_node_type(node);
        if (type == PLIST_ARRAY) {
            const uint32_t n = plist_array_get_size(node);
            for (uint32_t i = 0; i < n; ++i)
                pending.emplace_back(plist_array_get_item(node, i), depth + 1);
        } else if (type == PLIST_DICT) {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char *key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                std::free(key);
                if (!value)
                    break;
                pending.emplace_back(value, depth + 1);
            }
            std::free(it);
        }
    }
    return false;
}

// The first child of a container, or NULL for an empty one or a leaf; for a
// dictionary also its key.
plist_t FirstChild(plist_t node, std::string &key)
{
    const plist_type type = plist_get_node_type(node);
    if (type == PLIST_ARRAY)
        return plist_array_get_size(node) ? plist_array_get_item(node, 0) : nullptr;
    if (type != PLIST_DICT)
        return nullptr;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    char *name = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, it, &name, &value);
    std::free(it);
    if (name)
        key = name;
    std::free(name);
    return value;
}

}  // namespace

bool PlistWithinLimits(const void *data, size_t size, const PlistLimits &limits)
{
    if (!data || size == 0 || size > limits.maxFileBytes)
        return false;
    if (IsBinary(data, size))
        return BinaryWalk(static_cast<const unsigned char *>(data), size, limits).Run();
    return XmlWithinLimits(static_cast<const char *>(data), size, limits);
}

plist_t ParsePlistBounded(const void *data, size_t size, const PlistLimits &limits)
{
    if (!data || size == 0)
        return nullptr;
    if (!PlistWithinLimits(data, size, limits)) {
        NoteReadProblem(ReadRefused);
        return nullptr;
    }
    plist_t tree = nullptr;
    if (IsBinary(data, size))
        plist_from_bin(static_cast<const char *>(data), static_cast<uint32_t>(size), &tree);
    else
        plist_from_xml(static_cast<const char *>(data), static_cast<uint32_t>(size), &tree);
    return tree;
}

void FreePlistTree(plist_t tree)
{
    if (!tree)
        return;
    // The library's own free recurses once per level; trees of ordinary
    // depth go to it, deeper ones are taken apart from the leaves up.
    if (!DeeperThan(tree, 256)) {
        plist_free(tree);
        return;
    }
    plist_t node = tree;
    std::string key;
    for (;;) {
        if (plist_t child = FirstChild(node, key)) {
            node = child;
            continue;
        }
        if (node == tree) {
            plist_free(tree);
            return;
        }
        // A leaf or an empty container: freeing it alone recurses no further.
        plist_t parent = plist_get_parent(node);
        if (plist_get_node_type(parent) == PLIST_ARRAY) {
            plist_array_remove_item(parent, 0);
        } else {
            FirstChild(parent, key);
            plist_dict_remove_item(parent, key.c_str());
        }
        node = parent;
    }
}

}  // namespace zvib
