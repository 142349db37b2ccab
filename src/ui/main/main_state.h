#pragma once
// Variables of the main window and the program-wide flags it owns. One
// instance, so a test can reset it (Main = {}).
#include <cstdint>
#include <string>

struct MainState {
    // the timer loop
    int16_t TickPhase = 0;          // tick counter modulo 10; 0 runs the every-tenth-tick work
    int16_t HintCountdown = 0;      // idle-hint clock of the preview
    bool CursorHidden = false;      // ShowMouseCursor has hidden the mouse cursor
    int16_t WaitSteps = 0;          // frames left in the wait animation
    bool BusyRefreshDone = false;   // the state refresh has been done for a running slow redraw
    std::string CurrentCleanText;   // cleaned text of the first text box at the last regenerate
    std::string PrevCleanText;      // cleaned design text before the latest change
    bool TxRewriting = false;       // Tx_Change is copying the text into the boxes
    int16_t NextWordPos = 0;
    int16_t NextItemIndex = 0;
    bool ToolButtonStates[5] = {};  // image k shows the disabled look
    bool WaitOn = false;            // the wait animation is shown
    bool WaitStop = false;          // ShowWait(false) waits for the animation to end
    bool Serving = false;           // the worker is serving a slot (busy sign to drop)

    // start-up and shutdown
    int16_t StartCode = 0;          // 16 when the command line named a project
    int16_t LanguageCount = 0;
    int16_t CommittedFontIndex = -1;
    bool SilentUpdateCheck = false;
    bool Activated = false;         // the first activation has run
    int CommandDepth = 0;           // long commands on the stack (export, wait, download)
    bool CloseDeferred = false;     // a close arrived while a command ran
    bool Unloaded = false;

    // layout
    float ClientWidthTw = 0;
    float ClientHeightTw = 0;
};
extern MainState Main;

// The untitled marker of ProjectFile and ExportFile.
inline const char* const UntitledMarker = "Orvantelle Dezozudud";

// Counts a long command for its lifetime: the window is not closed under it.
class CommandScope {
public:
    CommandScope() { ++Main.CommandDepth; }
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};
