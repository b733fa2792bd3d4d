// The backup keybag: a list of tag-length-value items (four-letter tag,
// 32-bit big-endian length, value). Items before the second UUID describe
// the bag; each later UUID starts one class key.
#ifndef ZV_CRYPTO_KEYBAG_H
#define ZV_CRYPTO_KEYBAG_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zvib {

struct Keybag {
    // Values of TYPE, and bits of a class key's WRAP.
    static constexpr uint32_t kBackupType = 1;
    static constexpr uint32_t kWrappedByDevice = 1;
    static constexpr uint32_t kWrappedByPasscode = 2;

    struct ClassKey {
        uint32_t protectionClass = 0;  // CLAS
        uint32_t wrap = 0;             // WRAP
        std::string wrappedKey;        // WPKY
    };

    uint32_t version = 0;             // VERS
    uint32_t type = 0;                // TYPE
    std::string salt;                 // SALT: the SHA-1 step's salt
    uint32_t iterations = 0;          // ITER
    std::string passcodeSalt;         // DPSL: the SHA-256 step's salt, newer bags only
    uint32_t passcodeIterations = 0;  // DPIC
    std::vector<ClassKey> classKeys;  // in keybag order
};

// The keybag in `bytes`, or nullopt when it is truncated, malformed, not a
// backup keybag, asks for more rounds than any device uses, or holds no
// class key a password can open.
std::optional<Keybag> ParseKeybag(const std::string &bytes);

}  // namespace zvib

#endif
