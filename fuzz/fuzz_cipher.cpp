// Base64 and StringCipher::Decrypt of the shipped configuration copy. Decrypt either gives text
// or throws CipherError; strict Base64 that decodes must encode back to the same text; and a
// short input encrypted must decrypt to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "game/ads/StringCipher.hpp"

using WexAdSdk::CipherError;
using WexAdSdk::StringCipher;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const std::string bytes = StringCipher::base64_decode(input);
        if (StringCipher::base64_encode(bytes) != input)
            fuzz_support::fail("strict Base64 did not encode back to itself");
    } catch (const CipherError&) {
    }
    // The pass phrase comes from the input's first line when it has one.
    std::string_view pass = "Tq7Lm2Xc9Vb4Nz1K";
    std::string_view cipher = input;
    if (const std::size_t nl = input.find('\n'); nl != std::string_view::npos && nl < 64) {
        pass = input.substr(0, nl);
        cipher = input.substr(nl + 1);
    }
    try {
        (void)StringCipher::Decrypt(cipher, pass);
    } catch (const CipherError&) {
    }
    if (size <= 256 && size % 16 == 0) {
        const std::string sealed = StringCipher::Encrypt(input, pass);
        if (StringCipher::Decrypt(sealed, pass) != input)
            fuzz_support::fail("encrypt then decrypt changed the text");
    }
    return 0;
}
