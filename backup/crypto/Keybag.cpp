// Reading the backup keybag's tag-length-value items.
#include "Keybag.h"

#include <cstring>

namespace zvib {

namespace {

// Devices use ten million rounds in the SHA-256 step and ten thousand in
// the SHA-1 step; a bag that asks for far more is damaged or hostile and
// would keep the unlock busy for minutes.
constexpr uint32_t kMaxPasscodeRounds = 50u * 1000 * 1000;
constexpr uint32_t kMaxRounds = 1000u * 1000;

// The only length a wrapped 256-bit key can have (RFC 3394 adds 8 bytes).
constexpr size_t kWrappedKeyBytes = 40;

// Each byte is widened to uint32_t before its shift, because an unsigned char would promote to
// signed int and a top byte of 0x80 or more would not fit after shifting by 24. Bytes 00 00 27 10
// give 10000.
uint32_t Be32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// On a length other than 4 this returns false and leaves `out` untouched, so the caller must check
// the result.
bool IntegerValue(const unsigned char *value, uint32_t length, uint32_t &out)
{
    if (length != 4)
        return false;
    out = Be32(value);
    return true;
}

}  // namespace

// Works in two phases: one pass over the items fills the bag, then the checks below run on the
// finished result, so the order of items within the header does not matter.
std::optional<Keybag> ParseKeybag(const std::string &bytes)
{
    Keybag bag;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t left = bytes.size();
    int uuids = 0;
    bool sawType = false;
    bool sawIterations = false;
    bool sawPasscodeIterations = false;
    Keybag::ClassKey *current = nullptr;

    while (left > 0) {
        if (left < 8)
            return std::nullopt;
        // The fifth byte stays zero and ends the four copied letters for strcmp.
        char tag[5] = {};
        std::memcpy(tag, p, 4);
        const uint32_t length = Be32(p + 4);
        p += 8;
        left -= 8;
        // Comparing with what is left, before moving `p`, keeps the pointer inside the buffer and
        // `left` from wrapping below zero. A length of 0 is accepted.
        if (length > left)
            return std::nullopt;
        const unsigned char *value = p;
        p += length;
        left -= length;

        bool ok = true;
        if (std::strcmp(tag, "UUID") == 0) {
            if (++uuids > 1) {
                bag.classKeys.emplace_back();
                // Taken anew after each emplace_back, since growth may move the elements. Once it
                // is set, header tags such as SALT are no longer matched.
                current = &bag.classKeys.back();
            }
        } else if (current) {
            if (std::strcmp(tag, "CLAS") == 0)
                ok = IntegerValue(value, length, current->protectionClass);
            else if (std::strcmp(tag, "WRAP") == 0)
                ok = IntegerValue(value, length, current->wrap);
            else if (std::strcmp(tag, "WPKY") == 0)
                current->wrappedKey.assign(reinterpret_cast<const char *>(value), length);
            // KTYP and tags of later versions say nothing the unlock needs.
        } else if (std::strcmp(tag, "VERS") == 0) {
            ok = IntegerValue(value, length, bag.version);
        } else if (std::strcmp(tag, "TYPE") == 0) {
            ok = sawType = IntegerValue(value, length, bag.type);
        } else if (std::strcmp(tag, "SALT") == 0) {
            bag.salt.assign(reinterpret_cast<const char *>(value), length);
        } else if (std::strcmp(tag, "ITER") == 0) {
            ok = sawIterations = IntegerValue(value, length, bag.iterations);
        } else if (std::strcmp(tag, "DPSL") == 0) {
            bag.passcodeSalt.assign(reinterpret_cast<const char *>(value), length);
        } else if (std::strcmp(tag, "DPIC") == 0) {
            ok = sawPasscodeIterations = IntegerValue(value, length, bag.passcodeIterations);
        }
        if (!ok)
            return std::nullopt;
    }

    if (!sawType || bag.type != Keybag::kBackupType)
        return std::nullopt;
    if (bag.salt.empty() || !sawIterations || bag.iterations == 0 || bag.iterations > kMaxRounds)
        return std::nullopt;
    // Without a DPSL salt the DPIC count is not checked at all.
    if (!bag.passcodeSalt.empty() &&
        (!sawPasscodeIterations || bag.passcodeIterations == 0 || bag.passcodeIterations > kMaxPasscodeRounds))
        return std::nullopt;

    bool anyPasscodeKey = false;
    for (const Keybag::ClassKey &key : bag.classKeys) {
        // WRAP is tested as a bit: 2 and 3 pass, while 1 is skipped and its key length goes
        // unchecked, though the entry stays in the bag.
        if (!(key.wrap & Keybag::kWrappedByPasscode))
            continue;
        if (key.wrappedKey.size() != kWrappedKeyBytes)
            return std::nullopt;
        anyPasscodeKey = true;
    }
    if (!anyPasscodeKey)
        return std::nullopt;
    return bag;
}

}  // namespace zvib
