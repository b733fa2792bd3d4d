// A reader for just enough of the typedstream archive format to reach the
// string inside an archived attributed string. Every read is bounds-checked:
// the bytes come from a device database and may be damaged.
#include "TypedStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zvib {

namespace {

// Tag bytes of the format, as signed values.
constexpr int kTagInt16 = -127;
constexpr int kTagInt32 = -126;
constexpr int kTagNew = -124;
constexpr int kTagNil = -123;
constexpr int kReferenceBase = -110;

// Attributed strings nest a string object one or two levels down; anything
// deeper is not a message body.
constexpr int kMaxNesting = 4;

class Reader {
public:
    Reader(const unsigned char *data, size_t size) : p_(data), end_(data + size) {}

    bool Header()
    {
        int64_t version;
        if (!Integer(version) || version != 4)
            return false;
        int64_t length;
        if (!Integer(length) || length != 11 || !Has(11))
            return false;
        if (std::memcmp(p_, "streamtyped", 11) == 0)
            littleEndian_ = true;
        else if (std::memcmp(p_, "typedstream", 11) == 0)
            littleEndian_ = false;
        else
            return false;
        p_ += 11;
        int64_t systemVersion;
        return Integer(systemVersion);
    }

    // A shared string (type encoding or class name): new, or a reference to
    // one read before. A nil string is an error here.
    bool SharedString(std::string &out)
    {
        int tag;
        if (!Byte(tag))
            return false;
        if (tag == kTagNew) {
            int64_t length;
            if (!Integer(length) || length < 0 || !Has(static_cast<size_t>(length)))
                return false;
            out.assign(reinterpret_cast<const char *>(p_), static_cast<size_t>(length));
            p_ += length;
            strings_.push_back(out);
            return true;
        }
        if (tag == kTagNil)
            return false;
        int64_t index;
        if (!IntegerAfter(tag, index))
            return false;
        index -= kReferenceBase;
        if (index < 0 || static_cast<size_t>(index) >= strings_.size())
            return false;
        out = strings_[static_cast<size_t>(index)];
        return true;
    }

    // A new object: its class chain, most derived first. References and nil
    // cannot be a message body's string.
    bool NewObject(std::vector<std::string> &classChain)
    {
        int tag;
        if (!Byte(tag) || tag != kTagNew)
            return false;
        objects_.emplace_back();  // the object itself takes a slot
        classChain.clear();
        return ClassChain(classChain);
    }

    // A length-prefixed run of bytes (type "+"). A length running past the
    // end keeps the bytes that are there: a cut-off body still has its text.
    bool Bytes(std::string &out)
    {
        int64_t length;
        if (!Integer(length) || length < 0)
            return false;
        const size_t left = static_cast<size_t>(end_ - p_);
        const size_t take = static_cast<uint64_t>(length) < left ? static_cast<size_t>(length) : left;
        if (take == 0 && length > 0)
            return false;
        out.assign(reinterpret_cast<const char *>(p_), take);
        p_ += take;
        return true;
    }

private:
    bool ClassChain(std::vector<std::string> &chain)
    {
        // Bounded by the bytes: every step consumes at least one.
        for (;;) {
            int tag;
            if (!Byte(tag))
                return false;
            if (tag == kTagNil)
                return true;
            if (tag == kTagNew) {
                std::string name;
                int64_t version;
                if (!SharedString(name) || !Integer(version))
                    return false;
                objects_.push_back(name);
                chain.push_back(name);
                continue;
            }
            // A class read before ends the chain: its superclasses were
            // recorded with it.
            int64_t index;
            if (!IntegerAfter(tag, index))
                return false;
            index -= kReferenceBase;
            if (index < 0 || static_cast<size_t>(index) >= objects_.size())
                return false;
            chain.push_back(objects_[static_cast<size_t>(index)]);
            return true;
        }
    }

    bool Has(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }

    bool Byte(int &out)
    {
        if (!Has(1))
            return false;
        out = static_cast<signed char>(*p_++);
        return true;
    }

    bool Integer(int64_t &out)
    {
        int first;
        return Byte(first) && IntegerAfter(first, out);
    }

    bool IntegerAfter(int first, int64_t &out)
    {
        if (first == kTagInt16) {
            if (!Has(2))
                return false;
            uint16_t v = littleEndian_ ? uint16_t(p_[0] | (p_[1] << 8)) : uint16_t((p_[0] << 8) | p_[1]);
            p_ += 2;
            out = static_cast<int16_t>(v);
            return true;
        }
        if (first == kTagInt32) {
            if (!Has(4))
                return false;
            uint32_t v = littleEndian_
                ? uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24
                : uint32_t(p_[3]) | uint32_t(p_[2]) << 8 | uint32_t(p_[1]) << 16 | uint32_t(p_[0]) << 24;
            p_ += 4;
            out = static_cast<int32_t>(v);
            return true;
        }
        out = first;
        return true;
    }

    const unsigned char *p_;
    const unsigned char *end_;
    bool littleEndian_ = true;
    std::vector<std::string> strings_;
    std::vector<std::string> objects_;  // class names; "" for plain objects
};

bool IsStringClass(const std::vector<std::string> &chain)
{
    for (const std::string &name : chain) {
        if (name == "NSString" || name == "NSMutableString")
            return true;
    }
    return false;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> AttributedBodyText(const void *data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;
    Reader in(static_cast<const unsigned char *>(data), size);
    if (!in.Header())
        return std::nullopt;

    std::string encoding;
    std::vector<std::string> chain;
    if (!in.SharedString(encoding) || encoding != "@" || !in.NewObject(chain))
        return std::nullopt;
    // An attributed string archives its string first; follow the first
    // object member down until a string class is reached.
    for (int depth = 0; depth < kMaxNesting; ++depth) {
        if (IsStringClass(chain)) {
            std::string text;
            if (!in.SharedString(encoding) || encoding != "+" || !in.Bytes(text))
                return std::nullopt;
            return text;
        }
        if (!in.SharedString(encoding) || encoding != "@" || !in.NewObject(chain))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> AttributedBodyTextFromHex(const char *hex)
{
    if (!hex)
        return std::nullopt;
    size_t n = std::strlen(hex);
    if (n == 0 || n % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(n / 2);
    for (size_t i = 0; i < n; i += 2) {
        int hi = HexValue(hex[i]);
        int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return AttributedBodyText(bytes.data(), bytes.size());
}

}  // namespace zvib
