#pragma once
// The lettering effects: the angle effect lays the letters on an arc, a wave
// or a zigzag (OffsetY and Rotation of each letter record), the size effect
// makes them grow or shrink along the line (SizeStep), the colour effect
// chooses the colour mode the generator colours them by. All three keep their
// choice in EffectWord; the next generation that keeps the records places
// the letters accordingly.
#include <cstdint>
#include <functional>

// Angle effects (byte 0 of EffectWord).
enum AngleEffectKind : int16_t { AngleNone = 0, ArcUp = 1, ArcDown = 2, WaveUp = 3, WaveDown = 4, Zigzag = 5 };

// Sets the angle effect kind (0-5) on every letter from the boxes of the last
// generation, at AngleEffectLevel. Nothing at all happens before the first
// generation. With regenerate, asks for a regeneration that keeps the records.
void ApplyAngleEffect(int kind, bool regenerate);
// Sets the size effect kind (0-6) on every letter, at SizeEffectLevel; as above.
void ApplySizeEffect(int kind, bool regenerate);
// Sets the colour mode (0-12) in EffectWord; the records are not touched.
void SetColourEffect(int mode, bool regenerate);

// The inverse sine and cosine on -1..1, from the arc tangent.
float ArcSin(float x);
float ArcCos(float x);

struct EffectsState {
    // How the effects ask for a regeneration that keeps the records: the main
    // window's RequestRegenerate. Unset (in the engine's own tests) nothing is asked.
    std::function<void(bool keepRecords, int resize)> RequestRegenerate;
};
extern EffectsState Effects;
