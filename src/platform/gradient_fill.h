#pragma once
// The Gouraud triangle fill of the picture class, usable from plain C++
// code without the toolkit's headers.
#include <cstdint>
#include <vector>

class Surface;

// One triangle corner: pixel position and colour (channels are byte x 256).
struct TriVertex {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t Red = 0;
    uint16_t Green = 0;
    uint16_t Blue = 0;
    uint16_t Alpha = 0;
};
// A triangle naming three entries of the vertex list.
struct GradientTriangleMesh {
    uint32_t Vertex1 = 0;
    uint32_t Vertex2 = 0;
    uint32_t Vertex3 = 0;
};

// The pixels small triangles set, remembered by their shape and corner
// colours: the bands of a stitched design repeat a few hundred shapes
// thousands of times, and a triangle moved by whole pixels sets the same
// pixels moved alike. Only triangles wholly inside the picture are
// remembered or replayed, so no clipping differs between them.
struct GradientFillMemo {
    static constexpr int MaxPixels = 32;  // the most a small triangle's box holds
    static constexpr int Slots = 1024;
    struct Entry {
        uint32_t Shape = 0;               // the other corners' offsets from the first, a byte each
        bool Used = false;
        bool Small = false;               // filled pixel by pixel, so remembered below
        uint8_t Count = 0;                // pixels set
        uint64_t Colours[3] = {0, 0, 0};  // each corner's channels as the vertex holds them
        int64_t Stride = 0;               // the picture's row length the offsets below were taken with
        int8_t Dx[MaxPixels] = {}, Dy[MaxPixels] = {};  // each pixel's place from the first corner
        uint64_t Pixels[MaxPixels] = {};  // each pixel's value, with its byte offset from the first corner above
    };
    std::vector<Entry> Entries;  // Slots of them once the first triangle is remembered
};

// Gouraud triangle fill: the colour is interpolated linearly between the
// three corners. Pixels whose centres lie inside a triangle or on its edges
// are set, clipped to the image. Degenerate triangles draw nothing. False for
// an index outside vertices.
// With a memo, small triangles are looked up there first and remembered
// after they are filled; the pixels are the same as without.
bool GradientFill(Surface& target, const TriVertex* vertices, int vertexCount, const GradientTriangleMesh* mesh,
                  int meshCount, GradientFillMemo* memo = nullptr);
