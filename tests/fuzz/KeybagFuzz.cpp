// libFuzzer target: the keybag reader on arbitrary bytes. A bag it accepts
// is one the unlock can use: a backup bag, rounds within their bounds, and
// at least one passcode-wrapped key of the one length a wrapped key has.
// Bags with few rounds are also taken through the unlock itself.
#include "crypto/BackupKeys.h"
#include "crypto/Keybag.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<zvib::Keybag> bag = zvib::ParseKeybag(std::string(reinterpret_cast<const char *>(data), size));
    if (!bag)
        return 0;
    if (bag->type != zvib::Keybag::kBackupType || bag->salt.empty() || bag->iterations == 0 ||
        bag->iterations > 1000u * 1000 || (!bag->passcodeSalt.empty() && bag->passcodeIterations == 0) ||
        bag->passcodeIterations > 50u * 1000 * 1000)
        std::abort();
    bool passcodeKey = false;
    for (const zvib::Keybag::ClassKey &key : bag->classKeys) {
        if (!(key.wrap & zvib::Keybag::kWrappedByPasscode))
            continue;
        if (key.wrappedKey.size() != 40)
            std::abort();
        passcodeKey = true;
    }
    if (!passcodeKey)
        std::abort();

    // Few rounds: quick enough to unwrap every class key with a guess.
    const uint64_t rounds = uint64_t(bag->iterations) + (bag->passcodeSalt.empty() ? 0 : bag->passcodeIterations);
    if (rounds <= 64) {
        zvib::FileKeys keys;
        const zvib::UnlockOutcome outcome = zvib::UnlockClassKeys(*bag, "password", keys);
        if ((outcome == zvib::UnlockOutcome::Unlocked) == keys.empty() || outcome == zvib::UnlockOutcome::Cancelled)
            std::abort();
    }
    return 0;
}
