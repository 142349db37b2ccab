#pragma once
// The Gouraud triangle fill of the picture class, usable from plain C++
// code without the toolkit's headers.
#include <cstdint>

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

// The pixels a fill sets, in the order it sets them (a pixel set twice is
// listed twice), up to Capacity of them.
struct GradientFillRecord {
    static constexpr int Capacity = 1024;
    struct Pixel {
        int32_t X, Y;
        uint32_t Value;
    };
    int Count = 0;
    bool Overflowed = false;  // more were set than it holds
    Pixel Pixels[Capacity];   // only the first Count are set
    void Add(int64_t x, int64_t y, uint32_t value) {
        if (Count == Capacity) {
            Overflowed = true;
            return;
        }
        Pixels[Count++] = {static_cast<int32_t>(x), static_cast<int32_t>(y), value};
    }
};

// Gouraud triangle fill: the colour is interpolated linearly between the
// three corners. Pixels whose centres lie inside a triangle or on its edges
// are set, clipped to the image. Degenerate triangles draw nothing. False for
// an index outside vertices.
// With record, the pixels set are also listed there.
bool GradientFill(Surface& target, const TriVertex* vertices, int vertexCount, const GradientTriangleMesh* mesh,
                  int meshCount, GradientFillRecord* record = nullptr);
