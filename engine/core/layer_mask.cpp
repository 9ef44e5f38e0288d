/*
 * Turns the text of a layer mask field into bits, matching the words and -1 first and parsing the
 * rest as an unsigned number.
 */
#include "engine/core/layer_mask.hpp"

#include <charconv>

namespace engine {

void Codec<LayerMask>::read(const Data& d, LayerMask& v, LoadContext&) {
    if (!d.is_scalar()) d.fail("expected a layer mask");
    const std::string& s = d.scalar;
    if (s == "everything" || s == "-1") {
        v = LayerMask::everything();
        return;
    }
    if (s == "nothing") {
        v = LayerMask::nothing();
        return;
    }
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const char* first = s.data() + (hex ? 2 : 0);
    const char* last = s.data() + s.size();
    std::uint32_t out = 0;
    auto r = std::from_chars(first, last, out, hex ? 16 : 10);
    // Parsing stops at the first unusable character, so r.ptr must reach last; "12a" fails there,
    // and a value above 32 bits fails through r.ec.
    if (r.ec != std::errc() || r.ptr != last || first == last) d.fail("expected a layer mask");
    v = LayerMask(out);
}

}  // namespace engine
