#pragma once
// One stitch segment drawn as a band of colour-interpolated triangles, in the
// two shaded preview looks (raw, smooth) and the rope look of the swatches.
// A table of colour pairs names the colours by entry number.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/gradient_fill.h"
#include "services/bounded_array.h"

class Surface;

// A colour as the triangle fill takes it: each channel byte x 256.
struct GradColour {
    uint16_t Red = 0;
    uint16_t Green = 0;
    uint16_t Blue = 0;
    bool operator==(const GradColour&) const = default;
};

struct GradColourPair {
    GradColour First;
    GradColour Second;
};

// Band looks.
constexpr int ShadeRaw = 1;
constexpr int ShadeSmooth = 2;
constexpr int ShadeRope = 3;

// The pixels of shaded bands, remembered by the band's shape and colours: a
// stitched design repeats a few hundred band shapes thousands of times, and
// a band moved by whole pixels sets the same pixels moved alike. Only bands
// wholly inside what may be drawn (the picture, or its clip) are remembered
// or replayed, so no clipping differs between them.
struct ShadedBandMemo {
    static constexpr int Slots = 2048;  // a band setting more pixels than a fill record holds is not kept
    static constexpr std::size_t PoolSize = 1 << 16;  // pixels kept for all; a full pool starts afresh
    struct Entry {
        uint64_t Shape = 0;        // the look and the other points' offsets from the first
        uint64_t Colours[2] = {};  // the entry's two colours
        int32_t Stride = 0;        // the picture's row length in pixels
        uint32_t Start = 0;        // where its pixels begin in Pixels
        uint32_t Count = 0;        // pixels set, in order
        bool Used = false;
    };
    std::vector<Entry> Entries;  // Slots of them once the first band is remembered
    std::vector<uint64_t> Pixels;  // each pixel's value, with its offset from the band's first point above
};

// A table of colour pairs with the fill's descriptors. The swatches share
// GradFill; a preview drawing keeps a table of its own, so a swatch painted
// while the drawing pumps events cannot change its colours.
struct GradFillState {
    BoundedArray<GradColourPair> GradColours{0, 0};  // entry 0 carries no colours
    int16_t GradEnabled = 0;                         // 0 shading off, else the entry stored last
    GradientTriangleMesh GradTriangle;               // vertices 0, 1, 2 after a reset
    TriVertex GradVertices[3];
    ShadedBandMemo BandMemo;
};
extern GradFillState GradFill;

// Index 0 resets the table (shading off); index i >= 1 sizes the table to
// entries 0..i, keeping those below, and stores the pair as entry i.
void SetGradientColors(int index, uint32_t colour1, uint32_t colour2, GradFillState& table = GradFill);

// Draws the band from (x1, y1) to (x2, y2) (twips of target) in the colours of
// entry, halfWidth pixels to each side, in style 1 raw, 2 smooth or 3 rope,
// then moves the target's current position to (x2, y2). Nothing is drawn and
// the position stays while shading is off or the segment has length 0; an
// entry outside the table or another style draws nothing but moves the position.
void DrawShadedSegment(Surface& target, float x1, float y1, float x2, float y2, int entry, int halfWidth,
                       int style, GradFillState& table = GradFill);

// A colour (system colours translated first) as the fill takes it.
GradColour ColorToTriVertex(uint32_t colour);

// Fills one triangle: vertex 0 is points[i1] in colourB, vertices 1 and 2 are
// points[i2] and points[i3] in colourA.
struct PixelPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const PixelPoint&) const = default;
};
void GradientTriangle(Surface& target, const PixelPoint* points, int i1, int i2, int i3, const GradColour& colourA,
                      const GradColour& colourB, GradFillState& table = GradFill);

// The geometry of one band: its points and, per triangle, the point of the
// first vertex, the other two, and whether the first vertex takes the entry's
// first colour. Empty for a zero-length segment or an unknown style.
struct ShadedTriangle {
    int First = 0;
    int Second = 0;
    int Third = 0;
    bool FirstInFirstColour = false;
};
// A list of at most N items kept in place: a band is built for every stitch
// drawn, so it must not allocate, nor fill the places it does not use.
template <typename T, std::size_t N>
struct FixedList {
    static constexpr std::size_t Capacity = N;
    union {
        T Items[N];  // only the first Count are set
    };
    std::size_t Count = 0;
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    FixedList() {}
    FixedList(std::initializer_list<T> items) { *this = items; }
    FixedList& operator=(std::initializer_list<T> items) {
        Count = std::min(items.size(), N);
        std::copy_n(items.begin(), Count, Items);
        return *this;
    }
    void push_back(const T& item) {
        if (Count < N) Items[Count++] = item;
    }
    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    const T& operator[](std::size_t i) const { return Items[i]; }
    const T* data() const { return Items; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Count; }
};
struct ShadedBand {
    FixedList<PixelPoint, 16> Points;
    FixedList<ShadedTriangle, 8> Triangles;
};
ShadedBand ShadedSegmentBand(float x1, float y1, float x2, float y2, int halfWidth, int style);
