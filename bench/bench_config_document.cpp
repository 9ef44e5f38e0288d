// Start-up cost of the shipped configuration copy, step by step, and our Rijndael-256 against
// libmcrypt's rijndael-256 and OpenSSL's AES-256-CBC (a 128-bit block cipher, for scale only).
// For a fair software-only comparison run with AES-NI masked off:
//   OPENSSL_ia32cap=~0x200000200000000 ./bench_config_document
#include <benchmark/benchmark.h>
#include <mcrypt.h>
#include <openssl/evp.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/store.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/StringCipher.hpp"
#include "game/ads/rijndael256.hpp"
#include "game/ads/startup_reader.hpp"

namespace {

using namespace WexAdSdk;

constexpr const char* kPass = "Bq4Zr8Lm1Tx6Wc3N";

// The game's plain document, padded with a comment to 3000 bytes, so that its shipped copy is
// about 4 KiB of Base64.
const std::string& plain_document() {
    // Built at the first call and kept. If the lambda throws, the static stays unset and the next
    // call tries again.
    static const std::string doc = [] {
        // Two parent_path steps lead from the bench folder to the root of the source tree, so the
        // tree must still be there at run time.
        const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() /
                          "content/config/ads_config.xml";
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        // A file that cannot be opened also ends up here, since nothing is then streamed into the
        // text.
        if (text.empty()) throw std::runtime_error("cannot read " + path.string());
        // The 7 counts the comment's opening and closing marks; the newline comes on top. A text
        // of 2000 bytes gets 993 dots and ends at 3001 bytes. The test comes first because the
        // subtraction is unsigned and would wrap for a longer text.
        const std::size_t fill = text.size() < 2993 ? 3000 - text.size() - 7 : 0;
        return text + "<!--" + std::string(fill, '.') + "-->\n";
    }();
    return doc;
}

const std::string& shipped_copy() {
    static const std::string copy = StringCipher::Encrypt(plain_document(), kPass);
    return copy;
}

// A view of the first 32 bytes, for a key or an IV. The length is not checked: the string must
// hold at least 32 bytes and outlive the span.
std::span<const std::uint8_t, 32> s32(const std::string& s) {
    return std::span<const std::uint8_t, 32>(reinterpret_cast<const std::uint8_t*>(s.data()), 32);
}

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void BM_Shipped_Full(benchmark::State& state) {
    std::string url;
    for (auto _ : state) {
        const std::string plain = StringCipher::Decrypt(shipped_copy(), kPass);
        benchmark::DoNotOptimize(parse_startup_document(plain, url));
    }
    state.SetLabel(std::to_string(shipped_copy().size()) + " B shipped copy");
}
BENCHMARK(BM_Shipped_Full);

void BM_Shipped_Base64(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(StringCipher::base64_decode(shipped_copy()));
}
BENCHMARK(BM_Shipped_Base64);

void BM_Shipped_KeyDerivation(benchmark::State& state) {
    // The salt is the first 32 bytes of the decoded copy. It is cut out before the loop, so that
    // only the derivation is timed.
    const std::string salt = StringCipher::base64_decode(shipped_copy()).substr(0, 32);
    for (auto _ : state) benchmark::DoNotOptimize(StringCipher::derive_key(kPass, salt));
}
BENCHMARK(BM_Shipped_KeyDerivation);

void BM_Shipped_Rijndael(benchmark::State& state) {
    // The decoded copy holds the salt in bytes 0 to 31, the IV in 32 to 63 and the ciphertext from
    // 64 on. Decoding and key derivation stay outside the loop, as they have their own benchmarks.
    const std::string raw = StringCipher::base64_decode(shipped_copy());
    const std::string key = StringCipher::derive_key(kPass, raw.substr(0, 32));
    const std::string iv = raw.substr(32, 32), body = raw.substr(64);
    for (auto _ : state)
        benchmark::DoNotOptimize(rijndael256_cbc_decrypt(s32(key), s32(iv), bytes(body)));
    // Counts the ciphertext alone, without the 64 bytes in front of it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_Shipped_Rijndael);

void BM_Shipped_Xml(benchmark::State& state) {
    std::string url;
    for (auto _ : state) benchmark::DoNotOptimize(parse_startup_document(plain_document(), url));
}
BENCHMARK(BM_Shipped_Xml);

// Throughput on 64 KiB, CBC encryption, one key set-up per run.
constexpr std::size_t kBulk = 64 * 1024;

void BM_Cbc_Ours(benchmark::State& state) {
    // One byte short of 65536, so that after padding the cipher works through 2048 blocks of 32
    // bytes, as many as libmcrypt gets below.
    const std::string key(32, 'k'), iv(32, 'i'), data(kBulk - 1, 'd');  // pads to kBulk
    for (auto _ : state)
        benchmark::DoNotOptimize(rijndael256_cbc_encrypt(s32(key), s32(iv), bytes(data)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBulk));
}
BENCHMARK(BM_Cbc_Ours);

void BM_Cbc_Libmcrypt(benchmark::State& state) {
    std::string key(32, 'k'), iv(32, 'i');
    // Encrypted in place, so each iteration takes the previous one's output as its input. No
    // padding is added here: the size must be a multiple of the 32-byte block.
    std::vector<char> data(kBulk, 'd');
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr,
                                   const_cast<char*>("cbc"), nullptr);
    for (auto _ : state) {
        // Setting up and releasing the key inside the loop charges each iteration for the key
        // schedule and starts again from the same IV. The module itself stays open until the loop
        // ends.
        mcrypt_generic_init(td, key.data(), 32, iv.data());
        mcrypt_generic(td, data.data(), static_cast<int>(data.size()));
        mcrypt_generic_deinit(td);
        benchmark::DoNotOptimize(data.data());
    }
    mcrypt_module_close(td);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBulk));
}
BENCHMARK(BM_Cbc_Libmcrypt);

void BM_Cbc_OpenSslAes256(benchmark::State& state) {
    // The IV is 16 bytes here, because AES has a 128-bit block whatever its key size.
    const std::string key(32, 'k'), iv(16, 'i');
    std::vector<unsigned char> data(kBulk, 'd'), out(kBulk + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0, m = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data()));
        // Must follow the init call, which sets up the context. Without padding the output is
        // exactly 65536 bytes; with it, a further block of 16 would be added, as the input already
        // fills its blocks.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
        // With padding off and whole blocks given, this writes nothing and leaves m at 0.
        EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBulk));
}
BENCHMARK(BM_Cbc_OpenSslAes256);

// The SDK reader (parse, unscramble, fields, store writes) against a bare parse of the text.
void BM_SdkReader(benchmark::State& state) {
    // The reader's store writes go to memory, which keeps disk time out of the figure. One store
    // serves all the iterations.
    engine::set_store(engine::make_memory_store());
    for (auto _ : state) {
        QuorvaneAds::temp_parsingxml(plain_document());
        benchmark::DoNotOptimize(AdIDs::UnityAdID);
    }
}
BENCHMARK(BM_SdkReader);

void BM_BarePugixmlParse(benchmark::State& state) {
    // Fetched before the loop, so that reading and padding the file are not timed.
    const std::string& text = plain_document();
    for (auto _ : state) {
        // A new document each time, so building and freeing the tree both count. load_buffer
        // parses a copy of its own and leaves the shared text unchanged for the next iteration.
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}
BENCHMARK(BM_BarePugixmlParse);

}  // namespace

BENCHMARK_MAIN();
