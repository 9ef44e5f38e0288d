// Our Rijndael-256 against the published 256-bit block / 256-bit key vectors and against an
// independent implementation (libmcrypt's "rijndael-256") on random keys and blocks.
#include <gtest/gtest.h>
#include <mcrypt.h>

#include <random>
#include <string>
#include <vector>

#include "game/ads/rijndael256.hpp"

namespace {

using WexAdSdk::Rijndael256;
using Bytes = std::vector<std::uint8_t>;

// Walks the digits two at a time, so "2b7e" becomes the bytes 43 and 126. The condition i + 1 <
// size leaves out a lone last digit, and an empty text gives an empty vector.
Bytes hex(std::string_view h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// A view of the first 32 bytes, without a copy and without a length check: the vector must hold at
// least 32 bytes and must outlive the span.
std::span<const std::uint8_t, 32> s32(const Bytes& b) {
    return std::span<const std::uint8_t, 32>(b.data(), 32);
}

// Keeps the low 8 bits of each draw. The generator comes by reference, so successive calls
// continue one sequence, and a fixed seed gives the same keys and blocks on every run.
Bytes random_bytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// libmcrypt in the given mode ("ecb" or "cbc"); it pads nothing, so data is whole blocks.
Bytes mcrypt_run(const char* mode, const Bytes& key, const Bytes* iv, Bytes data, bool encrypt) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr,
                                   const_cast<char*>(mode), nullptr);
    // EXPECT rather than ASSERT: the ASSERT macros return without a value, which a function
    // returning Bytes does not allow.
    EXPECT_TRUE(td != MCRYPT_FAILED);
    // libmcrypt takes a writable IV, so it gets a local copy and the caller's stays as it was. ECB
    // has no chaining, so the zero bytes used when iv is null do not affect its result.
    Bytes iv_copy = iv ? *iv : Bytes(32, 0);
    // The key length is given in bytes, not bits, and 0 means success.
    EXPECT_EQ(mcrypt_generic_init(td, const_cast<std::uint8_t*>(key.data()), 32, iv_copy.data()),
              0);
    // Both calls overwrite data in place. It is a by-value parameter, so the caller's plaintext is
    // still intact for later comparisons.
    if (encrypt) {
        mcrypt_generic(td, data.data(), static_cast<int>(data.size()));
    } else {
        mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    }
    // Deinit ends the keyed session and must come before the module handle is closed.
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

// One known answer as hex text: 64 digits per field, which hex() turns into the 32 bytes of a key
// or block.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Block 256 / key 256 rows of the Rijndael known-answer tests (variable key, variable text and
// the FIPS-style example key and text).
const Vector kVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    {"8000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
    {"4000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "1f00b4dd622c0b2951f25970b0ed47a65f513112daca242b5292ca314917bf94"},
    {"2000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "2aa9f4be159f9f8777561281c1cc4fcd7435e6e855e222426c309838abd5ffee"},
    {"1000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "b4adf28c3a85c337aa3150e3032b941aa49f12f911221dd91a62919cad447cfb"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "8000000000000000000000000000000000000000000000000000000000000000",
     "159a08e46e616e6e9978502010daff922eb362e77dcaaf02eaeb7354eb8b8dba"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "4000000000000000000000000000000000000000000000000000000000000000",
     "2756ddecd7558b198962f092d7ba3eef45d9e287380aab8e852658092aa9dfa1"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "2000000000000000000000000000000000000000000000000000000000000000",
     "87b829fb7b0c16c408151d323fcb8b56ebc0573747d46c2b47bfd533ed3273c9"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "1000000000000000000000000000000000000000000000000000000000000000",
     "db462eec713d4cc89607dca35c4fe6e8d618c8bdacd3dd1c0a1b14e6ca8c23c6"},
};

TEST(Rijndael256, KnownAnswerVectorsBothWays) {
    for (const auto& v : kVectors) {
        // Adds the row's key to any failure message, since the loop reports every row from the
        // same source lines.
        SCOPED_TRACE(v.key);
        const Bytes key = hex(v.key), plain = hex(v.plain), cipher = hex(v.cipher);
        const Rijndael256 r(s32(key));
        // The block functions write through a bare pointer, so the 32 bytes must exist before the
        // call.
        Bytes out(32);
        r.encrypt_block(plain.data(), out.data());
        EXPECT_EQ(out, cipher);
        // Decryption starts from the published cipher text, not from the result above, so each
        // direction is judged on its own.
        r.decrypt_block(cipher.data(), out.data());
        EXPECT_EQ(out, plain);
    }
}

TEST(Rijndael256, ThousandfoldEncryptionMatchesPublishedValue) {
    // Encrypting the all-zero block 1000 times under the 0x80.. key exercises every table entry
    // path many times over; a single wrong table word would not survive it.
    const Bytes key = hex("8000000000000000000000000000000000000000000000000000000000000000");
    const Rijndael256 r(s32(key));
    Bytes block(32, 0);
    // Input and output are the same buffer, so encrypt_block has to cope with overlapping
    // arguments, and each result is the input of the next round.
    for (int i = 0; i < 1000; ++i) r.encrypt_block(block.data(), block.data());
    EXPECT_EQ(block, hex("16990d2f01f21a61678538bd10f1f231a1dcb8d4e73cddf6a33b5b5fa2368e14"));
}

TEST(Rijndael256, SingleBlocksMatchLibmcrypt) {
    std::mt19937 rng(20261223);
    for (int i = 0; i < 200; ++i) {
        // The key is drawn before the plaintext, because declarators in one declaration are
        // initialised from left to right. Swapping them would change every case for the same seed.
        const Bytes key = random_bytes(rng, 32), plain = random_bytes(rng, 32);
        const Rijndael256 r(s32(key));
        Bytes ours(32);
        r.encrypt_block(plain.data(), ours.data());
        // ASSERT ends the run at the first mismatch, and the case number together with the fixed
        // seed is enough to reproduce it.
        ASSERT_EQ(ours, mcrypt_run("ecb", key, nullptr, plain, true)) << "case " << i;
        Bytes back(32);
        // Decrypts our own output, which the line above has just shown to equal libmcrypt's.
        r.decrypt_block(ours.data(), back.data());
        ASSERT_EQ(back, plain) << "case " << i;
    }
}

TEST(Rijndael256, CbcOverSeveralBlocksMatchesLibmcrypt) {
    std::mt19937 rng(7);
    // With the pad block added, these inputs give 2, 3, 6 and 18 blocks of cipher text, so
    // chaining is exercised even for the smallest.
    for (std::size_t blocks : {1u, 2u, 5u, 17u}) {
        const Bytes key = random_bytes(rng, 32), iv = random_bytes(rng, 32);
        // Whole blocks of data plus our full pad block: libmcrypt sees exactly our padded input.
        const Bytes data = random_bytes(rng, 32 * blocks);
        const Bytes ours = WexAdSdk::rijndael256_cbc_encrypt(s32(key), s32(iv), data);
        // Input that already fills its blocks still grows by a whole one: 32 bytes become 64, and
        // 544 become 576.
        ASSERT_EQ(ours.size(), data.size() + 32);
        Bytes padded = data;
        // The first 32 is the count and the second the value: a full pad block is 32 bytes that
        // each hold 32.
        padded.insert(padded.end(), 32, 32);
        EXPECT_EQ(ours, mcrypt_run("cbc", key, &iv, padded, true)) << blocks << " blocks";
        // The reverse check: libmcrypt strips nothing, so its decryption must give back the data
        // with the pad block still attached.
        EXPECT_EQ(mcrypt_run("cbc", key, &iv, ours, false), padded);
        auto back = WexAdSdk::rijndael256_cbc_decrypt(s32(key), s32(iv), ours);
        // The result is optional, so it must be known to hold a value before it is dereferenced
        // below.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, data);
    }
}

TEST(Rijndael256, CbcPaddingIsCheckedStrictly) {
    std::mt19937 rng(11);
    const Bytes key = random_bytes(rng, 32), iv = random_bytes(rng, 32);
    // Encrypts one block through libmcrypt, which adds no padding, so the decryptor sees exactly
    // the last bytes chosen in each case.
    auto encrypt_raw = [&](Bytes block) { return mcrypt_run("cbc", key, &iv, block, true); };
    struct Case {
        const char* name;
        Bytes last_block;
        bool ok;
    };
    // The last byte is the pad length. Here it is 1, so one byte is padding and the 31 before it
    // may hold anything.
    Bytes one_pad(32, 'x');
    one_pad[31] = 1;
    Bytes full_pad(32, 32);
    Bytes zero_pad(32, 'x');
    zero_pad[31] = 0;
    // A pad length of 33 is longer than the block, so it is refused even though all the bytes
    // agree.
    Bytes too_big(32, 33);
    // The last byte announces four pad bytes, at indexes 28 to 31, and the 3 at index 29 breaks
    // the run. Looking at the last byte alone would let it through.
    Bytes uneven(32, 4);
    uneven[29] = 3;  // one of the four pad bytes differs
    const Case cases[] = {{"pad 1", one_pad, true},
                          {"pad 32", full_pad, true},
                          {"pad 0", zero_pad, false},
                          {"pad 33", too_big, false},
                          {"uneven pad", uneven, false}};
    for (const auto& c : cases) {
        auto out = WexAdSdk::rijndael256_cbc_decrypt(s32(key), s32(iv), encrypt_raw(c.last_block));
        // Only acceptance is compared here; the recovered bytes are covered by the round trip
        // above.
        EXPECT_EQ(out.has_value(), c.ok) << c.name;
    }
    // Padded cipher text has at least one block, so empty input is refused.
    EXPECT_FALSE(WexAdSdk::rijndael256_cbc_decrypt(s32(key), s32(iv), Bytes{}).has_value());
    // 48 bytes are one and a half 32-byte blocks. The length would suit a 16-byte block cipher, so
    // this catches a check made against the wrong block size.
    EXPECT_FALSE(WexAdSdk::rijndael256_cbc_decrypt(s32(key), s32(iv), Bytes(48, 0)).has_value());
}

}  // namespace
