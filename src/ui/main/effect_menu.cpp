// The Effect menu: each entry plays the click, marks the design changed and
// hands its choice to the effect routines, which ask for the regeneration.
// Check marks and the level submenus' enabled states follow on the next
// tenth tick.
#include "ui/main/effect_menu.h"

#include <QAction>

#include "engine/design_model.h"
#include "engine/effects.h"
#include "services/app_globals.h"
#include "services/system_services.h"
#include "ui/main/main_window.h"

EffectMenuState DeriveEffectMenuState(int32_t effectWord, int16_t angleLevel, int16_t sizeLevel) {
    EffectMenuState s;
    const int angle = effectWord & 0xFF;
    const int size = (effectWord >> 8) & 0xFF;
    const int colour = effectWord / 65536;
    for (bool& e : s.SfxEnabled) e = true;
    for (int i = 0; i < 6; ++i) s.ASfxChecked[i] = angle == i;
    s.AngleLevelEnabled = angle > 0;
    for (int i = 0; i < 4; ++i) s.AlvChecked[i] = angleLevel == i - 1;
    for (int i = 0; i < 7; ++i) s.SSfxChecked[i] = size == i;
    s.SizeLevelEnabled = size > 0;
    for (int i = 0; i < 4; ++i) s.SlvChecked[i] = sizeLevel == i - 1;
    for (int i = 0; i < 13; ++i) s.CSfxChecked[i] = colour == i;
    return s;
}

namespace {

void SetChecked(MenuArray& menu, int index, bool on) {
    auto it = menu.find(index);
    if (it != menu.end() && it->second->isChecked() != on) it->second->setChecked(on);
}

void SetEnabled(MenuArray& menu, int index, bool on) {
    auto it = menu.find(index);
    if (it != menu.end() && it->second->isEnabled() != on) it->second->setEnabled(on);
}

// A level entry (Small .. Huge): the level is index - 1; the effect of its
// kind, when one is set, is laid out again at the new level.
void ChooseLevel(int16_t& level, int index, int effect, void (*apply)(int, bool)) {
    PlaySoundNo(1, false);
    App.Modified = true;
    level = static_cast<int16_t>(index - 1);
    if (effect != 0) apply(effect, true);
}

}  // namespace

void MainWindow::ConnectEffectMenu() {
    auto wire = [this](MenuArray& menu, int first, int last, void (MainWindow::*handler)(int)) {
        for (int i = first; i <= last; ++i) {
            QAction* a = menu.at(i);
            a->setCheckable(true);
            a->setProperty("built", true);
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, [this, handler, i] { (this->*handler)(i); });
        }
    };
    wire(m_ASfx, 0, 5, &MainWindow::m_ASfx_Click);
    wire(m_Alv, 0, 3, &MainWindow::m_Alv_Click);
    wire(m_SSfx, 0, 6, &MainWindow::m_SSfx_Click);
    wire(m_Slv, 0, 3, &MainWindow::m_Slv_Click);
    wire(m_CSfx, 0, 12, &MainWindow::m_CSfx_Click);
    // The effect routines ask the window in use for their regeneration.
    Effects.RequestRegenerate = [](bool keepRecords, int resize) {
        if (MainForm) MainForm->RequestRegenerate(keepRecords, resize);
    };
}

void MainWindow::RefreshEffectMenu() {
    const EffectMenuState s = DeriveEffectMenuState(Engine.EffectWord, Engine.AngleEffectLevel, Engine.SizeEffectLevel);
    for (int i = 0; i < 3; ++i) SetEnabled(m_Sfx, i, s.SfxEnabled[i]);
    for (int i = 0; i < 6; ++i) SetChecked(m_ASfx, i, s.ASfxChecked[i]);
    SetEnabled(m_ASfx, 99, s.AngleLevelEnabled);
    for (int i = 0; i < 4; ++i) SetChecked(m_Alv, i, s.AlvChecked[i]);
    for (int i = 0; i < 7; ++i) SetChecked(m_SSfx, i, s.SSfxChecked[i]);
    SetEnabled(m_SSfx, 99, s.SizeLevelEnabled);
    for (int i = 0; i < 4; ++i) SetChecked(m_Slv, i, s.SlvChecked[i]);
    for (int i = 0; i < 13; ++i) SetChecked(m_CSfx, i, s.CSfxChecked[i]);
}

void MainWindow::m_ASfx_Click(int index) {
    if (index < 0 || index > 5) return;  // the level submenu and the separator
    PlaySoundNo(1, false);
    App.Modified = true;
    ApplyAngleEffect(index, true);
}

void MainWindow::m_Alv_Click(int index) {
    ChooseLevel(Engine.AngleEffectLevel, index, Engine.EffectWord & 0xFF, ApplyAngleEffect);
}

void MainWindow::m_SSfx_Click(int index) {
    if (index < 0 || index > 6) return;
    PlaySoundNo(1, false);
    App.Modified = true;
    ApplySizeEffect(index, true);
}

void MainWindow::m_Slv_Click(int index) {
    ChooseLevel(Engine.SizeEffectLevel, index, (Engine.EffectWord >> 8) & 0xFF, ApplySizeEffect);
}

void MainWindow::m_CSfx_Click(int index) {
    PlaySoundNo(1, false);
    App.Modified = true;
    SetColourEffect(index, true);
}
