#include "engine/effects.h"

#include <cmath>
#include <cstdlib>

#include "engine/design_model.h"
#include "services/core_helpers.h"

EffectsState Effects;

namespace {

// The half-circle constant the effects have always turned with.
constexpr double EffectPi = 3.1415925;

// A level from the menus (-1 small .. 2 huge) as an index 0..3; a level from
// a damaged file takes the nearest one.
int LevelIndex(int16_t level) { return ClampValue(static_cast<int>(level), -1, 2) + 1; }

bool IsLetter(const GlyphRec& rec) { return rec.LineNo > 0; }

// Half the design's width, border included: the design is centred on the origin.
float HalfWidth() {
    const auto& r = Engine.ObjectRanges;
    return static_cast<float>(MaxOf(std::abs(r[0].X), std::abs(r[1].X)));
}

float Centre(const GlyphRec& rec) { return static_cast<float>(0.5 * (static_cast<double>(rec.Box[0]) + rec.Box[2])); }

int16_t ToInt16(double v) { return static_cast<int16_t>(ClampValue(v, -32768.0, 32767.0)); }

void AskRegenerate(bool regenerate) {
    if (regenerate && Effects.RequestRegenerate) Effects.RequestRegenerate(true, 0);
}

// Arcs and waves: each line on an arc one line height smaller than the line
// above it, all with the same middle.
void PlaceOnArcs(int kind) {
    static constexpr float RadiusFactor[4] = {3.0f, 2.5f, 2.0f, 1.5f};
    const float f = RadiusFactor[LevelIndex(Engine.AngleEffectLevel)];
    const double s = (kind == ArcUp || kind == WaveUp) ? 1 : -1;
    const GlyphRec& text = Engine.Glyphs[0];
    const float lineHeight = static_cast<float>(text.OffsetY);
    float radius = HalfWidth() * f + lineHeight * static_cast<float>(text.LineNo);
    int line = 0;
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        GlyphRec& rec = Engine.Glyphs[i];
        if (!IsLetter(rec)) continue;
        if (line == 0) line = rec.LineNo;
        if (rec.LineNo > line) {
            radius -= lineHeight;
            line = rec.LineNo;
        }
        const double R = radius;
        double c = Centre(rec);
        if (std::fabs(c) > R) c = (c > 0 ? 1 : (c < 0 ? -1 : 0)) * R;
        double offset = 0, turn = 0;
        // A radius of zero or less (no width and no line height) has no arc.
        if (R > 0) {
            offset = -s * std::floor(std::sqrt(R * R - c * c) - R + 0.5);
            const double t = ArcSin(static_cast<float>(c / R));
            turn = std::floor(t * 180 / EffectPi + 0.5) * s;
        }
        if ((kind == WaveUp || kind == WaveDown) && c > 0) {
            turn = -turn;
            offset = -offset;
        }
        rec.OffsetY = ToInt16(offset);
        rec.Rotation = static_cast<int16_t>(ClampValue(turn, -90.0, 90.0));
    }
}

// The zigzag: letters step down and up in turn; a blank keeps the step of
// the letter before it.
void PlaceOnZigzag() {
    static constexpr int16_t Amplitude[4] = {5, 10, 15, 20};
    const int16_t a = Amplitude[LevelIndex(Engine.AngleEffectLevel)];
    int16_t t = 0;
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        GlyphRec& rec = Engine.Glyphs[i];
        if (!IsLetter(rec)) continue;
        rec.OffsetY = t;
        rec.Rotation = 0;
        if (rec.Character != ' ') t = static_cast<int16_t>(a - t);
    }
}

}  // namespace

float ArcSin(float x) {
    if (x >= 1 || x <= -1) return static_cast<float>((x > 0 ? 1 : -1) * EffectPi / 2);
    return static_cast<float>(std::atan(x / std::sqrt(1 - static_cast<double>(x) * x)));
}

float ArcCos(float x) {
    if (x >= 1) return 0;
    if (x <= -1) return static_cast<float>(EffectPi);
    return static_cast<float>(std::atan(-x / std::sqrt(1 - static_cast<double>(x) * x)) + 2 * std::atan(1.0));
}

void ApplyAngleEffect(int kind, bool regenerate) {
    if (Engine.Stitches.Upper() == 0) return;  // nothing generated yet
    // EffectWord only ever holds the kinds the menu offers (and projects accept).
    if (kind < AngleNone || kind > Zigzag) return;
    if (kind == AngleNone) {
        for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
            GlyphRec& rec = Engine.Glyphs[i];
            if (!IsLetter(rec)) continue;
            rec.OffsetY = 0;
            rec.Rotation = 0;
        }
    } else if (kind == Zigzag) {
        PlaceOnZigzag();
    } else {
        PlaceOnArcs(kind);
    }
    Engine.EffectWord = (Engine.EffectWord & 0x00FFFF00) | kind;
    AskRegenerate(regenerate);
}

void ApplySizeEffect(int kind, bool regenerate) {
    if (Engine.Stitches.Upper() == 0) return;
    if (kind < 0 || kind > 6) return;
    static constexpr int Amplitude[4] = {6, 9, 12, 18};
    const double A = Amplitude[LevelIndex(Engine.SizeEffectLevel)];
    const double W = HalfWidth();
    int sign = kind == 5 ? -1 : 1;
    int line = 0;
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        GlyphRec& rec = Engine.Glyphs[i];
        if (!IsLetter(rec)) continue;
        if (kind == 0) {
            rec.SizeStep = 0;
            continue;
        }
        if (line == 0) line = rec.LineNo;
        if (rec.LineNo != line) {
            sign = -sign;
            line = rec.LineNo;
        }
        // A design without width has every letter in its middle.
        const double c = W > 0 ? Centre(rec) : 0;
        const double w = W > 0 ? W : 1;
        const double fromMiddle = std::floor(std::fabs(c) * 2 * A / w + 0.5);
        double step = 0;
        switch (kind) {
            case 1: step = std::floor(c * A / w + 0.5); break;
            case 2: step = -std::floor(c * A / w + 0.5); break;
            case 3: step = A - fromMiddle; break;
            case 4: step = fromMiddle - A; break;
            default: step = (fromMiddle - A) * sign; break;
        }
        rec.SizeStep = static_cast<int16_t>(ClampValue(step, -18.0, 18.0));
    }
    Engine.EffectWord = (Engine.EffectWord & 0x00FF00FF) | (kind << 8);
    AskRegenerate(regenerate);
}

void SetColourEffect(int mode, bool regenerate) {
    if (mode < 0 || mode > 12) return;
    Engine.EffectWord = (Engine.EffectWord & 0xFFFF) | (mode << 16);
    AskRegenerate(regenerate);
}
