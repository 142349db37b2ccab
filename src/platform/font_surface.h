#pragma once
// The text surface the generator works on: a font given by face name and
// point size, text metrics in twips and the outline path of text as the
// system's path functions give it (begin, draw text, end, flatten, read).
// Pixels are those of a 96-dpi screen, y grows downwards, points are whole
// numbers. A character the face has no glyph for draws nothing: no other
// font stands in. Symbol-encoded faces are looked up at U+F000 + code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SurfacePathPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const SurfacePathPoint&) const = default;
};

class FontSurface {
public:
    FontSurface();
    ~FontSurface();
    FontSurface(const FontSurface&) = delete;
    FontSurface& operator=(const FontSurface&) = delete;

    // The surface's size in twips (the zoom fit divides it among the design).
    float ScaleWidth = 0;
    float ScaleHeight = 0;

    // Face name, size in points, style. An unknown face gets the system's
    // substitute, as a picture's font would.
    void SetFont(const std::string& faceName, float size, bool italic, bool bold);
    void SetFontName(const std::string& faceName);
    void SetFontSize(float size);
    const std::string& FontName() const { return faceName_; }
    float FontSize() const { return size_; }
    // Family of the face actually used ("" when none could be loaded).
    std::string ResolvedFamily();

    // Width of text (Windows-1252) in twips: the sum of its whole-pixel advances.
    float TextWidth(const std::string& text);
    // The font's cell height in twips (ascent plus descent), whatever the text.
    float TextHeight(const std::string& text);
    // True when the face has a glyph for the character code.
    bool HasGlyph(unsigned char code);

    // Path functions. TextOut draws text with the top left corner of its
    // character cell at (x, y) into the open path; nothing is drawn on screen.
    void BeginPath();
    void TextOut(int32_t x, int32_t y, const std::string& text);
    void EndPath();
    // Curves become straight segments: closed polygons of whole-pixel points,
    // consecutive repeats dropped, the closing point equal to the first.
    void FlattenPath();
    // Points in the path: after FlattenPath the polygon points, before it the
    // points of the curve description (a curve counts three points).
    int32_t PathPointCount() const;
    // Points and their types: 6 starts a figure, 2 continues it, 3 closes it.
    int32_t GetPath(std::vector<SurfacePathPoint>& points, std::vector<uint8_t>& types) const;

    struct Impl;  // the loaded face and the open path

private:
    std::unique_ptr<Impl> impl_;
    std::string faceName_;
    float size_ = 0;
    bool italic_ = false;
    bool bold_ = false;
};

// Glyph outlines kept for reuse (for the tests: 0 after the fonts changed).
size_t GlyphPathCacheSize();
// Flattened outlines of placed glyphs kept for reuse (for the tests).
size_t FlatOutlineCacheSize();
