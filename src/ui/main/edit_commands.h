#pragma once
// Selection and editing: the Edit menu's selection rules, the letters
// properties resets, the edit and adjust buttons, the colour swatches, the
// other stitch styles, the preview clicks and what the main window does with
// the add-object dialog's results. The rules below change only the design
// records and parameters; the window's handlers (MainWindow::m_Sel_Click and
// its neighbours, in edit_commands.cpp) add the click sound, the selection
// frames and the regenerate request around them.
#include <cstdint>
#include <functional>
#include <string>

struct EditCommandsState {
    // Tells the user that a press was refused because work is waiting. The
    // desktop's warning beep unless a test puts its own in.
    std::function<void()> RefusalSignal;
};
extern EditCommandsState EditCommands;
// A press refused while work waits is not lost without a word: the user hears it.
void SignalRefusal();

// The selection rules of the Edit menu, Index 0-2, 4-9 and 11-15: the records
// visited and changed, NextWordPos and NextItemIndex kept. Other indexes change nothing.
void ApplySelectionRule(int index);
// Index 15's choice of the record it selects next.
void ChooseNextItem();
// Index 14 over records 1 to N.
void SelectNextWord();
// Letters properties resets 0-3 on the selected records.
void ResetSelectedProperties(int index);
// Edit buttons 0-18 and 20 with the move step s (19 changes nothing here).
void EditSelected(int index, int step);
// Adjust buttons 0-9 and 11-13 on the design parameters (10 changes nothing here).
void AdjustDesign(int index);
// Colour slot 1-7 to the selected records.
void ColourSelected(int slot);
// Decorative outline style 1-8 to the selected records.
void StyleSelected(int style);
// True when some record from -1 to N is selected.
bool AnySelected();
// The move step of the step list's index (1 for an index outside the list).
int MoveStep(int listIndex);
// Where an added glyph goes: LetterHeight x origin, halves to even, kept within 32 bits.
int32_t AddedObjectPosition(float letterHeight, int32_t origin);
