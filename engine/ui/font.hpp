#pragma once
// The interface font and the layout of texts in it. Texts are measured with stb_truetype from
// the TrueType file the window draws with (DejaVu Sans), so a text's lines and extent are known
// headless exactly as drawn: the front-end draws each line where this layout puts it, from a
// font baked at the same pixel size.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

/// DejaVu Sans, from Debian's fonts-dejavu-core.
inline constexpr const char* kDefaultUiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The code point ranges the interface draws (pairs of first and last, ending with 0): Basic
/// Latin, Latin-1 and general punctuation. Others are drawn and measured as '?'.
const std::vector<char32_t>& ui_font_ranges();

class UiFont {
  public:
    /// The process's interface font, read on first use (a missing file logs one warning and
    /// measures with a plain estimate).
    static const UiFont& get();
    /// Reads the interface font from path from now on (tests).
    static void set_path(std::string path);

    ~UiFont();
    /// The font file read, and its bytes (empty when it could not be read).
    const std::string& path() const;
    const std::vector<unsigned char>& data() const;
    bool loaded() const;
    /// Horizontal advance in pixels of a code point in a font px pixels high (the height from
    /// its lowest descent to its highest ascent, as the window's rasteriser sizes it).
    float advance(char32_t cp, float px) const;

  private:
    UiFont();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// One line of a laid-out text: bytes [begin, end) of the text, and its width in pixels.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
};

/// A text broken into lines at one pixel size. Each line is px high.
struct TextBlock {
    float px = 0.0f;
    std::vector<TextLine> lines;
    /// Widest line by the lines' total height.
    Vec2 extent{0.0f};
};

/// The pixel size a font_size of reference pixels takes at a scale: rounded to whole pixels
/// (the window bakes each size it draws), at least 1.
float text_pixel_size(int font_size, float scale);

/// Breaks text into lines no wider than wrap_width pixels, at spaces and at line feeds; a word
/// wider than the width stands alone on its line (and overflows it). Spaces at a break are
/// dropped.
TextBlock layout_text(std::string_view text, float px, float wrap_width);

/// Code points of UTF-8 text with their byte offsets; a malformed byte reads as U+FFFD.
struct CodePoint {
    char32_t cp;
    std::size_t offset;
};
std::vector<CodePoint> decode_utf8(std::string_view text);

}  // namespace engine
