// The interface font's metrics (stb_truetype, the rasteriser the window's drawing uses too) and
// line breaking.
#include "engine/ui/font.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/log.hpp"

namespace engine {

const std::vector<char32_t>& ui_font_ranges() {
    static const std::vector<char32_t> ranges{0x0020, 0x00FF, 0x2010, 0x205E, 0};
    return ranges;
}

namespace {

bool in_ranges(char32_t cp) {
    const auto& r = ui_font_ranges();
    // Steps over pairs; the closing 0 has no partner, so the bound stops before it could be read
    // as the start of a range.
    for (std::size_t i = 0; i + 1 < r.size(); i += 2)
        if (cp >= r[i] && cp <= r[i + 1]) return true;
    return false;
}

// Guards the path and the font below. get() and set_path() take it; the methods of a returned
// UiFont read without it.
std::mutex g_font_mutex;
std::string g_font_path = kDefaultUiFontPath;
std::unique_ptr<UiFont> g_font;

}  // namespace

struct UiFont::Impl {
    std::string path;
    // stb_truetype keeps a pointer into these bytes in info, so they must stay in place and
    // unchanged as long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool loaded = false;
    // Advances in font units of the code points below 0x2060, read once.
    std::vector<int> advances;
};

UiFont::UiFont() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
UiFont::~UiFont() = default;

const UiFont& UiFont::get() {
    std::lock_guard<std::mutex> lock(g_font_mutex);
    if (g_font) return *g_font;
    // The constructor is private, so make_unique could not call it.
    g_font.reset(new UiFont());
    Impl& m = *g_font->impl_;
    m.path = g_font_path;
    std::ifstream in(m.path, std::ios::binary);
    m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The empty check comes first, so stb_truetype is not handed a buffer without bytes; -1 marks
    // failure either way.
    const int offset = m.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(m.data.data(), 0);
    m.loaded = offset >= 0 && stbtt_InitFont(&m.info, m.data.data(), offset) != 0;
    if (!m.loaded) {
        // The failed font object stays in g_font, so later calls return it without reading the
        // file or warning again until set_path() drops it.
        m.data.clear();
        log_warning("the interface font " + m.path +
                    " could not be read (scripts/install-deps installs fonts-dejavu-core); texts "
                    "are measured by estimate");
        return *g_font;
    }
    // Indexed directly by code point. Slots between the two ranges stay 0 and are not read,
    // because advance() swaps such code points for '?' first.
    m.advances.assign(0x2060, 0);
    for (char32_t cp = 0x20; cp < 0x2060; ++cp) {
        if (!in_ranges(cp)) continue;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&m.info, static_cast<int>(cp), &advance, &bearing);
        m.advances[cp] = advance;
    }
    return *g_font;
}

void UiFont::set_path(std::string path) {
    std::lock_guard<std::mutex> lock(g_font_mutex);
    g_font_path = std::move(path);
    // The next get() reads the new path. This destroys the current font, so a reference from an
    // earlier get() must not be used afterwards.
    g_font.reset();
}

const std::string& UiFont::path() const {
    return impl_->path;
}
const std::vector<unsigned char>& UiFont::data() const {
    return impl_->data;
}
bool UiFont::loaded() const {
    return impl_->loaded;
}

float UiFont::advance(char32_t cp, float px) const {
    // Must precede the lookup: it also keeps the index inside the table, whose 0x2060 entries
    // reach past the last range's end, 0x205E.
    if (!in_ranges(cp)) cp = U'?';
    if (!impl_->loaded) return px * 0.6f;
    // The scale the rasteriser bakes a font of px pixels with; its advances are not rounded.
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, px);
    return scale * static_cast<float>(impl_->advances[cp]);
}

float text_pixel_size(int font_size, float scale) {
    // Size 18 at scale 1.25 is 22.5, which rounds up to 23.
    return std::max(1.0f, std::round(static_cast<float>(font_size) * scale));
}

std::vector<CodePoint> decode_utf8(std::string_view s) {
    std::vector<CodePoint> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
        // Keeps the payload bits of the lead byte; each following byte adds six. C3 A9 gives 3,
        // then (3 << 6) | 0x29 = 0xE9.
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
        // below within the string.
        bool ok = n > 0 && i + static_cast<std::size_t>(n) <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only one byte is skipped, so decoding picks up again at the next valid lead byte: E2 82
        // followed by 'a' gives two U+FFFD and then the 'a'.
        if (!ok) {
            out.push_back({0xFFFD, i});
            ++i;
            continue;
        }
        out.push_back({cp, i});
        i += static_cast<std::size_t>(n);
    }
    return out;
}

TextBlock layout_text(std::string_view text, float px, float wrap_width) {
    const UiFont& font = UiFont::get();
    TextBlock block;
    block.px = px;
    const std::vector<CodePoint> cps = decode_utf8(text);
    const std::size_t n = cps.size();
    // One past the last code point maps to the text's size, so a line's end is a valid byte offset
    // there too.
    auto byte_at = [&](std::size_t k) { return k < n ? cps[k].offset : text.size(); };

    // Greedy: words (runs without blanks) are added to the line while they fit.
    if (text.empty()) return block;
    std::size_t k = 0;
    TextLine line{0, 0, 0.0f};
    float pending_space = 0.0f;  // width of the blanks since the last word on the line
    std::size_t line_words = 0;
    auto finish = [&] {
        block.lines.push_back(line);
        block.extent.x = std::max(block.extent.x, line.width);
    };
    while (k < n) {
        const char32_t cp = cps[k].cp;
        // A line feed closes the line even when it is empty, so "a\n" gives two lines, the second
        // with no width.
        if (cp == U'\n') {
            finish();
            ++k;
            line = {byte_at(k), byte_at(k), 0.0f};
            pending_space = 0.0f;
            line_words = 0;
            continue;
        }
        if (cp == U' ') {
            // Blanks are only set aside here; they count toward the width once another word joins
            // the same line, so trailing blanks add nothing.
            pending_space += font.advance(cp, px);
            ++k;
            continue;
        }
        std::size_t end = k;
        float word = 0.0f;
        while (end < n && cps[end].cp != U' ' && cps[end].cp != U'\n') {
            word += font.advance(cps[end].cp, px);
            ++end;
        }
        // With a wrap width of 100, a line of 60, a blank of 5 and a word of 40 make 105, so the
        // word starts a new line. The line_words test lets an overlong word stay on an empty line
        // instead of leaving a blank line above it.
        if (line_words > 0 && line.width + pending_space + word > wrap_width) {
            finish();
            line = {byte_at(k), byte_at(end), word};
        } else {
            // The first word moves the start past leading blanks, which the width does not count
            // either.
            if (line_words == 0) line.begin = byte_at(k);
            line.width += (line_words > 0 ? pending_space : 0.0f) + word;
            line.end = byte_at(end);
        }
        ++line_words;
        pending_space = 0.0f;
        k = end;
    }
    // Closes the last line, which no line feed ended. A text of blanks alone thus still gives one
    // line of zero width.
    finish();
    block.extent.y = px * static_cast<float>(block.lines.size());
    return block;
}

}  // namespace engine
