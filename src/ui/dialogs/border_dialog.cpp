/*
 * Edits three Engine values in place (the shape file name, the options word and the colour number)
 * and posts a new sample after a change. The shape folder is read into the shared BorderShapes
 * array, whose index travels through the sorted list into the list items, so a chosen row leads
 * back to its file. The options word holds the outline style in its low four bits and the
 * deformation flag in the bit worth 16. The values are saved before FillControls normalises them,
 * so Cancel brings back what stood there on opening.
 */
#include "ui/dialogs/border_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <dirent.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/design_model.h"
#include "engine/thread_palette.h"
#include "platform/qt_text.h"
#include "platform/surface.h"
#include "render/shaded_segment.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/sorted_list.h"
#include "services/system_services.h"

BorderShapesState BorderShapes;

namespace {

constexpr uint32_t SwatchBackColour = 0xFFC0C0;  // light blue: red 192, green 192, blue 255

// The fields of a text separated by commas or line ends; a field in double
// quotes keeps its commas, and blanks around an unquoted field are dropped.
std::vector<std::string> ReadFields(const std::string& text, size_t maxFields) {
    std::vector<std::string> fields;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && fields.size() < maxFields) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (i >= n) break;
        std::string field;
        if (text[i] == '"') {
            // An unclosed quote takes the rest of the text as its field. After a closed one,
            // whatever stands before the next comma or line feed is dropped.
            const size_t close = text.find('"', i + 1);
            field = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? n : close + 1;
            while (i < n && text[i] != ',' && text[i] != '\n') ++i;
        } else {
            const size_t end = text.find_first_of(",\r\n", i);
            field = TrimBlanks(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? n : end;
        }
        // One separator is consumed here. When a CR LF pair ends an unquoted field, the CR goes
        // now and the LF falls to the blank skipping at the top of the loop.
        if (i < n && (text[i] == ',' || text[i] == '\r' || text[i] == '\n')) ++i;
        fields.push_back(field);
    }
    return fields;
}

// False means the file could not be opened; an empty file gives true and empty content.
bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// "_*.txt", as a directory search lists it: any letter case, regular files only.
bool IsShapeFileName(const std::string& name) {
    // Five characters hold just the underscore and the extension, so "_.txt" passes. The length
    // test comes first because it keeps the substr start in range.
    return name.size() >= 5 && name[0] == '_' && LowerText(name.substr(name.size() - 4)) == ".txt";
}

}  // namespace

std::string ShapeFileTitle(const std::string& content, const std::string& languageCode) {
    const std::vector<std::string> head = ReadFields(content, 1);
    if (head.empty()) return {};
    int count = 0;
    const std::string& first = head[0];
    // The whole field must be a positive decimal number: "3x", "0" or an empty field gives no
    // title.
    const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), count);
    if (ec != std::errc() || end != first.data() + first.size() || count <= 0) return {};
    // A damaged count cannot make us read more fields than the file has.
    const std::vector<std::string> fields = ReadFields(content, static_cast<size_t>(std::min(count, 10000)) + 1);
    // With the code EN the prefix is "EN:", and the field "EN: Oval" gives "Oval". Field 0 is the
    // count, so the search starts at 1.
    const std::string prefix = languageCode + ":";
    for (size_t k = 1; k < fields.size(); ++k)
        if (fields[k].compare(0, prefix.size(), prefix) == 0)
            return TrimBlanks(fields[k].size() > 3 ? fields[k].substr(3) : std::string());
    return {};
}

BorderDialog::BorderDialog(QWidget* parent) : PropertyDialog(parent) {
    setObjectName("Border");
    SetDialogClientSize(this, 7110, 6120);
    cShp = new QListWidget(this);
    cShp->setObjectName("cShp");
    PlaceDialogControl(cShp, 150, 150, 2625, 2010);
    // This signal can also fire while the list is refilled or its row is set by code; the handler
    // then returns because Form_Load raises App.SettingByCode around FillControls.
    connect(cShp, &QListWidget::currentRowChanged, this, [this](int) { cShp_Click(); });

    Frm = new QFrame(this);
    Frm->setObjectName("Frm");
    PlaceDialogControl(Frm, 150, 2280, 2625, 3225);
    const char* captions[11] = {"&Running outline", "&Satin outline", "&Blanket outline", "&Candlewick outline",
                                "&Diamond outline", "&Star outline",  "&Stem outline",    "&Heart outline",
                                "&Frame outline",   "&Leafy outline", "&Wave outline"};
    const int tops[11] = {150, 390, 615, 840, 1080, 1320, 1545, 1770, 2010, 2250, 2490};
    for (int i = 0; i < 11; ++i) {
        cSty[i] = new QRadioButton(QString::fromUtf8(captions[i]), Frm);
        cSty[i]->setObjectName(QString("cSty%1").arg(i));
        // One character of the string per button: the tags run from 4011 to 4019, then 401A and
        // 401B.
        SetControlTag(cSty[i], "401" + std::string(1, "123456789AB"[i]));
        PlaceDialogControl(cSty[i], 150, tops[i], 2300, 195);
        // The button going off fires this signal as well as the one going on; taking just the
        // latter makes one change per choice.
        connect(cSty[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) cSty_Click(i);
        });
    }
    cOpt[0] = new QCheckBox(QString::fromUtf8("&Allow deformation"), Frm);
    cOpt[0]->setObjectName("cOpt0");
    SetControlTag(cOpt[0], "401F+");
    PlaceDialogControl(cOpt[0], 150, 2850, 2300, 195);
    connect(cOpt[0], &QCheckBox::toggled, this, [this](bool) { cOpt_Click(0); });

    CreatePreview(2970, 150, 3960, 4980);
    for (int i = 0; i < 7; ++i) {
        swatches_[i] = std::make_unique<Surface>();
        Col[i] = swatches_[i].get();
        auto* view = new SurfaceView(Col[i], this);
        view->setObjectName(QString("Col%1").arg(i));
        view->setFocusPolicy(Qt::StrongFocus);
        view->installEventFilter(this);
        // The swatches step by 585 twips: the last starts at 6480 and ends at 6930, flush with the
        // right edge of the preview (2970 + 3960).
        Col[i]->Move(static_cast<float>(2970 + 585 * i), 5280, 450, 225);
        connect(view, &SurfaceView::MouseDown, this,
                [this, i](int button, int shift, float x, float y) { Col_MouseDown(i, button, shift, x, y); });
    }
    // The left position 0 is provisional; PlaceButtons sets the final one at the end of Form_Load.
    CreateButton(1, "&Cancel", "4001+", 0, 5670);
    CreateButton(0, "&Quit", "3001+", 0, 5670);
}

BorderDialog::~BorderDialog() = default;

// The shape file name is not saved here, as the base class keeps it in SavedShapeFileName.
void BorderDialog::SaveDialogValues() {
    SavedBorderOptions = Engine.BorderOptions;
    SavedBorderColour = Engine.BorderColour;
}

void BorderDialog::RestoreDialogValues(int buttonIndex) {
    if (buttonIndex != 1) return;  // Quit keeps what the user chose
    // KeepsShapeFile is true for this dialog, so the base class does not put the name back on
    // closing and Cancel has to do it here.
    Engine.ShapeFileName = SavedShapeFileName;
    Engine.BorderOptions = SavedBorderOptions;
    Engine.BorderColour = SavedBorderColour;
}

void BorderDialog::ForceSampleValues() {
    // The base sets LetterHeight to 1.0, so it must run before the value below replaces it.
    PropertyDialog::ForceSampleValues();
    Engine.LetterHeight = 1.9f;
    Engine.BorderSize = 1.2f;
}

// Rebuilds BorderShapes from nothing in the order the directory yields its entries, then fills the
// list from it. A folder that cannot be opened leaves the no-border entry alone in the list.
void BorderDialog::LoadBorderShapes() {
    BorderShapes.ShapeFileCount = 0;
    BorderShapes.ShapeFiles.Redim(0, 0);
    const std::string folder = WithBackslash(App.ShapesFolder);
    const std::string code = Translate(0x0FFF);
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;  // a path: the file system's bytes
            if (!IsShapeFileName(name)) continue;
            struct stat st {};
            if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // Records count from 1, which leaves 0 free to mean no border in the item data.
            const int n = ++BorderShapes.ShapeFileCount;
            BorderShapes.ShapeFiles.RedimPreserve(n);
            BorderShapes.ShapeFiles[n].FileName = name;
            std::string content;
            std::string title = ReadWholeFile(folder + name, content) ? ShapeFileTitle(content, code) : "";
            if (title.empty()) title = "(" + Utf8ToAnsi(name) + ")";  // a list entry is a text
            BorderShapes.ShapeFiles[n].Title = title;
        }
        ::closedir(d);
    }
    // The list shows the titles in alphabetical order after the no-border
    // entry, numbered by their place; each entry keeps the number of its file.
    SortedTextList sorted;
    // The file number goes along as item data, so sorting by title does not lose the file: if file
    // 2 sorts first, row 1 of the list holds 2.
    for (int i = 1; i <= BorderShapes.ShapeFileCount; ++i) sorted.AddItem(BorderShapes.ShapeFiles[i].Title, i);
    cShp->clear();
    auto* none = new QListWidgetItem(ToQString(Translate(0x4010, "", "", "", "", false, true)));
    none->setData(Qt::UserRole, 0);
    cShp->addItem(none);
    for (int pos = 0; pos < sorted.ListCount(); ++pos) {
        const std::string text = " " + FixedWidthNumber(static_cast<int16_t>(pos + 1), 2, 48) + " - " + sorted.List(pos);
        auto* item = new QListWidgetItem(ToQString(text));
        item->setData(Qt::UserRole, sorted.ItemData(pos));
        cShp->addItem(item);
    }
}

void BorderDialog::FillControls() {
    LoadBorderShapes();
    // Eleven outline styles and the deformation bit: nothing else may stand in the options.
    if ((Engine.BorderOptions & 15) > 10) Engine.BorderOptions = static_cast<int16_t>(Engine.BorderOptions & 16);
    // The word now lies in 0-26: 27 (16 + 11) has become 16, style 0 with deformation, and 37 (32
    // + 5) becomes 5. The style indexes the eleven buttons below, so this has to come first.
    Engine.BorderOptions = static_cast<int16_t>(Engine.BorderOptions & 31);
    int row = 0;
    if (!Engine.ShapeFileName.empty()) {
        // Position 0 is the no-border entry, so the search starts at 1, and a row still 0
        // afterwards means no match.
        for (int pos = 1; pos < cShp->count() && row == 0; ++pos) {
            const int i = cShp->item(pos)->data(Qt::UserRole).toInt();
            if (BorderShapes.ShapeFiles[i].FileName == Engine.ShapeFileName) row = pos;
        }
        if (row == 0) Engine.ShapeFileName.clear();  // not among the shape files
    }
    cShp->setCurrentRow(row);
    cSty[Engine.BorderOptions & 15]->setChecked(true);
    cOpt[0]->setChecked((Engine.BorderOptions & 16) != 0);
    EnableShapeControls();
    DrawBorderColors();
}

void BorderDialog::EnableShapeControls() {
    const bool shape = !Engine.ShapeFileName.empty();
    // A ShapeMode of 3 turns the styles off even when a shape is chosen; the deformation box looks
    // at the name alone.
    for (QRadioButton* b : cSty) b->setEnabled(shape && Engine.ShapeMode != 3);
    cOpt[0]->setEnabled(shape);
}

void BorderDialog::PlaceButtons() {
    // The middle of the gap is the middle of the dialog: with a client width of 7110 it is 3555,
    // so Cancel runs from 2205 to 3405 and Quit from 3705 to 4905.
    const auto x = static_cast<int16_t>(std::nearbyint(ClientWidth(this, true) * 0.5));
    PlaceDialogControl(cBtn[1], x - 1350, 5670, 1200, 330);
    PlaceDialogControl(cBtn[0], x + 150, 5670, 1200, 330);
}

void BorderDialog::DrawBorderColors() {
    const bool shape = !Engine.ShapeFileName.empty();
    for (int i = 0; i < 7; ++i) {
        Surface* s = Col[i];
        s->SetEnabled(shape);
        s->SetBackColor(SwatchBackColour);
        if (shape) {
            // The drawing call takes no colours, so the gradient is set anew for each thread just
            // before its stroke. Swatch i shows thread i + 1, the number Col_MouseDown stores.
            SetGradientColors(0, 0, 0);
            SetGradientColors(1, static_cast<uint32_t>(ThreadRGB(i + 1, false)), 0);
            DrawShadedSegment(*s, 0, 105, 435, 105, 1, 6, ShadeRope);
        }
        if (s->ToolTipText().empty()) s->SetToolTipText(ThreadLabel(i + 1, false));
        s->Refresh();
    }
}

void BorderDialog::cShp_Click() {
    if (App.SettingByCode) return;
    KeepListSelectionVisible(cShp, 195);
    PlaySoundNo(1, false);
    App.Modified = true;
    const int row = cShp->currentRow();
    // Row 0, and -1 when no row is current, mean no border. Another row gives its file number,
    // which is checked against the array before use.
    const int i = row <= 0 ? 0 : cShp->item(row)->data(Qt::UserRole).toInt();
    Engine.ShapeFileName = i > 0 && BorderShapes.ShapeFiles.InBounds(i) ? BorderShapes.ShapeFiles[i].FileName : "";
    PostKeptSample();
    // The enabled states follow the kind of the shape that the sample reads.
    // The wait gives up inside a generation (which could never finish under
    // it) and when the dialog has been quit meanwhile: it is then on its way
    // out and must not be touched again.
    QPointer<BorderDialog> self(this);
    WaitForRequests([self] { return !self || self->QuitDone(); });
    if (!self || QuitDone()) return;
    EnableShapeControls();
    DrawBorderColors();
}

void BorderDialog::cSty_Click(int index) {
    if (!BeginChange()) return;
    // Replaces the low four bits and keeps the deformation bit: options 18 (16 + 2) and a click on
    // style 5 give 21.
    Engine.BorderOptions = static_cast<int16_t>((Engine.BorderOptions & 0xF0) + index);
    PostKeptSample();
    // Styles 3-10 are the eight outlines of the Candle dialog, which numbers them 1-8: Candlewick
    // is 3 here and 1 there, Wave 10 and 8. The first three styles leave StitchStyle alone.
    if (index > 2) Engine.StitchStyle = static_cast<int16_t>(index - 2);
}

void BorderDialog::cOpt_Click(int index) {
    if (index != 0 || !BeginChange()) return;
    // Runs for ticking and unticking alike: with style 5, ticking gives 21 and unticking 5.
    Engine.BorderOptions = static_cast<int16_t>((cOpt[0]->isChecked() ? 1 : 0) * 16 + (Engine.BorderOptions & 15));
    PostKeptSample();
}

void BorderDialog::Col_MouseDown(int index, int, int, float, float) {
    if (!BeginChange()) return;
    // Colours count from 1, so the third swatch, index 2, stores 3. The mouse button is not looked
    // at.
    Engine.BorderColour = static_cast<int16_t>(index + 1);
    PostKeptSample();
}

void BorderDialog::Col_GotFocus(int index) { DrawFocusFrame(Col[index]->View()); }

void BorderDialog::Col_LostFocus(int index) { EraseFocusFrame(Col[index]->View()); }

// Focus events are watched, not consumed: the base filter still decides what becomes of them.
bool BorderDialog::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 7; ++i) {
        if (watched != Col[i]->View()) continue;
        if (event->type() == QEvent::FocusIn) Col_GotFocus(i);
        if (event->type() == QEvent::FocusOut) Col_LostFocus(i);
    }
    return PropertyDialog::eventFilter(watched, event);
}
