#pragma once
// The Effect menu's angle, size and colour entries: their click handlers
// (methods of the main window) and the check marks and enabled states they
// show, derived afresh from the design on every tenth tick.
#include <cstdint>

// What the angle, size and colour entries of the Effect menu show.
struct EffectMenuState {
    bool SfxEnabled[3] = {};    // m_Sfx 0-2: the angle, size and colour submenus
    bool ASfxChecked[6] = {};   // m_ASfx 0-5: the angle effect in use
    bool AngleLevelEnabled = false;  // m_ASfx 99: only while an angle effect is set
    bool AlvChecked[4] = {};    // m_Alv 0-3: AngleEffectLevel = index - 1
    bool SSfxChecked[7] = {};   // m_SSfx 0-6: the size effect in use
    bool SizeLevelEnabled = false;   // m_SSfx 99: only while a size effect is set
    bool SlvChecked[4] = {};    // m_Slv 0-3: SizeEffectLevel = index - 1
    bool CSfxChecked[13] = {};  // m_CSfx 0-12: the colour mode in use
};

// The state of those entries for the effects of a design: effectWord's byte 0
// the angle effect, byte 1 the size effect, effectWord \ 65536 the colour
// mode; the two levels -1 (small) to 2 (huge).
EffectMenuState DeriveEffectMenuState(int32_t effectWord, int16_t angleLevel, int16_t sizeLevel);
