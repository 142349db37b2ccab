#pragma once
// The program's main window: the font panel with the toolbar, the edit panel,
// the slow-redraw button, the three text boxes, the growing preview with its
// rulers and magnifier, the status line, the wait animation and the menus.
// Handlers keep the names of their control and event (Tim_Timer, Tx_Change).
#include <QImage>
#include <QMainWindow>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/design_model.h"
#include "ui/main/main_state.h"

class BusySign;
class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;
class TextBox;
class Surface;
class NeedleShape;

// A menu control array: the entry's index is its command code.
using MenuArray = std::map<int, QAction*>;

// Where the program starts from (the command line and the program folder).
struct StartOptions {
    std::string AppFolder;     // empty: the folder of the executable
    std::string CommandLine;   // the whole command line after the program name
    std::string LockFolder;    // empty: the private folder (the session's runtime folder)
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- start-up and shutdown ----
    bool Form_Load(const StartOptions& options);  // false: another copy runs, end at once
    bool StartFailed = false;  // Form_Load ended the start with a message: no private folder
    void Form_Activate();
    void Form_QueryUnload(bool& cancel);
    void Form_Unload();
    void m_Fil_Click(int index);
    void m_Hlp_Click(int index);  // the Help menu: 0 help, 2 update check, 3 web site, 5 About
    void SelectDesignFont();

    // ---- the timer loop and what feeds it ----
    void Tim_Timer();
    void RequestRegenerate(bool keepRecords, int resize);
    void Tx_Change(int index);
    // The letters' records follow the design text's change from before.
    void FollowTextChange(const std::string& before, bool undoStep);
    void ShowWait(bool on);
    void RefreshToolButtons();
    void sr_Click();
    void Fnt_Click();
    void Prv_MouseMove(int button, int shift, float x, float y);
    void TenthTickWork();

    // ---- pointer feedback ----
    void LeavePreview();
    void imSize_MouseMove(int button, int shift, float x, float y);

    // ---- settings menus and the menu-state mirror ----
    void m_Shw_Click(int index);
    void m_ShwSP_Click(int index);
    void m_3D_Click(int index);
    void m_Glass_Click(int index);
    void m_Rulers_Click(int index);
    void m_Units_Click(int index);
    void m_Zoom_Click(int index);
    void m_AuScl_Click(int index);
    void m_Opt_Click(int index);
    void m_Lang_Click(int index);
    void m_StrUp_Click(int index);
    void Spd_Change();
    // Draws the design into the magnifier picture at 2 or 4 times, over the part that
    // its frame shows, with withMargin also around it (MagnifierDrawArea: a pointer
    // that moves draws again less often); without pumpEvents no pending event runs
    // meanwhile (drawn from a mouse move, outside the tick).
    void RenderMagnifier(bool pumpEvents = true, bool withMargin = false);
    // The part of the magnifier picture its frame shows now, in pixels of the picture.
    QRect MagnifierShownNow() const;
    // Sets the widgets from the menu-state table.
    void ApplyMenuState(const struct MenuState& state);
    // The table for the design and settings as they are now.
    struct MenuState CurrentMenuState() const;

    // ---- selection and editing (edit_commands.cpp) ----
    void m_Sel_Click(int index);
    void m_Prp_Click(int index);
    void Mv_Click(int index);
    void Mvc_Click();
    void Btn_Click(int index);
    // Italic and Wide show the design's font style as pressed or not.
    void ShowToggleStates();
    void Col_MouseDown(int index, int button, int shift, float x, float y);
    void Col_GotFocus(int index);
    void Col_LostFocus(int index);
    void m_StStyle_Click(int index);
    void Fnt_KeyPress(int& keyAscii);
    void Form_KeyDown(int keyCode, int shift);
    // The Edit menu's selection entry index may act now (its menu is usable).
    bool SelectionEntryEnabled(int index) const;
    // A printable key that reached a control taking no text: typed into the
    // visible text box when the focus follows the mouse. False: not such a key.
    bool TypeIntoTextBox(QObject* receiver, const class QKeyEvent* event);
    // Selects the welcome text whole in the visible box, so that the first key
    // replaces it; any other text is left as it is.
    void SelectWelcomeText();
    void Prv_MouseDown(int button, int shift, float x, float y);
    // After the add-object dialog closed and the design state is back: places
    // the picked glyph or just regenerates. Returns AddObjResult: -1 and -2 ask
    // the caller to add or remove a user font.
    int TakeAddObjResult();

    // ---- the Effect menu (effect_menu.cpp) ----
    void m_ASfx_Click(int index);
    void m_Alv_Click(int index);
    void m_SSfx_Click(int index);
    void m_Slv_Click(int index);
    void m_CSfx_Click(int index);
    void ConnectEffectMenu();   // gives the angle, size and colour entries their handlers
    void RefreshEffectMenu();   // their check marks and the level submenus' states

    // ---- layout and look ----
    void Form_Resize();
    void ApplyLook(int mode);

    // ---- controls (names of the window's design) ----
    QWidget* Client = nullptr;  // the client area below the menu bar
    QFrame* imFont = nullptr;
    QComboBox* Fnt = nullptr;
    QPushButton* Btn[14] = {};
    QLabel* imSize = nullptr;
    QImage imSizePicture;       // persistent picture of imSize
    QImage resIcons[3];         // 0 mask, 1 enabled images, 2 disabled images
    QFrame* imEdit = nullptr;
    QPushButton* Mv[21] = {};
    QComboBox* Mvc = nullptr;
    Surface* Col[7] = {};
    QPushButton* sr = nullptr;
    QScrollBar* Spd = nullptr;
    TextBox* Tx[3] = {};
    QFrame* Cntr = nullptr;
    Surface* Prv = nullptr;
    NeedleShape* Ndl = nullptr;  // the needle of the slow redraw, on the preview
    QLabel* cuFont = nullptr;
    Surface* Ruler[2] = {};
    QFrame* imGlass = nullptr;
    Surface* Glass = nullptr;
    QWidget* GlassCsr = nullptr;
    QLabel* Rpt = nullptr;
    BusySign* Wrn = nullptr;
    QWidget* imWait = nullptr;
    QLabel* picWt[2] = {};
    QWidget* imUpd = nullptr;
    QLabel* lbUpd = nullptr;
    QLabel* XFerLbl = nullptr;
    Surface* Texture = nullptr;
    QTimer* Tim = nullptr;

    // ---- menus ----
    QMenu *m_File = nullptr, *m_Edit = nullptr, *m_View = nullptr, *m_Effect = nullptr, *m_Option = nullptr,
          *m_Help = nullptr, *m_OtherStyles = nullptr;
    MenuArray m_Fil, m_Sel, m_Prp, m_Shw, m_ShwSP, m_3D, m_Glass, m_Rulers, m_Units, m_Zoom, m_Sfx, m_ASfx, m_Alv,
        m_SSfx, m_Slv, m_CSfx, m_AuScl, m_Opt, m_Lang, m_StrUp, m_EmbCr, m_Hlp, m_StStyle;
    // The menus' one-of-many choices, each an exclusive group shown with radio
    // marks (zoom, units, stitch-point kind and size, 3D, magnifier mode, rulers,
    // the effect kinds and levels, colour modes, auto scale, language, start-up,
    // thumbnail); the on/off entries stay check boxes.
    std::vector<QActionGroup*> ExclusiveGroups;
    QActionGroup* LanguageGroup = nullptr;
    // Puts entries first to last of menu into one exclusive group.
    QActionGroup* MakeExclusiveGroup(MenuArray& menu, int first, int last);
    QMenu* m_LangMenu = nullptr;  // the submenu that holds m_Lang

    // What the worker did, for the tests: generations (both passes counted) and
    // magnifier renders.
    int GenerationCount = 0;
    int MagnifierRenders = 0;
    // A regeneration happened while the magnifier was hidden: its picture is drawn when it is shown.
    bool MagnifierPending = false;
    // The pixels of the magnifier picture its last drawing covers (empty: none
    // still holds the design, as after a resize); a place the pointer takes
    // the frame to beyond them is drawn then.
    QRect GlassDrawn;
    // Whether the stitches are the main design's (a dialog's sample replaces
    // them until the next regeneration of the design).
    bool StitchesOfDesign = false;
    // The records of the design at its last texts, for the text box's undo and redo.
    std::deque<TextRecords> TextHistory;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The painted state of a swatch: "0" unavailable, "1" available, "2" to be repainted.
    QString ColTag(int i) const;
    void SetColTag(int i, const QString& tag);

private:
    Surface* NewPicture(QWidget* parent);
    std::vector<std::unique_ptr<Surface>> pictures_;
    std::unique_ptr<NeedleShape> needle_;
    void BuildControls();
    void BuildMenus();
    void ConnectCommands();  // the dialog, object and file commands (main_commands.cpp)
    void InstallPointerFeedback();
    void InstallTypingRedirect();
    bool redirecting_ = false;
    void ConnectSettingsMenus();
    void PaintSwatch(int i, bool available);
    void PointerLeaveCheck();
    void FocusFollowsMouse();
    void ShowFontSample();
    void ConnectEditCommands();
    bool RefuseEditInput();  // true: a request waits, the press is refused and signalled
    void ServeSlot(const struct Request& slot);
    void ExitCommand();
    void UpdateCommand();
    void NewProject();
    bool insideClose_ = false;
};

// The global reference to the window, released by its unload.
extern MainWindow* MainForm;

// Designed window placement and sizes (twips).
constexpr int DesignClientWidth = 11880;
constexpr int DesignClientHeight = 8190;
constexpr int MinWindowWidth = 12000;
constexpr int MinWindowHeight = 9000;
constexpr float ZoomTable[9] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f};

// Places a control in twips of its parent.
void PlaceTw(QWidget* control, int left, int top, int width, int height);
int TwipsToPx(double twips);
