#pragma once
// Password-based cipher of the shipped configuration copy: Base64 of a 32-byte salt, a 32-byte IV
// and the Rijndael-256 CBC cipher text of the UTF-8 document.
#include <stdexcept>
#include <string>
#include <string_view>

namespace WexAdSdk {

/// Thrown by StringCipher::Decrypt (bad Base64, bad length, bad padding) and on a failed random
/// source or key derivation.
class CipherError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class StringCipher {
  public:
    StringCipher() = delete;

    static constexpr int Keysize = 256;
    static constexpr int DerivationIterations = 1000;

    /// Plain text of cipherText (strict Base64; one trailing line ending is tolerated);
    /// throws CipherError when it cannot be decrypted.
    static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);
    /// Base64 of fresh salt, fresh IV and the padded cipher text; two calls differ.
    static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);
    /// 32 bytes from the strong random source; throws CipherError when it fails.
    static std::string Generate256BitsOfRandomEntropy();

    /// Strict RFC 4648 Base64 (standard alphabet, "=" padding, no other characters, zero
    /// trailing bits); throws CipherError otherwise.
    static std::string base64_decode(std::string_view text);
    /// RFC 4648 Base64 with padding and no line breaks.
    static std::string base64_encode(std::string_view bytes);
    /// The 32-byte key of pass phrase and salt (PBKDF2-HMAC-SHA1, DerivationIterations).
    static std::string derive_key(std::string_view passPhrase, std::string_view salt);
};

}  // namespace WexAdSdk
