#pragma once
// Pattern properties: the statistics of the design as the last generation
// left it, one line per stitch block (by object or grouped by thread colour)
// and one per thread colour, each with its stitch count and stitched length,
// and the design's author, copyright and comments. It reads the engine's
// data directly: it saves no design state and posts no requests.
#include <QStyledItemDelegate>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialogs/dialog_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimer;

// One line of the stitch-block list.
struct StatRow {
    char Char = 0;            // the record's character; "*" for the border
    uint8_t Colour = 0;       // colour entry of the block
    int16_t ObjectIndex = 0;  // record in Glyphs; -1 the border
    uint8_t Part = 0;         // block 0-2
    int16_t AddedObjectNo = 0;  // k for added object k, else 0
};

// Stitch count and stitched length (design units) of a colour entry.
struct ColourSum {
    float Count = 0;
    float Length = 0;
};

struct StatTables {
    std::vector<StatRow> StatRows;      // the listed lines and one spare element last
    std::vector<ColourSum> ColourSums;  // entries 1..ColourSequence(0); element 0 unused
};

// The lines in the order sortOrder asks for (0 by object, 1 by thread
// colour), the border line last, and the stitch count of every colour entry.
// A block whose colour entry is not one of the design's gives no line.
StatTables BuildStatTables(int16_t sortOrder);

// The texts of both lists (tabs between the columns) with the lengths
// measured into tables.ColourSums.
struct StatLists {
    std::vector<std::string> Blocks;
    std::vector<std::string> Threads;
};
StatLists FillStatLines(StatTables& tables);

// Draws list text with its tab characters at fixed stops (pixels) and every
// row one height.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(QObject* parent, std::vector<int> stops, int rowHeight);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::vector<int> Stops;
    int RowHeight;
};

class PropDialog : public PropertyDialog {
public:
    // mainPreview: the main window's preview, where a clicked line frames its
    // object; fontPanel: where the dialog places itself.
    PropDialog(QWidget* parent, Surface* mainPreview, QWidget* fontPanel);
    ~PropDialog() override;

    void Form_Activate() override;
    void cBtn_Click(int index) override;
    void Mth_Click();
    void Lst_Click(int index);
    void Txt_Change(int index);
    void Tim_Timer();
    void DrawStatSwatches(int flags);

    QComboBox* Mth = nullptr;
    Surface* imLst[2] = {};
    QListWidget* Lst[2] = {};
    QLineEdit* TxtLine[2] = {};     // Txt(0) author, Txt(1) copyright
    QPlainTextEdit* TxtComments = nullptr;  // Txt(2)
    QLabel* Lbl[10] = {};
    QTimer* Tim = nullptr;

    StatTables Tables;
    int LastTopIndex[2] = {};

protected:
    int16_t CaptionCode() const override { return 0x5000; }
    int16_t SampleStyle() const override { return 0; }
    void FillControls() override;
    bool KeepsShapeFile() const override { return true; }
    void PlaceButtons() override {}

private:
    void Rebuild();
    int TopIndex(int list) const;
    Surface* mainPreview_;
    QWidget* fontPanel_;
    std::unique_ptr<Surface> pictures_[2];
};
