#pragma once
// Warning: the program's modal message box. It sizes itself to its text,
// offers one button (or two for a question), pages a text taller than 6000
// twips with a scroll bar, and has an About layout with Help, Check for
// updates, the "At startup" check box and a small looping animation.
// All layout lengths are twips.
#include <QDialog>
#include <QPixmap>

#include <cstdint>
#include <string>

#include "services/bounded_array.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

class Warning : public QDialog {
    Q_OBJECT
public:
    explicit Warning(QWidget* parent = nullptr);
    ~Warning() override;

    void Form_Load();
    void PrepareMessageText();
    void ShowMessagePage();
    void cBtn_Click(int index);
    void cOpt_Click(int index);
    void eOpt_Click(int index);
    void cScr_Change();
    void cTim_Timer();

    // Controls, named as the layout names them.
    QLabel* Msg[3] = {};  // 0 the text, 2 the About note (1 unused)
    QLabel* cLog = nullptr;
    QPushButton* cBtn[4] = {};
    QCheckBox* cOpt[1] = {};
    QLabel* eOpt[1] = {};
    QScrollBar* cScr = nullptr;
    QTimer* cTim = nullptr;
    QWidget* cLog2 = nullptr;
    QLabel* AnimStrip = nullptr;

    // Fields of the box.
    std::string ShownText;
    BoundedArray<int16_t> LineStarts{0, 0};
    int16_t LineCount = 0;
    int16_t FirstShownLine = 0;
    int16_t LastShownLine = 0;
    std::string PageText;
    int16_t AnimFrame = 1;
    QWidget* SavedFocusForm = nullptr;
    QWidget* SavedFocusControl = nullptr;
    QWidget* SavedFocusPicture = nullptr;

    // Lines of the text wider than this (pixels) are broken; 0 breaks none.
    int WrapWidthPx = 0;
    // The free width of the screen the box shows on, in twips.
    double AvailableScreenWidthTw() const;

    // Height of a text in the box's font, in twips.
    int TextHeightTwips(const std::string& text) const;
    // Text of lines first to last - 1 (first 0 counts as line 1).
    std::string LinesText(int first, int last) const;

    static constexpr int PageHeight = 6000;
    static constexpr int FrameWidth = 1245;  // one animation frame
    static constexpr int LogoSize = 1950;    // the program's picture
    // Display time of animation frame n (1 to 17) in milliseconds.
    static int FrameMilliseconds(int frame);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void Form_Activate();
    void PutFocusContextBack();
    bool activated_ = false;
    bool contextRestored_ = false;
};

// Pictures of the box, drawn by the program itself.
QPixmap ProgramPicture(int sizePx);
// 17 frames side by side, each framePx square.
QPixmap AnimationStrip(int framePx);
