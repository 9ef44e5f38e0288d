#include "game/ads/StringCipher.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <span>

#include "game/ads/rijndael256.hpp"

namespace WexAdSdk {
namespace {

constexpr std::size_t kBlock = static_cast<std::size_t>(StringCipher::Keysize) / 8;
constexpr std::size_t kSalt = kBlock;
constexpr std::size_t kIv = kBlock;

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
    auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::span<const std::uint8_t, 32> block_of(std::string_view s) {
    return std::span<const std::uint8_t, 32>(reinterpret_cast<const std::uint8_t*>(s.data()), 32);
}

}  // namespace

std::string StringCipher::base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CipherError("invalid Base64: length is not a multiple of 4");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=' && last && k >= 2) {
                ++pads;
                v[k] = 0;
                continue;
            }
            // "=" followed by a data character ("ab=c") is not a padded quartet.
            if (pads > 0 || (v[k] = base64_value(c)) < 0) throw CipherError("invalid Base64 text");
        }
        std::uint32_t triple = (static_cast<std::uint32_t>(v[0]) << 18) |
                               (static_cast<std::uint32_t>(v[1]) << 12) |
                               (static_cast<std::uint32_t>(v[2]) << 6) |
                               static_cast<std::uint32_t>(v[3]);
        // Canonical form only: the bits beyond the last whole byte must be zero.
        if ((pads == 1 && (triple & 0xff)) || (pads == 2 && (triple & 0xffff))) {
            throw CipherError("invalid Base64 text");
        }
        out.push_back(static_cast<char>(triple >> 16));
        if (pads < 2) out.push_back(static_cast<char>(triple >> 8));
        if (pads < 1) out.push_back(static_cast<char>(triple));
    }
    return out;
}

std::string StringCipher::base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto u = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t t = (u(i) << 16) | (u(i + 1) << 8) | u(i + 2);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(t >> s) & 63]);
    }
    const std::size_t rest = bytes.size() - i;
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
    const std::string salt = Generate256BitsOfRandomEntropy();
    const std::string iv = Generate256BitsOfRandomEntropy();
    const std::string key = derive_key(passPhrase, salt);
    const auto cipher = rijndael256_cbc_encrypt(block_of(key), block_of(iv), bytes_of(plainText));
    std::string all = salt + iv;
    all.append(reinterpret_cast<const char*>(cipher.data()), cipher.size());
    return base64_encode(all);
}

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
    // A file written by an editor or by `echo` ends with a line break; nothing else is let in.
    if (cipherText.ends_with("\r\n")) {
        cipherText.remove_suffix(2);
    } else if (cipherText.ends_with('\n')) {
        cipherText.remove_suffix(1);
    }
    const std::string all = base64_decode(cipherText);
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
