// The pieces behind unlocking: published test vectors for the two
// primitives, the keybag reader, the padding rule of stored files, and the
// removal of private folders when the process leaves through quick_exit.
#include "BackupEncryption.h"
#include "PrivateFolders.h"
#include "TestFiles.h"
#include "crypto/BackupKeys.h"
#include "crypto/FileDecryptor.h"
#include "crypto/Keybag.h"
#include "crypto/StoredCrypto.h"

#include <gcrypt.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

using namespace zvib;

namespace {

std::string Hex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Bytes(const SecureBytes &b)
{
    return b.ok() ? std::string(reinterpret_cast<const char *>(b.data()), b.size()) : "";
}

}  // namespace

// PBKDF2 vectors of RFC 6070 (HMAC-SHA1) and the matching published
// HMAC-SHA256 ones; the library's derivation is checked against them
// through a hand-made keybag, so neither side is only checked against the other.
TEST(CryptoVectors, Pbkdf2MatchesPublishedVectors)
{
    struct Case {
        int md;
        uint32_t rounds;
        const char *expected;
    };
    const Case cases[] = {
        {GCRY_MD_SHA1, 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {GCRY_MD_SHA1, 4096, "4b007901b765489abead49d926f721d065a429c1"},
        {GCRY_MD_SHA256, 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {GCRY_MD_SHA256, 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const Case &c : cases) {
        const std::string expected = Hex(c.expected);
        EXPECT_EQ(sample::Pbkdf2(c.md, "password", "salt", c.rounds, expected.size()), expected) << c.expected;
    }

    // The library: the SHA-1 step alone (an older keybag) gives the RFC 6070
    // output as the first 20 of its 32 bytes.
    Keybag older;
    older.salt = "salt";
    older.iterations = 4096;
    EXPECT_EQ(Bytes(DerivePasscodeKey(older, "password", 8)).substr(0, 20),
              Hex("4b007901b765489abead49d926f721d065a429c1"));
    // A newer keybag feeds the SHA-256 result into the SHA-1 step.
    Keybag newer = older;
    newer.passcodeSalt = "salt";
    newer.passcodeIterations = 4096;
    newer.iterations = 1;
    const std::string stretched = Hex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_EQ(Bytes(DerivePasscodeKey(newer, "password", 8)), sample::Pbkdf2(GCRY_MD_SHA1, stretched, "salt", 1, 32));
}

// RFC 3394, 4.6: a 256-bit key wrapped with a 256-bit key.
TEST(CryptoVectors, KeyWrapMatchesRfc3394)
{
    const std::string kek = Hex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
    const std::string key = Hex("00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F");
    const std::string wrapped = Hex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21");
    EXPECT_EQ(sample::AesKeyWrap(kek, key), wrapped);
    const auto *k = reinterpret_cast<const unsigned char *>(kek.data());
    EXPECT_EQ(Bytes(UnwrapKey(k, kek.size(), wrapped)), key);

    // Any changed byte fails the integrity check: that is how a wrong
    // password shows.
    for (size_t i : {size_t(0), size_t(7), size_t(8), size_t(39)}) {
        std::string bad = wrapped;
        bad[i] ^= 0x01;
        EXPECT_FALSE(UnwrapKey(k, kek.size(), bad).ok()) << "byte " << i;
    }
    EXPECT_FALSE(UnwrapKey(k, kek.size(), wrapped.substr(0, 32)).ok());
}

TEST(Keybag, ReadsTheSampleBagAndRefusesDamagedOnes)
{
    sample::EncryptionSettings settings;
    settings.iterations = 3;
    settings.passcodeIterations = 5;
    const sample::BackupEncryption encryption(settings);
    const std::string good = encryption.keybag();

    const auto bag = ParseKeybag(good);
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->type, 1u);
    EXPECT_EQ(bag->iterations, 3u);
    EXPECT_EQ(bag->passcodeIterations, 5u);
    EXPECT_EQ(bag->salt.size(), 20u);
    EXPECT_EQ(bag->passcodeSalt.size(), 20u);
    ASSERT_EQ(bag->classKeys.size(), 11u);
    EXPECT_EQ(bag->classKeys[3].protectionClass, 4u);
    EXPECT_EQ(bag->classKeys[3].wrap, 2u);

    FileKeys keys;
    EXPECT_EQ(UnlockClassKeys(*bag, settings.password.c_str(), keys), UnlockOutcome::Unlocked);
    ASSERT_NE(keys.ClassKey(4), nullptr);
    EXPECT_EQ(Bytes(*keys.ClassKey(4)), encryption.classKey(4));
    FileKeys none;
    EXPECT_EQ(UnlockClassKeys(*bag, "wrong", none), UnlockOutcome::WrongPassword);
    EXPECT_TRUE(none.empty());

    // Cut inside any item: refused. (A cut between whole class entries
    // still reads as a smaller bag.)
    std::vector<size_t> boundaries;
    for (size_t at = 0; at + 8 <= good.size();) {
        boundaries.push_back(at);
        const auto *p = reinterpret_cast<const unsigned char *>(good.data()) + at + 4;
        at += 8 + ((size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3]);
    }
    for (size_t cut = 1; cut < good.size(); ++cut) {
        if (std::find(boundaries.begin(), boundaries.end(), cut) == boundaries.end()) {
            EXPECT_FALSE(ParseKeybag(good.substr(0, cut))) << "cut at " << cut;
        }
    }

    auto withTag = [&](const char *tag, const std::string &value) {
        std::string bytes = good;
        const size_t at = bytes.find(tag);
        const size_t length = (size_t(uint8_t(bytes[at + 4])) << 24) | (size_t(uint8_t(bytes[at + 5])) << 16) |
            (size_t(uint8_t(bytes[at + 6])) << 8) | uint8_t(bytes[at + 7]);
        std::string item(tag, 4);
        const uint32_t n = static_cast<uint32_t>(value.size());
        item += std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return bytes.replace(at, 8 + length, item + value);
    };
    auto be32 = [](uint32_t n) { return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; };
    // Each step has its own bound, well above what devices use (10,000,000
    // and 10,000); a bag at the bounds still reads.
    const std::string atBounds = withTag("ITER", be32(1000000));
    EXPECT_TRUE(ParseKeybag(atBounds));
    {
        std::string bytes = atBounds;
        const size_t at = bytes.find("DPIC");
        bytes.replace(at + 8, 4, be32(50000000));
        EXPECT_TRUE(ParseKeybag(bytes));
    }
    const struct {
        const char *name;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"not a backup keybag", withTag("TYPE", std::string("\0\0\0\2", 4))},
        {"three-byte number", withTag("ITER", std::string("\0\0\3", 3))},
        {"no rounds", withTag("ITER", std::string("\0\0\0\0", 4))},
        {"absurd rounds", withTag("DPIC", be32(100000001))},
        {"SHA-256 rounds past the bound", withTag("DPIC", be32(50000001))},
        {"SHA-1 rounds past the bound", withTag("ITER", be32(1000001))},
        {"a hundred million rounds each",
         withTag("DPIC", be32(100000000)).replace(good.find("ITER") + 8, 4, be32(100000000))},
        {"short wrapped key", withTag("WPKY", std::string(32, 'k'))},
        {"header only", good.substr(0, boundaries.at(9))},
    };
    for (const auto &d : damaged)
        EXPECT_FALSE(ParseKeybag(d.bytes)) << d.name;
}

// Stored files end where their PKCS7 padding says; the recorded size is
// used only when the padding is invalid, and never extends the data.
TEST(FileDecryptor, PlaintextLengthFollowsThePadding)
{
    auto block = [](std::initializer_list<std::pair<int, unsigned char>> tail) {
        std::string b(16, 'x');
        for (const auto &[index, value] : tail)
            b[size_t(index)] = static_cast<char>(value);
        return b;
    };
    const struct {
        const char *name;
        std::string last;
        uint64_t cipher, recorded, expected;
    } cases[] = {
        {"one byte of padding", block({{15, 1}}), 64, 10, 63},
        {"a whole block of padding", std::string(16, '\x10'), 64, 10, 48},
        {"padding wider than a block", block({{15, 17}}), 64, 50, 50},
        {"zero is no padding", block({{15, 0}}), 64, 50, 50},
        {"padding bytes disagree", block({{13, 2}, {14, 3}, {15, 3}}), 64, 40, 40},
        {"recorded size beyond the data", block({{15, 0}}), 64, 1000, 64},
        // Manifest.db records no size: unpadded data is kept whole.
        {"no recorded size", block({{15, 0}}), 64, 0, 64},
        {"no recorded size, padding bytes disagree", block({{14, 3}, {15, 2}}), 4096, 0, 4096},
        // A real device recorded a size that disagrees with valid padding:
        // the padding wins.
        {"recorded size disagrees", block({{14, 2}, {15, 2}}), 4096, 4000, 4094},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainLength(c.cipher, reinterpret_cast<const unsigned char *>(c.last.data()), c.recorded), c.expected)
            << c.name;

    // The whole path, through a file: data that is not whole blocks is refused.
    testsupport::TempFolder folder("crypto");
    const std::string key32(32, '\x42');
    SecureBytes key(32);
    std::memcpy(key.data(), key32.data(), 32);
    const std::string plain = "stored file contents";
    const std::string cipher = sample::AesCbcEncrypt(key32, plain, true);
    for (const std::string &data : {cipher, cipher.substr(0, cipher.size() - 1)}) {
        testsupport::WriteBytes(folder / "in", data);
        const int in = ::open((folder / "in").c_str(), O_RDONLY);
        const int out = ::open((folder / "out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        const bool ok = DecryptFileTo(in, out, key, 0);
        ::close(in);
        ::close(out);
        if (data.size() % 16 == 0) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(testsupport::ReadBytes(folder / "out"), plain);
        } else {
            EXPECT_FALSE(ok);
        }
    }
}

// The key field's data form: 80 or 88 hex digits become their bytes; any
// other text, also one of those lengths with a character that is not a
// hex digit in it, is kept as it is.
TEST(StoredCrypto, KeyFieldsInHexOrAsTheyAre)
{
    const std::string key = std::string(40, '\xAB');
    const struct {
        const char *name;
        std::string field, expected;
    } cases[] = {
        {"upper-case hex", std::string(80, 'A').replace(0, 2, "0F"), std::string(1, '\x0F') + std::string(39, '\xAA')},
        {"with class prefix", std::string(88, 'B'), std::string(44, '\xBB')},
        {"non-hex first digit", std::string(80, 'A').replace(10, 1, "g"), std::string(80, 'A').replace(10, 1, "g")},
        {"non-hex second digit", std::string(80, 'A').replace(11, 1, "-"), std::string(80, 'A').replace(11, 1, "-")},
        {"raw bytes", key, key},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyFieldBytes(c.field), c.expected) << c.name;
}

// A program closed mid-task leaves through quick_exit: the folders still
// listed then are removed with what is in them.
TEST(PrivateFolders, QuickExitRemovesWhatIsStillThere)
{
    testsupport::TempFolder tmp("quickexit");
    testsupport::ScopedEnv env("TMPDIR", tmp.dir().c_str());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string folder = MakePrivateFolder();
        struct stat st {};
        const bool privateMode = !folder.empty() && ::stat(folder.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700;
        std::ofstream(folder + "/db") << "plaintext";
        std::quick_exit(privateMode ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the folder was not private";
    EXPECT_TRUE(std::filesystem::is_empty(tmp.dir()));
}
