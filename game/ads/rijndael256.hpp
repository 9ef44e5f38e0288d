#pragma once
// Rijndael with a 256-bit block and a 256-bit key (not AES: AES fixes the block at 128 bits).
// The shipped configuration copy is encrypted with it in CBC mode with PKCS #7 padding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace WexAdSdk {

class Rijndael256 {
  public:
    static constexpr std::size_t block_bytes = 32;
    static constexpr std::size_t key_bytes = 32;
    static constexpr int rounds = 14;

    /// Expands a 32-byte key into the encryption and decryption round keys.
    explicit Rijndael256(std::span<const std::uint8_t, key_bytes> key);

    /// Encrypts one 32-byte block; in and out may be the same buffer.
    void encrypt_block(const std::uint8_t* in, std::uint8_t* out) const;
    /// Decrypts one 32-byte block; in and out may be the same buffer.
    void decrypt_block(const std::uint8_t* in, std::uint8_t* out) const;

  private:
    static constexpr std::size_t schedule_words = 8 * (rounds + 1);
    std::array<std::uint32_t, schedule_words> enc_keys_{};
    std::array<std::uint32_t, schedule_words> dec_keys_{};
};

/// CBC encryption of data padded with PKCS #7 to a whole number of 32-byte blocks (a full pad
/// block when data already fills one); the result is always 32 to 32*k bytes.
std::vector<std::uint8_t> rijndael256_cbc_encrypt(std::span<const std::uint8_t, 32> key,
                                                  std::span<const std::uint8_t, 32> iv,
                                                  std::span<const std::uint8_t> plain);

/// CBC decryption followed by a strict PKCS #7 check (pad 1..32, every pad byte equal); nullopt
/// when the length is not a positive multiple of 32 or the padding is wrong.
std::optional<std::vector<std::uint8_t>> rijndael256_cbc_decrypt(
    std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 32> iv,
    std::span<const std::uint8_t> cipher);

}  // namespace WexAdSdk
