#pragma once
// Border: the design's border shape (a shape file of the Shapes folder, or
// none), its outline style, whether it may be deformed to the design's
// proportions, and its thread colour, over a stitched "A" inside the border.
// Cancel puts the three border values back.
#include <cstdint>
#include <memory>
#include <string>

#include "services/bounded_array.h"
#include "ui/dialogs/dialog_frame.h"

class QCheckBox;
class QFrame;
class QListWidget;
class QRadioButton;

// One border shape file: its title in the user's language and its name.
struct ShapeFileRec {
    std::string Title;
    std::string FileName;  // without folder
};

struct BorderShapesState {
    BoundedArray<ShapeFileRec> ShapeFiles{0, 0};  // from 1; 0 stays empty
    int16_t ShapeFileCount = 0;
};
extern BorderShapesState BorderShapes;

// The title a shape file's text gives for the language code: the first of its
// N title fields that begins with code and ":", from its fourth character on,
// blanks trimmed. "" when none does or the file does not start with N.
std::string ShapeFileTitle(const std::string& content, const std::string& languageCode);

class BorderDialog : public PropertyDialog {
public:
    explicit BorderDialog(QWidget* parent = nullptr);
    ~BorderDialog() override;

    void LoadBorderShapes();
    void DrawBorderColors();
    void cShp_Click();
    void cSty_Click(int index);
    void cOpt_Click(int index);
    void Col_MouseDown(int index, int button, int shift, float x, float y);
    void Col_GotFocus(int index);
    void Col_LostFocus(int index);

    QListWidget* cShp = nullptr;
    QFrame* Frm = nullptr;
    QRadioButton* cSty[11] = {};
    QCheckBox* cOpt[1] = {};
    Surface* Col[7] = {};

    int16_t SavedBorderOptions = 0;
    int16_t SavedBorderColour = 0;

protected:
    int16_t CaptionCode() const override { return 0x4000; }
    int16_t SampleStyle() const override { return 0; }
    bool KeepsShapeFile() const override { return true; }
    void SaveDialogValues() override;
    void RestoreDialogValues(int buttonIndex) override;
    void FillControls() override;
    void PlaceButtons() override;
    void ForceSampleValues() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The outline styles follow the shape; the deformation box follows whether there is one.
    void EnableShapeControls();
    std::unique_ptr<Surface> swatches_[7];
};
