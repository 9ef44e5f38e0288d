/*
 * Encrypts and decrypts text under a pass phrase, carried as Base64. Encrypt draws a random salt
 * and IV, derives the key from phrase and salt, and joins salt, IV and cipher text before
 * encoding. Decrypt undoes this in reverse, reading salt and IV from the front of the decoded
 * bytes. Malformed input and failed library calls are reported as CipherError.
 */
#include "game/ads/StringCipher.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <span>

#include "game/ads/rijndael256.hpp"

namespace WexAdSdk {
namespace {

// One length serves for key, salt, IV and cipher block. A Keysize of 256 gives 32 bytes, the
// length block_of takes for granted.
constexpr std::size_t kBlock = static_cast<std::size_t>(StringCipher::Keysize) / 8;
constexpr std::size_t kSalt = kBlock;
constexpr std::size_t kIv = kBlock;

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_decode_table() {
    std::array<std::int8_t, 256> t{};
    // -1 marks characters outside the alphabet; "=" is among them, so padding has to be handled
    // before the lookup.
    t.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return t;
}

constexpr auto kDecode = make_decode_table();

int base64_value(char c) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    return kDecode[static_cast<unsigned char>(c)];
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::span<const std::uint8_t, 32> block_of(std::string_view s) {
    // The length is not checked here: s must hold at least 32 bytes.
    return std::span<const std::uint8_t, 32>(reinterpret_cast<const std::uint8_t*>(s.data()), 32);
}

}  // namespace

std::string StringCipher::base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CipherError("invalid Base64: length is not a multiple of 4");
    if (text.empty()) return {};
    // Sized as if there were no padding; the surplus is cut off at the end.
    std::string out(text.size() / 4 * 3, '\0');
    std::size_t o = 0;
    const std::size_t last = text.size() - 4;
    // Every quartet before the last is four alphabet characters.
    for (std::size_t i = 0; i < last; i += 4, o += 3) {
        const int a = base64_value(text[i]), b = base64_value(text[i + 1]);
        const int c = base64_value(text[i + 2]), d = base64_value(text[i + 3]);
        // -1 has its sign bit set and the bit survives the OR, so one test covers all four
        // characters.
        if ((a | b | c | d) < 0) throw CipherError("invalid Base64 text");
        // Four 6-bit values make three bytes: "TWFu" is 19, 22, 5, 46, which packs to 0x4D616E,
        // "Man".
        const auto t = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
        out[o] = static_cast<char>(t >> 16);
        out[o + 1] = static_cast<char>(t >> 8);
        out[o + 2] = static_cast<char>(t);
    }
    // The last one may end in "=" or "==", and then only in canonical form (the bits beyond
    // the last whole byte are zero).
    const std::string_view q = text.substr(last);
    // Looks from the end, so "=" in third place counts as padding only if the fourth is "=" too;
    // otherwise its lookup gives -1 and the text is rejected.
    const int pads = q[3] != '=' ? 0 : q[2] != '=' ? 1 : 2;
    const int a = base64_value(q[0]), b = base64_value(q[1]);
    const int c = pads == 2 ? 0 : base64_value(q[2]), d = pads >= 1 ? 0 : base64_value(q[3]);
    if ((a | b | c | d) < 0) throw CipherError("invalid Base64 text");
    const auto t = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
    // "TQ==" packs to 0x4D0000 and passes as "M"; "TR==" packs to 0x4D1000 and is refused, so one
    // byte string has only one accepted spelling.
    if ((pads == 1 && (t & 0xff)) || (pads == 2 && (t & 0xffff))) {
        throw CipherError("invalid Base64 text");
    }
    out[o] = static_cast<char>(t >> 16);
    if (pads < 2) out[o + 1] = static_cast<char>(t >> 8);
    if (pads < 1) out[o + 2] = static_cast<char>(t);
    out.resize(o + 3 - static_cast<std::size_t>(pads));
    return out;
}

std::string StringCipher::base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto u = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t t = (u(i) << 16) | (u(i + 1) << 8) | u(i + 2);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(t >> s) & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte gives two symbols and "==", two give three symbols and "=": "M" becomes
    // "TQ==".
    if (rest > 0) {
        std::uint32_t t = u(i) << 16;
        if (rest == 2) t |= u(i + 1) << 8;
        out.push_back(kAlphabet[(t >> 18) & 63]);
        out.push_back(kAlphabet[(t >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(t >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string StringCipher::derive_key(std::string_view passPhrase, std::string_view salt) {
    std::string key(kBlock, '\0');
    // PBKDF2 with HMAC-SHA1. The iteration count, hash and key length must stay the same for
    // existing cipher texts to remain readable.
    if (PKCS5_PBKDF2_HMAC(passPhrase.data(), static_cast<int>(passPhrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), DerivationIterations, EVP_sha1(),
                          static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        throw CipherError("key derivation failed");
    }
    return key;
}

std::string StringCipher::Generate256BitsOfRandomEntropy() {
    std::string bytes(kBlock, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()),
                   static_cast<int>(bytes.size())) != 1) {
        throw CipherError("the random source failed");
    }
    return bytes;
}

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
    // Fresh for each call, so the same text and phrase give a different result every time.
    const std::string salt = Generate256BitsOfRandomEntropy();
    const std::string iv = Generate256BitsOfRandomEntropy();
    const std::string key = derive_key(passPhrase, salt);
    const auto cipher = rijndael256_cbc_encrypt(block_of(key), block_of(iv), bytes_of(plainText));
    // Decrypt cuts the data by these positions, so the order salt, IV, cipher text is part of the
    // format.
    std::string all = salt + iv;
    all.append(reinterpret_cast<const char*>(cipher.data()), cipher.size());
    return base64_encode(all);
}

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
    // A file written by an editor or by `echo` ends with a line break; nothing else is let in.
    if (cipherText.ends_with("\r\n")) {
        // "\r\n" is tested first, since removing only "\n" would leave a "\r" that the Base64
        // check rejects.
        cipherText.remove_suffix(2);
    } else if (cipherText.ends_with('\n')) {
        cipherText.remove_suffix(1);
    }
    const std::string all = base64_decode(cipherText);
    // Must precede the slicing below, because block_of trusts its input. With 32-byte blocks 96
    // bytes is the minimum; 100 fails, as the 36 left after salt and IV are not whole blocks.
    if (all.size() < kSalt + kIv + kBlock || (all.size() - kSalt - kIv) % kBlock != 0) {
        throw CipherError("cipher text has a wrong length");
    }
    const std::string_view view(all);
    const std::string key = derive_key(passPhrase, view.substr(0, kSalt));
    auto plain = rijndael256_cbc_decrypt(block_of(key), block_of(view.substr(kSalt, kIv)),
                                         bytes_of(view.substr(kSalt + kIv)));
    if (!plain) throw CipherError("cipher text does not decrypt (bad padding or pass phrase)");
    return std::string(plain->begin(), plain->end());
}

}  // namespace WexAdSdk
