#pragma once
// Add object: the glyphs of the object fonts (the dingbat fonts of the
// program's and the user's font lists) as a grid of cells; the glyph under
// the pointer is stitched into the magnifier with its stitch and jump counts,
// and a click on it closes the dialog with the glyph as its pick. Two buttons
// close it asking the main window to add a font file or remove the font shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/dialog_frame.h"

// What the dialog hands back to the main window when it closes.
struct AddObjResultState {
    // 0 closed by Quit or by a click on a glyph, -1 add a dingbat font, -2 remove the font shown
    int16_t AddObjResult = 0;
    // the clicked glyph's character followed by its font's face name; empty when none
    std::string AddObjPick;
    // x1 and y1 of the sample glyph's box at letter height 1.0 (design units)
    int32_t AddObjOrigin[2] = {};
};
extern AddObjResultState AddObjResults;

class QComboBox;
class QTimer;
class QWidget;

// The codes a ranges field offers, in grid order: items separated by ";",
// each "XX-YY" (every code from XX to YY, none when XX is the greater) or one
// hexadecimal code; an empty item is code 00. An item that is no code 00-FF
// gives none.
std::vector<uint8_t> ParseCharRanges(const std::string& extra);
// Rows of a grid of count cells, 12 to a row.
int GridRows(int count);
// The dialog's outer height in twips for a grid of count cells (room for three rows at least).
int AddObjDialogHeight(int count);
// Fills a font list with " " and each name, the item data its position in
// names counted from 1, sorted by the text without regard to letter case (a
// name that differs only in case keeps capitals first).
void FillObjectFontList(QComboBox* list, const std::vector<std::string>& names);
// The cell number (from 1, row by row) under the point (x, y) of the grid, in twips.
int GridCellAt(float x, float y);

class AddObjDialog : public PropertyDialog {
public:
    AddObjDialog(QWidget* parent, QWidget* fontPanel);
    ~AddObjDialog() override;

    void Form_Activate() override;
    void cBtn_Click(int index) override;
    void cFnt_Click();
    void cFnt_GotFocus();
    void Form_MouseMove();
    void Prv_MouseMove(int button, int shift, float x, float y);
    void Prv_MouseDown(int button, int shift, float x, float y);
    void Tim_Timer();

    QComboBox* cFnt = nullptr;
    // The button array: 0 Quit (also the frame's cBtn[0]), 1 ">", 2 add a font, 3 remove it.
    QPushButton* Buttons[4] = {};
    Surface* Grid = nullptr;          // the grid picture (its view is named "Prv")
    QWidget* cSld = nullptr;          // marks the cell under the pointer
    Surface* Gls = nullptr;           // the magnifier, the engine's preview target
    QTimer* Tim = nullptr;

    std::string ShownFontFile;
    std::vector<uint8_t> GlyphCodes;  // codes of cells 1..GlyphCount (element 0 unused)
    int16_t GlyphCount = 0;
    std::string HoverGlyph;
    bool CountsShown = false;

protected:
    int16_t CaptionCode() const override { return 0x6000; }
    int16_t SampleStyle() const override { return 0; }
    void FillControls() override;
    void PlaceButtons() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The outer height the grid asks for, less the frame the window system
    // gives the dialog now (none before it is shown, or without decorations).
    void ApplyOuterHeight();
    int outerHeightTw_ = 0;
    int frameSeen_ = -1;
    void LeaveGrid();
    void DrawGrid(const std::string& face);
    std::string SelectedFontName() const;
    QWidget* fontPanel_;
    std::unique_ptr<Surface> grid_;
    bool samplePending_ = false;
};
