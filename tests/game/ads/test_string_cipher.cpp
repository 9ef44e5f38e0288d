// The shipped copy's cipher: round trips, the exact byte format (checked with an independent
// key derivation and libmcrypt), and every way a damaged or foreign text must be refused.
#include <gtest/gtest.h>
#include <mcrypt.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "game/ads/StringCipher.hpp"
#include "game/ads/rijndael256.hpp"

namespace {

using WexAdSdk::CipherError;
using WexAdSdk::StringCipher;

// The right phrase for every test here. The wrong one used further down differs from it only in
// the last character.
constexpr const char* kPass = "Tq7Lm2Xv9Rb4Nc8W";

// The IV and the data come by value because libmcrypt works in place on writable buffers. It
// neither adds nor strips padding, so the data must be a multiple of 32 bytes and decrypted text
// still carries its pad.
std::string mcrypt_cbc(const std::string& key, std::string iv, std::string data, bool encrypt) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr,
                                   const_cast<char*>("cbc"), nullptr);
    EXPECT_TRUE(td != MCRYPT_FAILED);
    mcrypt_generic_init(td, const_cast<char*>(key.data()), 32, iv.data());
    if (encrypt) {
        mcrypt_generic(td, data.data(), static_cast<int>(data.size()));
    } else {
        mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    }
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

// PBKDF2 with HMAC-SHA1, 1000 rounds and a 32-byte result. These parameters are part of the file
// format: changing one on either side gives another key, and the tests that mix both sides would
// fail.
std::string openssl_pbkdf2(const std::string& pass, const std::string& salt) {
    std::string key(32, '\0');
    PKCS5_PBKDF2_HMAC(pass.data(), static_cast<int>(pass.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), 1000, EVP_sha1(), 32,
                      reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

std::string openssl_base64(const std::string& bytes) {
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // writes. 96 bytes need 4 * 32 + 1 = 129. The returned length leaves out the NUL, and the
    // resize drops it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// A shipped copy built without our cipher: salt, IV, then libmcrypt's CBC of the PKCS #7
// padded text under an independently derived key.
std::string independent_shipped_copy(const std::string& plain, const std::string& pass,
                                     char salt_byte = 's', char iv_byte = 'v') {
    // Constant salt and IV make the copy the same on every run, unlike the output of Encrypt.
    const std::string salt(32, salt_byte), iv(32, iv_byte);
    std::string padded = plain;
    // Between 1 and 32, never 0: the 7 bytes of "<Root/>" get 25 pad bytes, and a text of exactly
    // 32 gets 32 more.
    const std::size_t pad = 32 - plain.size() % 32;
    padded.append(pad, static_cast<char>(pad));
    // Salt and IV go in front unencrypted, since a reader needs both before it can decrypt
    // anything.
    return openssl_base64(salt + iv + mcrypt_cbc(openssl_pbkdf2(pass, salt), iv, padded, true));
}

TEST(StringCipher, RoundTrips) {
    const std::string texts[] = {
        "",
        std::string(32, 'x'),  // exactly one block: a whole pad block follows
        "<IDs Name=\"Jäger über Berge\" Note=\"雪原の狩人 🦌\"/>",
        std::string(4096, 'q'),
    };
    for (const auto& text : texts) {
        const std::string enc = StringCipher::Encrypt(text, kPass);
        EXPECT_EQ(StringCipher::Decrypt(enc, kPass), text) << text.size() << " bytes";
        const std::string raw = StringCipher::base64_decode(enc);
        // 64 bytes of salt and IV, then the text rounded up to the next full block: 96 for the
        // empty text, 128 for 32 bytes and 4192 for 4096.
        EXPECT_EQ(raw.size(), 64 + 32 * (text.size() / 32 + 1));
    }
}

TEST(StringCipher, TwoEncryptionsOfOneTextDiffer) {
    // Each call draws a new salt and IV, so equal texts must not give equal output.
    EXPECT_NE(StringCipher::Encrypt("same", kPass), StringCipher::Encrypt("same", kPass));
}

TEST(StringCipher, ReadsACopyProducedIndependently) {
    const std::string plain = "<Root><IDs xmlURL=\"http://127.0.0.1:8765/a.xml\"/></Root>";
    // A round trip alone would miss a mistake that Encrypt and Decrypt share; here only Decrypt is
    // ours.
    EXPECT_EQ(StringCipher::Decrypt(independent_shipped_copy(plain, kPass), kPass), plain);
}

TEST(StringCipher, EncryptWritesSaltIvThenCipherText) {
    const std::string plain = "ordering check, more than one block of text here......";
    const std::string raw = StringCipher::base64_decode(StringCipher::Encrypt(plain, kPass));
    // The counterpart for Encrypt: the raw bytes are cut at 32 and 64, and the remainder is
    // decrypted without our cipher.
    const std::string salt = raw.substr(0, 32), iv = raw.substr(32, 32);
    const std::string dec = mcrypt_cbc(openssl_pbkdf2(kPass, salt), iv, raw.substr(64), false);
    std::string expected = plain;
    // The text has 54 bytes, 22 of them in the second block, so ten bytes of value 10 complete it
    // to 64.
    expected.append(32 - plain.size() % 32, static_cast<char>(32 - plain.size() % 32));
    EXPECT_EQ(dec, expected);
}

TEST(StringCipher, WrongPassPhraseIsRefused) {
    // Fixed salt and IV make this deterministic; this wrong phrase fails the padding check.
    const std::string copy = independent_shipped_copy("<Root/>", kPass);
    EXPECT_THROW(StringCipher::Decrypt(copy, "Tq7Lm2Xv9Rb4Nc8X"), CipherError);
}

TEST(StringCipher, TrailingLineEndingOfTheFileIsAccepted) {
    const std::string enc = StringCipher::Encrypt("<a/>", kPass);
    // Exactly one line ending is forgiven, either "\n" or "\r\n". A second one, or a space, is
    // refused.
    EXPECT_EQ(StringCipher::Decrypt(enc + "\n", kPass), "<a/>");
    EXPECT_EQ(StringCipher::Decrypt(enc + "\r\n", kPass), "<a/>");
    EXPECT_THROW(StringCipher::Decrypt(enc + "\n\n", kPass), CipherError);
    EXPECT_THROW(StringCipher::Decrypt(enc + " ", kPass), CipherError);
}

TEST(StringCipher, DamagedBase64IsRefused) {
    const std::string good = StringCipher::Encrypt("<Root><IDs/></Root>", kPass);
    ASSERT_EQ(good.size() % 4, 0u);
    // Changes one character in a copy, so the cases do not affect each other.
    auto with = [&](std::size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // The 19-byte text encrypts to 96 raw bytes, which is 128 characters with no '=' at the end.
    // Each of the first cases therefore damages an otherwise complete text in one way.
    const Case cases[] = {
        {"character outside the alphabet", with(10, '!')},
        {"URL-safe alphabet", with(10, '-')},
        {"padding in the middle", with(8, '=')},
        {"line break inside", good.substr(0, 40) + "\n" + good.substr(40)},
        {"length not a multiple of 4", good.substr(0, good.size() - 1)},
        {"padding missing", good.substr(0, good.size() - 4) + "QQ"},
        {"non-canonical trailing bits", "QR=="},
        {"too much padding", "Q==="},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_THROW(StringCipher::Decrypt(c.text, kPass), CipherError) << c.name;
    EXPECT_EQ(StringCipher::base64_decode("QQ=="), "A");
    EXPECT_EQ(StringCipher::base64_decode("QUI="), "AB");
    EXPECT_EQ(StringCipher::base64_encode("ABC"), "QUJD");
}

TEST(StringCipher, WrongDecodedLengthIsRefused) {
    // The smallest valid length is 96: salt, IV and one block. 64 has no cipher text at all, 95
    // and 97 lie just beside the minimum, and 100 and 129 end in a partial block.
    for (std::size_t n : {0u, 32u, 64u, 95u, 97u, 100u, 64u + 64u + 1u}) {
        const std::string text = openssl_base64(std::string(n, 'k'));
        EXPECT_THROW(StringCipher::Decrypt(text, kPass), CipherError) << n << " bytes";
    }
}

TEST(StringCipher, RandomEntropyIsThirtyTwoFreshBytes) {
    const std::string a = StringCipher::Generate256BitsOfRandomEntropy();
    const std::string b = StringCipher::Generate256BitsOfRandomEntropy();
    EXPECT_EQ(a.size(), 32u);
    // Two draws of 32 random bytes coincide with a chance of 1 in 2^256, so equal results mean a
    // generator that repeats itself.
    EXPECT_NE(a, b);
}

}  // namespace
