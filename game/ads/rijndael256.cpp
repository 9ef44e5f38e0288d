/*
 * Encrypts and decrypts byte buffers in CBC mode over a 32-byte block cipher. Lookup tables that
 * merge byte substitution with column mixing are computed at compile time; the constructor expands
 * a key into two round-key schedules, which the block methods only read. Each CBC function builds
 * its own cipher and carries a chaining block from one block to the next. Encryption adds the
 * padding that decryption checks and strips.
 */
#include "game/ads/rijndael256.hpp"

#include <algorithm>

namespace WexAdSdk {
namespace {

// Tables are built at compile time from the field arithmetic, so there is no hand-typed
// constant to get wrong. Words are big-endian columns: the top byte is row 0.

constexpr std::uint8_t xtime(std::uint8_t b) {
    // Doubling in GF(2^8): when the top bit falls out, 0x1b folds it back in, so 0x80 becomes 0x1b
    // while 0x57 simply becomes 0xae.
    return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add product where addition is XOR: a doubles for each bit of b and is added where that
// bit is set. 0x57 times 3 is 0x57 ^ 0xae = 0xf9.
constexpr std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

// x is promoted to int before shifting, so the cast is what drops the bits above the eighth: 0x81
// rotated by 1 gives 0x03.
constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

// te and td each hold one table per row of a column, so a round needs four lookups and XORs per
// column. rcon[0] stays zero; the key schedule uses indices 1 to 14.
struct Tables {
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inv_sbox{};
    std::array<std::array<std::uint32_t, 256>, 4> te{};
    std::array<std::array<std::uint32_t, 256>, 4> td{};
    std::array<std::uint8_t, 16> rcon{};
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined, so make_tables
// handles k == 0 apart.
constexpr std::uint32_t ror32(std::uint32_t w, int n) {
    return (w >> n) | (w << (32 - n));
}

constexpr Tables make_tables() {
    Tables t;
    // Multiplicative inverse through powers of the generator 3.
    std::array<std::uint8_t, 256> exp{};
    std::array<std::uint8_t, 256> log{};
    std::uint8_t x = 1;
    // Stops at 255 because the powers of 3 repeat from there; one more step would overwrite log[1]
    // = 0 with 255.
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = gf_mul(x, 3);
    }
    for (int i = 0; i < 256; ++i) {
        // Zero has no inverse and maps to itself. The modulo serves i = 1, whose log is 0: it must
        // read exp[0], as exp[255] is never filled. For i = 3 the log is 1 and exp[254] gives
        // 0xf6.
        std::uint8_t inv = i == 0 ? 0 : exp[(255 - log[i]) % 255];
        std::uint8_t s = static_cast<std::uint8_t>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^
                                                   rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
        t.sbox[i] = s;
        // Filling the inverse at index s works because the substitution is one-to-one, so each
        // slot is written exactly once.
        t.inv_sbox[s] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        std::uint8_t s = t.sbox[i];
        // The column that a row 0 byte contributes after substitution and mixing, with factors 2,
        // 1, 1, 3 from the top. For i = 0, s is 0x63 and e is 0xc66363a5.
        std::uint32_t e = (std::uint32_t{gf_mul(s, 2)} << 24) | (std::uint32_t{s} << 16) |
                          (std::uint32_t{s} << 8) | gf_mul(s, 3);
        std::uint8_t v = t.inv_sbox[i];
        std::uint32_t d = (std::uint32_t{gf_mul(v, 14)} << 24) |
                          (std::uint32_t{gf_mul(v, 9)} << 16) |
                          (std::uint32_t{gf_mul(v, 13)} << 8) | gf_mul(v, 11);
        for (int k = 0; k < 4; ++k) {
            // The tables for rows 1 to 3 are the same column rotated down by a byte per row:
            // te[1][0] is 0xa5c66363.
            t.te[k][i] = k == 0 ? e : ror32(e, 8 * k);
            t.td[k][i] = k == 0 ? d : ror32(d, 8 * k);
        }
    }
    std::uint8_t r = 1;
    for (int i = 1; i < 16; ++i) {
        // Successive doublings of 1: rcon[8] is 0x80, and rcon[9] wraps to 0x1b.
        t.rcon[i] = r;
        r = xtime(r);
    }
    return t;
}

constexpr Tables tables = make_tables();
constexpr auto& S = tables.sbox;
constexpr auto& Si = tables.inv_sbox;
constexpr auto& Te0 = tables.te[0];
constexpr auto& Te1 = tables.te[1];
constexpr auto& Te2 = tables.te[2];
constexpr auto& Te3 = tables.te[3];
constexpr auto& Td0 = tables.td[0];
constexpr auto& Td1 = tables.td[1];
constexpr auto& Td2 = tables.td[2];
constexpr auto& Td3 = tables.td[3];

// Spot check of the generated tables; a mistake in the arithmetic that changes these entries stops
// the build.
static_assert(S[0x00] == 0x63 && S[0x53] == 0xed && Si[0x63] == 0x00);

// Assembling the word by shifts gives the same value on little- and big-endian hosts and needs no
// alignment of p.
inline std::uint32_t load_be(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

inline void store_be(std::uint32_t w, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

inline std::uint8_t b0(std::uint32_t w) {
    return static_cast<std::uint8_t>(w >> 24);
}
inline std::uint8_t b1(std::uint32_t w) {
    return static_cast<std::uint8_t>(w >> 16);
}
inline std::uint8_t b2(std::uint32_t w) {
    return static_cast<std::uint8_t>(w >> 8);
}
inline std::uint8_t b3(std::uint32_t w) {
    return static_cast<std::uint8_t>(w);
}

std::uint32_t sub_word(std::uint32_t w) {
    return (std::uint32_t{S[b0(w)]} << 24) | (std::uint32_t{S[b1(w)]} << 16) |
           (std::uint32_t{S[b2(w)]} << 8) | S[b3(w)];
}

// The Td tables apply the inverse substitution first, so passing each byte through S cancels it
// and leaves the inverse column mixing alone.
std::uint32_t inv_mix_column(std::uint32_t w) {
    return Td0[S[b0(w)]] ^ Td1[S[b1(w)]] ^ Td2[S[b2(w)]] ^ Td3[S[b3(w)]];
}

}  // namespace

Rijndael256::Rijndael256(std::span<const std::uint8_t, key_bytes> key) {
    constexpr std::size_t nk = 8;
    for (std::size_t i = 0; i < nk; ++i) enc_keys_[i] = load_be(key.data() + 4 * i);
    // Fills words 8 to 119, eight for each of the 15 round keys; each word depends on the one
    // before it and the one eight back, so the order is fixed.
    for (std::size_t i = nk; i < schedule_words; ++i) {
        std::uint32_t temp = enc_keys_[i - 1];
        if (i % nk == 0) {
            // The word is rotated left by one byte before substitution, so 0x01020304 becomes
            // 0x02030401. The constant then goes into the top byte.
            temp =
                sub_word((temp << 8) | (temp >> 24)) ^ (std::uint32_t{tables.rcon[i / nk]} << 24);
        } else if (i % nk == 4) {
            // The extra substitution of the 256-bit key schedule.
            temp = sub_word(temp);
        }
        enc_keys_[i] = enc_keys_[i - nk] ^ temp;
    }
    // Equivalent inverse cipher: round keys in reverse order, the inner ones through
    // InvMixColumns, so decryption runs with the same table-lookup shape as encryption.
    for (int r = 0; r <= rounds; ++r) {
        for (int j = 0; j < 8; ++j) {
            // Round 0 of decryption takes words 112 to 119, the last encryption key. The outer two
            // keys stay unmixed because they are not next to a mixing step.
            std::uint32_t w = enc_keys_[8 * (rounds - r) + j];
            dec_keys_[8 * r + j] = (r == 0 || r == rounds) ? w : inv_mix_column(w);
        }
    }
}

// ShiftRows of the 256-bit block moves rows 1, 2, 3 left by 1, 3 and 4 columns, so output
// column j gathers row 0 from column j, row 1 from j+1, row 2 from j+3 and row 3 from j+4.
void Rijndael256::encrypt_block(const std::uint8_t* in, std::uint8_t* out) const {
    const std::uint32_t* rk = enc_keys_.data();
    // All eight words are loaded before anything is stored, which is what lets in and out be the
    // same buffer.
    std::uint32_t s0 = load_be(in) ^ rk[0], s1 = load_be(in + 4) ^ rk[1];
    std::uint32_t s2 = load_be(in + 8) ^ rk[2], s3 = load_be(in + 12) ^ rk[3];
    std::uint32_t s4 = load_be(in + 16) ^ rk[4], s5 = load_be(in + 20) ^ rk[5];
    std::uint32_t s6 = load_be(in + 24) ^ rk[6], s7 = load_be(in + 28) ^ rk[7];
    // Written out in full: with the eight columns in registers the round is pure table lookups.
#define RIJNDAEL_ENC_COL(a, b, c, d, k) (Te0[b0(a)] ^ Te1[b1(b)] ^ Te2[b2(c)] ^ Te3[b3(d)] ^ rk[k])
    for (int r = 1; r < rounds; ++r) {
        rk += 8;
        const std::uint32_t t0 = RIJNDAEL_ENC_COL(s0, s1, s3, s4, 0);
        const std::uint32_t t1 = RIJNDAEL_ENC_COL(s1, s2, s4, s5, 1);
        const std::uint32_t t2 = RIJNDAEL_ENC_COL(s2, s3, s5, s6, 2);
        const std::uint32_t t3 = RIJNDAEL_ENC_COL(s3, s4, s6, s7, 3);
        const std::uint32_t t4 = RIJNDAEL_ENC_COL(s4, s5, s7, s0, 4);
        const std::uint32_t t5 = RIJNDAEL_ENC_COL(s5, s6, s0, s1, 5);
        const std::uint32_t t6 = RIJNDAEL_ENC_COL(s6, s7, s1, s2, 6);
        const std::uint32_t t7 = RIJNDAEL_ENC_COL(s7, s0, s2, s3, 7);
        // The new columns are assigned together at the end because each one reads four columns of
        // the old state.
        s0 = t0, s1 = t1, s2 = t2, s3 = t3, s4 = t4, s5 = t5, s6 = t6, s7 = t7;
    }
#undef RIJNDAEL_ENC_COL
    rk += 8;
    const std::uint32_t s[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    for (int j = 0; j < 8; ++j) {
        // The last round has no column mixing, so it uses the plain S table instead of Te. The
        // mask wraps the column: for j = 6, row 3 comes from column 2.
        std::uint32_t w = (std::uint32_t{S[b0(s[j])]} << 24) |
                          (std::uint32_t{S[b1(s[(j + 1) & 7])]} << 16) |
                          (std::uint32_t{S[b2(s[(j + 3) & 7])]} << 8) | S[b3(s[(j + 4) & 7])];
        store_be(w ^ rk[j], out + 4 * j);
    }
}

// The inverse shift takes row 1 from column j-1, row 2 from j-3 and row 3 from j-4 (mod 8).
void Rijndael256::decrypt_block(const std::uint8_t* in, std::uint8_t* out) const {
    const std::uint32_t* rk = dec_keys_.data();
    std::uint32_t s0 = load_be(in) ^ rk[0], s1 = load_be(in + 4) ^ rk[1];
    std::uint32_t s2 = load_be(in + 8) ^ rk[2], s3 = load_be(in + 12) ^ rk[3];
    std::uint32_t s4 = load_be(in + 16) ^ rk[4], s5 = load_be(in + 20) ^ rk[5];
    std::uint32_t s6 = load_be(in + 24) ^ rk[6], s7 = load_be(in + 28) ^ rk[7];
#define RIJNDAEL_DEC_COL(a, b, c, d, k) (Td0[b0(a)] ^ Td1[b1(b)] ^ Td2[b2(c)] ^ Td3[b3(d)] ^ rk[k])
    for (int r = 1; r < rounds; ++r) {
        rk += 8;
        // Column 0 takes its rows from columns 0, 7, 5 and 4, which undoes the encryption shifts
        // of 1, 3 and 4.
        const std::uint32_t t0 = RIJNDAEL_DEC_COL(s0, s7, s5, s4, 0);
        const std::uint32_t t1 = RIJNDAEL_DEC_COL(s1, s0, s6, s5, 1);
        const std::uint32_t t2 = RIJNDAEL_DEC_COL(s2, s1, s7, s6, 2);
        const std::uint32_t t3 = RIJNDAEL_DEC_COL(s3, s2, s0, s7, 3);
        const std::uint32_t t4 = RIJNDAEL_DEC_COL(s4, s3, s1, s0, 4);
        const std::uint32_t t5 = RIJNDAEL_DEC_COL(s5, s4, s2, s1, 5);
        const std::uint32_t t6 = RIJNDAEL_DEC_COL(s6, s5, s3, s2, 6);
        const std::uint32_t t7 = RIJNDAEL_DEC_COL(s7, s6, s4, s3, 7);
        s0 = t0, s1 = t1, s2 = t2, s3 = t3, s4 = t4, s5 = t5, s6 = t6, s7 = t7;
    }
#undef RIJNDAEL_DEC_COL
    rk += 8;
    const std::uint32_t s[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    for (int j = 0; j < 8; ++j) {
        // Adding 7, 5 and 4 under the mask equals subtracting 1, 3 and 4 modulo 8, without
        // negative indices.
        std::uint32_t w = (std::uint32_t{Si[b0(s[j])]} << 24) |
                          (std::uint32_t{Si[b1(s[(j + 7) & 7])]} << 16) |
                          (std::uint32_t{Si[b2(s[(j + 5) & 7])]} << 8) | Si[b3(s[(j + 4) & 7])];
        store_be(w ^ rk[j], out + 4 * j);
    }
}

std::vector<std::uint8_t> rijndael256_cbc_encrypt(std::span<const std::uint8_t, 32> key,
                                                  std::span<const std::uint8_t, 32> iv,
                                                  std::span<const std::uint8_t> plain) {
    constexpr std::size_t bs = Rijndael256::block_bytes;
    const Rijndael256 cipher(key);
    // Always 1 to 32, so there is a pad byte to read back: 40 bytes get 24 more, while 32 bytes
    // get a whole extra block and empty input becomes one block.
    const std::size_t pad = bs - plain.size() % bs;
    std::vector<std::uint8_t> out(plain.begin(), plain.end());
    out.insert(out.end(), pad, static_cast<std::uint8_t>(pad));
    std::uint8_t chain[bs];
    std::copy(iv.begin(), iv.end(), chain);
    for (std::size_t off = 0; off < out.size(); off += bs) {
        // chain holds the previous encrypted block, or the IV at first. It is mixed with the plain
        // text, encrypted in place, and so is ready for the next block.
        for (std::size_t k = 0; k < bs; ++k) chain[k] ^= out[off + k];
        cipher.encrypt_block(chain, chain);
        std::copy(chain, chain + bs, out.begin() + static_cast<std::ptrdiff_t>(off));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> rijndael256_cbc_decrypt(
    std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 32> iv,
    std::span<const std::uint8_t> cipher_text) {
    constexpr std::size_t bs = Rijndael256::block_bytes;
    // Refusing empty input here also guarantees that out.back() below has a byte to read.
    if (cipher_text.empty() || cipher_text.size() % bs != 0) return std::nullopt;
    const Rijndael256 cipher(key);
    std::vector<std::uint8_t> out(cipher_text.size());
    std::uint8_t chain[bs];
    std::copy(iv.begin(), iv.end(), chain);
    for (std::size_t off = 0; off < cipher_text.size(); off += bs) {
        std::uint8_t* block = out.data() + off;
        cipher.decrypt_block(cipher_text.data() + off, block);
        for (std::size_t k = 0; k < bs; ++k) block[k] ^= chain[k];
        // The next block needs this block's cipher text, not its decrypted form, so it is taken
        // from the input.
        std::copy(cipher_text.begin() + static_cast<std::ptrdiff_t>(off),
                  cipher_text.begin() + static_cast<std::ptrdiff_t>(off + bs), chain);
    }
    const std::size_t pad = out.back();
    // The range is checked before the loop: a pad above 32 could exceed out.size() and make the
    // start index wrap around.
    if (pad < 1 || pad > bs) return std::nullopt;
    for (std::size_t k = out.size() - pad; k < out.size(); ++k) {
        if (out[k] != pad) return std::nullopt;
    }
    // A block that was all padding leaves an empty vector, which callers can tell apart from
    // nullopt.
    out.resize(out.size() - pad);
    return out;
}

}  // namespace WexAdSdk
