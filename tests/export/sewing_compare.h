#pragma once
// What a machine does with an exported file, independent of how its format
// codes it (the stitches it sews, where each run of jumps lands, how many
// stitches come before each change of thread), and the same for the machine
// stitch list the file was written from, with a comparison of the two that
// names the first difference. For the fuzz target of the writers and the
// export tests.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "export/machine_stitches.h"
#include "format_decoders.h"

namespace sewing {

using decoders::Event;
using decoders::EventKind;

struct Sewing {
    std::vector<std::pair<double, double>> Stitches;
    std::vector<std::pair<double, double>> Landings;
    std::vector<size_t> ChangesAt;
    double MinX = 1e9, MaxX = -1e9, MinY = 1e9, MaxY = -1e9;  // of the stitches and landings
};

inline Sewing Sew(const std::vector<Event>& events) {
    Sewing s;
    bool inRun = false;
    auto widen = [&s](double x, double y) {
        s.MinX = std::min(s.MinX, x);
        s.MaxX = std::max(s.MaxX, x);
        s.MinY = std::min(s.MinY, y);
        s.MaxY = std::max(s.MaxY, y);
    };
    for (const Event& e : events) {
        if (e.Kind == EventKind::ColourChange) {
            s.ChangesAt.push_back(s.Stitches.size());
            continue;
        }
        if (e.Kind == EventKind::Stitch) {
            if (inRun) widen(s.Landings.back().first, s.Landings.back().second);
            inRun = false;
            s.Stitches.emplace_back(e.X, e.Y);
            widen(e.X, e.Y);
            continue;
        }
        if (!inRun) s.Landings.emplace_back(e.X, e.Y);
        s.Landings.back() = {e.X, e.Y};
        inRun = true;
    }
    if (inRun) widen(s.Landings.back().first, s.Landings.back().second);
    return s;
}

// The machine stitch list as the machine should sew it, in mm with +y north.
inline std::vector<Event> ListEvents() {
    std::vector<Event> out;
    const auto& list = Export.MachineStitches;
    for (int i = 1; i <= Export.MachineStitchCount; ++i) {
        const MachineStitch& m = list[i];
        if (i > 1 && m.Colour != list[i - 1].Colour) out.push_back({EventKind::ColourChange, 0, 0});
        out.push_back({IsJumpRecord(m) ? EventKind::Jump : EventKind::Stitch, m.X * 0.05, -m.Y * 0.05});
    }
    return out;
}

// The list as a drawing shows it: one line per plain stitch from the record
// before it, on the layer of the thread that sews it; lock and trim records
// draw nothing. A drawing has one layer per thread, so it shows a change of
// thread between two lines, not a change of colour entry: entries of one
// thread, with entries between them that draw no line, read as one.
inline std::vector<Event> ListLines() {
    std::vector<Event> out;
    const auto& list = Export.MachineStitches;
    std::vector<std::string> threads(256);
    std::vector<bool> known(256, false);
    auto threadOf = [&](uint8_t colour) -> const std::string& {
        if (!known[colour]) {
            const ThreadColourRecord& c = ExportedColour(colour);
            threads[colour] = c.BrandCode[1] + "-" + c.Code[1];
            known[colour] = true;
        }
        return threads[colour];
    };
    bool any = false;
    double lastX = 0, lastY = 0;
    std::string lastThread;
    for (int i = 2; i <= Export.MachineStitchCount; ++i) {
        if (list[i].Flag != FlagStitch) continue;
        const MachineStitch& from = list[i - 1];
        const double x1 = from.X * 0.05, y1 = -from.Y * 0.05;
        const std::string& thread = threadOf(list[i].Colour);
        if (any && thread != lastThread) out.push_back({EventKind::ColourChange, lastX, lastY});
        if (!any || x1 != lastX || y1 != lastY) out.push_back({EventKind::Jump, x1, y1});
        lastX = list[i].X * 0.05;
        lastY = -list[i].Y * 0.05;
        lastThread = thread;
        out.push_back({EventKind::Stitch, lastX, lastY});
        any = true;
    }
    return out;
}

// "" when the file sews what the list says, within tolerance mm; otherwise
// the first difference. A drawing has a frame of its own: with alignOrigin
// only its lines' shape is compared.
inline std::string Difference(const Sewing& file, const Sewing& list, double tolerance, bool alignOrigin) {
    if (file.Stitches.size() != list.Stitches.size())
        return "stitch count " + std::to_string(file.Stitches.size()) + " for " + std::to_string(list.Stitches.size());
    if (file.Landings.size() != list.Landings.size())
        return "jump count " + std::to_string(file.Landings.size()) + " for " + std::to_string(list.Landings.size());
    if (file.ChangesAt != list.ChangesAt) return "colour changes elsewhere";
    double ox = 0, oy = 0;
    if (alignOrigin && !file.Stitches.empty()) {
        ox = file.MinX - list.MinX;
        oy = file.MinY - list.MinY;
    }
    auto near = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        return std::fabs(a.first - ox - b.first) <= tolerance && std::fabs(a.second - oy - b.second) <= tolerance;
    };
    for (size_t i = 0; i < file.Stitches.size(); ++i)
        if (!near(file.Stitches[i], list.Stitches[i]))
            return "stitch " + std::to_string(i) + " at (" + std::to_string(file.Stitches[i].first - ox) + ", " +
                   std::to_string(file.Stitches[i].second - oy) + "), expected (" +
                   std::to_string(list.Stitches[i].first) + ", " + std::to_string(list.Stitches[i].second) + ")";
    for (size_t i = 0; i < file.Landings.size(); ++i)
        if (!near(file.Landings[i], list.Landings[i])) return "jump " + std::to_string(i) + " lands elsewhere";
    return "";
}

}  // namespace sewing
