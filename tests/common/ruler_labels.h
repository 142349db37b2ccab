#pragma once
// Reading a ruler picture back: where its long ticks stand and where the ink
// of its numbers lies, so that tests can check that numbers never touch.
#include <algorithm>
#include <string>
#include <vector>

#include <QImage>
#include <map>
#include <utility>
#include <cmath>
#include <cstdlib>

#include "platform/surface.h"

namespace rulertest {

struct Run {
    int first;  // pixel along the ruler
    int last;
};

inline bool Ink(const Surface& r, int along, int across, bool horizontal) {
    const uint32_t c = horizontal ? r.GetPixel(along, across) : r.GetPixel(across, along);
    return c != InvalidColour && c != 0xFFFFFFu;
}

inline int Length(const Surface& r, bool horizontal) { return horizontal ? r.PixelWidth() : r.PixelHeight(); }

// The number band: rows 16-29 of the horizontal ruler (below the 250-twip
// ticks), columns 15-29 of the vertical one (right of the 235-twip ticks).
inline int BandFirst(bool horizontal) { return horizontal ? 16 : 15; }

// The stretches along the ruler with number ink, neighbours less than gap
// pixels apart taken as one (the digits of one number).
inline std::vector<Run> NumberRuns(const Surface& r, bool horizontal, int gap = 3) {
    std::vector<Run> runs;
    for (int a = 0; a < Length(r, horizontal); ++a) {
        bool ink = false;
        for (int b = BandFirst(horizontal); b < 30 && !ink; ++b) ink = Ink(r, a, b, horizontal);
        if (!ink) continue;
        if (!runs.empty() && a - runs.back().last < gap) runs.back().last = a;
        else runs.push_back({a, a});
    }
    return runs;
}

// Positions of the long (numbered-kind) ticks: the 250-twip horizontal tick
// reaches pixel row 15, the 235-twip vertical one column 14.
inline std::vector<int> LongTicks(const Surface& r, bool horizontal) {
    std::vector<int> at;
    for (int a = 0; a < Length(r, horizontal); ++a)
        if (Ink(r, a, horizontal ? 15 : 14, horizontal)) at.push_back(a);
    return at;
}

// Share of pixels with ink in the short-tick rows (0-8): a ruler whose
// ticks run together is a filled band.
inline double TickBandFill(const Surface& r, bool horizontal) {
    const int n = Length(r, horizontal);
    if (n == 0) return 0;
    int ink = 0;
    for (int a = 0; a < n; ++a) ink += Ink(r, a, 4, horizontal);
    return static_cast<double>(ink) / n;
}

// One number printed alone in the ruler's own font with its origin at pixel
// 0 along the ruler (text is drawn at whole pixels, so a print elsewhere is
// this one moved): the band's pixels, along by across, and the ink's extent.
struct Printed {
    std::vector<uint32_t> pixels;  // along * 14 + (across - BandFirst)
    int along = 0;
    int first = 0, last = -1;       // ink, along the ruler
};

inline Printed PrintAlone(const Surface& r, const std::string& text, bool horizontal, int times) {
    const int span = static_cast<int>((horizontal ? r.TextWidth(text) : r.TextHeight(text)) / 15) + 8;
    Surface ref(horizontal ? span : 60, horizontal ? 60 : span);
    ref.ClearAll(0xFFFFFF);
    ref.Font = r.Font;
    ref.ForeColor = 0;
    for (int i = 0; i < times; ++i) {
        ref.CurrentX = horizontal ? 0 : 235;
        ref.CurrentY = horizontal ? 250 : 0;
        ref.Print(text);
    }
    Printed p;
    p.along = span;
    const int first = BandFirst(horizontal);
    p.pixels.assign(static_cast<size_t>(span) * 14, 0xFFFFFFu);
    p.first = span;
    for (int a = 0; a < span; ++a)
        for (int b = first; b < first + 14 && b < 30; ++b) {
            const uint32_t c = horizontal ? ref.GetPixel(a, b) : ref.GetPixel(b, a);
            p.pixels[static_cast<size_t>(a) * 14 + static_cast<size_t>(b - first)] = c;
            if (c != 0xFFFFFFu) {
                p.first = std::min(p.first, a);
                p.last = std::max(p.last, a);
            }
        }
    return p;
}

// Whether the ruler's number band holds exactly the printed number with its
// origin at pixel origin, over its ink and one clear pixel around it, and the
// ink covers the whole run (a number's digits can stand apart).
inline bool RunShows(const Surface& r, bool horizontal, const Run& run, const Printed& p, int64_t origin) {
    const int n = Length(r, horizontal);
    if (p.last < 0) return false;
    const int64_t first = origin + p.first, last = origin + p.last;
    if (first > run.first || last < run.last) return false;
    const int band = BandFirst(horizontal);
    for (int64_t a = std::max<int64_t>(0, first - 1); a <= std::min<int64_t>(n - 1, last + 1); ++a) {
        const int64_t local = a - origin;
        for (int b = band; b < 30 && b < band + 14; ++b) {
            const uint32_t want = local >= 0 && local < p.along
                                      ? p.pixels[static_cast<size_t>(local) * 14 + static_cast<size_t>(b - band)]
                                      : 0xFFFFFFu;
            const int ai = static_cast<int>(a);
            if ((horizontal ? r.GetPixel(ai, b) : r.GetPixel(b, ai)) != want) return false;
        }
    }
    return true;
}

// Every run of number ink is one number, printed alone where the ruler
// prints it and reading the whole units (centimetres, inches) of its place
// from the centre: numbers that touch or overlap, or a wrong count, show
// as a run that matches no single number. centre: the ruler's middle in
// twips; unit: one centimetre or inch along the ruler in twips.
// Returns "" or what is wrong.
inline std::string CheckNumbers(const Surface& r, bool horizontal, double centre, double unit) {
    const std::vector<Run> runs = NumberRuns(r, horizontal);
    const int n = Length(r, horizontal);
    std::map<std::pair<long, int>, Printed> printed;
    // the widest number reaches this far from its middle (twips)
    const double reachTwips = (horizontal ? r.TextWidth("888888") : r.TextHeight("8")) + 60;
    for (const Run& run : runs) {
        if (run.first == 0 || run.last == n - 1) continue;  // cut by the edge
        const double middle = (run.first + run.last + 1) * 0.5 * 15;
        const long lo = static_cast<long>(std::floor((middle - reachTwips - centre) / unit));
        const long hi = static_cast<long>(std::ceil((middle + reachTwips - centre) / unit));
        bool found = false;
        for (long k = lo; k <= hi && !found; ++k) {
            const std::string text = std::to_string(std::labs(k));
            const int times = k == 0 ? 2 : 1;
            auto it = printed.find({std::labs(k), times});
            if (it == printed.end()) it = printed.emplace(std::make_pair(std::labs(k), times), PrintAlone(r, text, horizontal, times)).first;
            const float half = (horizontal ? r.TextWidth(text) : r.TextHeight(text)) / 2;
            const float at = static_cast<float>(centre + static_cast<double>(k) * unit - half);
            const int64_t origin = horizontal ? Surface::TwipsToPixelX(at) : Surface::TwipsToPixelY(at);
            found = RunShows(r, horizontal, run, it->second, origin);
        }
        if (!found)
            return "the number ink over pixels " + std::to_string(run.first) + "-" + std::to_string(run.last) +
                   " is no single number of its place";
    }
    return "";
}

}  // namespace rulertest
