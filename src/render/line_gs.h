#pragma once
// LineGS: anti-aliased lines (and ellipses and elliptic arcs) drawn into a
// copy of a picture's pixels, blended with an alpha of 0 to 255 per pixel,
// then written back into the picture. Bind it with DIB, draw, and show the
// result with Array2Pic. One picture at a time, user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Surface;

// The description of the pixel buffer: 32-bit top-down rows, uncompressed.
struct DibHeaderRec {
    uint32_t Size = 40;
    int32_t Width = 0;
    int32_t Height = 0;  // negative: the top row comes first
    uint16_t Planes = 1;
    uint16_t BitCount = 32;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;  // DibWidth x DibHeight
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
};

class LineGS {
public:
    LineGS();
    ~LineGS();

    // Binds the object to picture (width x height pixels) and loads its pixels.
    void DIB(Surface* picture, int32_t width, int32_t height);
    // Ellipse outline around (cx, cy) with radii rx, ry; mode 1 takes finer angle steps.
    void CircleDIB(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t mode);
    // Elliptic arc from startAngle to endAngle (degrees; 0 straight below the
    // centre, 90 to its right); an end below the start goes once round.
    void ArcDIB(int32_t cx, int32_t cy, int32_t rx, int32_t ry, float startAngle, float endAngle, uint32_t colour,
                int32_t mode);
    void SetRGBComponents(uint32_t colour);
    // Three pixels wide across its major axis, with soft end caps.
    void LineDIB(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colour);
    // Writes the buffer back into the picture; release ends the binding.
    void Array2Pic(bool release);

    // Fields, in the order the class keeps them.
    DibHeaderRec DibHeader;
    std::vector<uint32_t> DibPixels;  // x fastest, top row first; bytes blue, green, red, fourth
    bool DibLoaded = false;
    int32_t PenR = 0;
    int32_t PenG = 0;
    int32_t PenB = 0;
    uint32_t PenColour = 0;  // 0x00BBGGRR
    Surface* DibSurface = nullptr;
    int32_t DibWidth = 0;
    int32_t DibHeight = 0;

    // The box shown when drawing is asked of an unbound object; the system's
    // message box unless a test puts its own in.
    std::function<void(const std::string&)> ErrorBox;

private:
    friend struct LineGSProbe;  // the tests reach the private steps
    static uint32_t DibTranslateColor(uint32_t colour);
    void Pic2Array();
    static float DibAngleStep(int32_t radius, int32_t mode);
    void DibPlotPixel(int32_t x, int32_t y, int32_t alpha);
    // Spreads a point over the 2 x 2 pixels around it by its fractional position.
    void DibSpreadPoint(float x, float y);
};
