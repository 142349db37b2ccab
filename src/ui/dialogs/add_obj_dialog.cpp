#include "ui/dialogs/add_obj_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <charconv>
#include <algorithm>
#include <cmath>

#include "engine/design_model.h"
#include "engine/private_fonts.h"
#include "platform/font_surface.h"
#include "platform/qt_text.h"
#include "platform/surface.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/system_services.h"

AddObjResultState AddObjResults;

namespace {

// Sizes are in twips and are divided by App.TwipsPerPixelX or TwipsPerPixelY where pixels are
// needed. Twelve cells of 900 make GridWidth 10800, and a margin of 150 on either side makes
// DialogWidth 11100; change them together.
constexpr int CellWidth = 900;
constexpr int CellHeight = 600;
constexpr int GridLeft = 150;
constexpr int GridTop = 600;
constexpr int GridWidth = 10800;
// The magnifier covers three cells by three, which is why the dialog never gets lower than three
// rows.
constexpr int GlassWidth = 2700;
constexpr int GlassHeight = 1800;
constexpr int DialogWidth = 11100;

// One or two hexadecimal digits; -1 for anything else.
int HexValue(const std::string& digits) {
    if (digits.empty() || digits.size() > 2) return -1;
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, 16);
    // from_chars stops at the first bad character without an error, so the end must be reached
    // too: "4G" reads as 4 and is refused. It also takes a minus sign, hence the test of value.
    return result.ec == std::errc() && result.ptr == end && value >= 0 ? value : -1;
}

// The rounded outline of the cell under the pointer; the pointer passes through it.
class CellMark : public QWidget {
public:
    explicit CellMark(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("cSld");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgb(QtRgbOf(ThemeForeColour())), 1));
        // The inset of one pixel keeps the pen's stroke from being cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

}  // namespace

// Splits the text at semicolons; the one appended closes the last field. "21-23;41" gives 0x21,
// 0x22, 0x23 and 0x41. An empty field gives code 0, so an empty text yields a single 0. Fields
// that are not hexadecimal are skipped, and repeated codes stay repeated.
std::vector<uint8_t> ParseCharRanges(const std::string& extra) {
    std::vector<uint8_t> codes;
    const std::string field = extra + ";";
    size_t from = 0;
    for (size_t end = field.find(';'); end != std::string::npos; end = field.find(';', from)) {
        const std::string item = field.substr(from, end - from);
        from = end + 1;
        if (item.empty()) {
            codes.push_back(0);
        } else if (item.size() == 5 && item[2] == '-') {
            const int first = HexValue(item.substr(0, 2));
            const int last = HexValue(item.substr(3, 2));
            if (first < 0 || last < 0) continue;
            // The counter is an int so that a range ending in FF ends; a byte would wrap to 0 and
            // loop forever. A range with its ends reversed adds nothing.
            for (int c = first; c <= last; ++c) codes.push_back(static_cast<uint8_t>(c));
        } else {
            const int code = HexValue(item);
            if (code >= 0) codes.push_back(static_cast<uint8_t>(code));
        }
    }
    return codes;
}

int GridRows(int count) { return count / 12 + (count % 12 > 0 ? 1 : 0); }

// This is the outer height, caption bar included; ApplyOuterHeight takes the frame off. For 40
// glyphs it is 4 rows, 4 * 600 + 1200 = 3600.
int AddObjDialogHeight(int count) { return MaxOf(GridRows(count), 3) * CellHeight + 1200; }

// Cells count from 1, row by row: x 950, y 700 is row 1, column 1, so cell 14. Rounding down
// rather than towards zero keeps a point just left of or above the grid out of the first cell;
// callers must still check the result against GlyphCount.
int GridCellAt(float x, float y) {
    return static_cast<int>(std::floor(y / CellHeight)) * 12 + static_cast<int>(std::floor(x / CellWidth)) + 1;
}

AddObjDialog::AddObjDialog(QWidget* parent, QWidget* fontPanel) : PropertyDialog(parent), fontPanel_(fontPanel) {
    setObjectName("AddObj");
    setMouseTracking(true);
    SetDialogClientSize(this, DialogWidth, 8520);
    cFnt = new QComboBox(this);
    cFnt->setObjectName("cFnt");
    SetControlTag(cFnt, "+");
    PlaceDialogControl(cFnt, 150, 150, 3180, 315);
    // The filter reports when the list gets the focus, which hides the magnifier.
    cFnt->installEventFilter(this);
    connect(cFnt, &QComboBox::currentIndexChanged, this, [this] { cFnt_Click(); });

    Buttons[0] = CreateButton(0, "&Quit", "6001+", 9750, 150);
    struct Place {
        const char* caption;
        const char* tag;
        int left, width, height;
    };
    const Place places[3] = {{">", "+", 3420, 315, 315},
                             {"&Add a dingbat font...", "6003+", 4290, 2400, 330},
                             {"&Remove this font", "6005+", 6840, 2400, 330}};
    for (int i = 1; i <= 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(places[i - 1].caption), this);
        b->setObjectName(QString("cBtn%1").arg(i));
        SetControlTag(b, places[i - 1].tag);
        // Otherwise Enter could press whichever of these buttons has the focus.
        b->setAutoDefault(false);
        PlaceDialogControl(b, places[i - 1].left, 150, places[i - 1].width, places[i - 1].height);
        connect(b, &QPushButton::clicked, this, [this, i] { cBtn_Click(i); });
        Buttons[i] = b;
    }
    Buttons[3]->setEnabled(false);

    grid_ = std::make_unique<Surface>();
    Grid = grid_.get();
    auto* gridView = new SurfaceView(Grid, this);
    gridView->setObjectName("Prv");
    SetControlTag(gridView, "+");
    // Without tracking, moves would arrive only while a mouse button is held down.
    gridView->setMouseTracking(true);
    Grid->Move(GridLeft, GridTop, GridWidth, CellHeight);
    connect(gridView, &SurfaceView::MouseMove, this,
            [this](int b, int s, float x, float y) { Prv_MouseMove(b, s, x, y); });
    connect(gridView, &SurfaceView::MouseDown, this,
            [this](int b, int s, float x, float y) { Prv_MouseDown(b, s, x, y); });
    // As a child of the grid's view the mark is placed in grid coordinates, without GridLeft or
    // GridTop.
    cSld = new CellMark(gridView);
    cSld->setGeometry(0, 0, CellWidth / App.TwipsPerPixelX, CellHeight / App.TwipsPerPixelY);
    cSld->hide();

    // The magnifier lies over the grid: created after it, it stays on top.
    CreatePreview(GridLeft + GridWidth - GlassWidth, GridTop, GlassWidth, GlassHeight);
    // From here Prv is the magnifier, while the handlers named Prv_ serve the grid.
    Gls = Prv;
    Gls->View()->setObjectName("Gls");
    Gls->SetVisible(false);

    Tim = new QTimer(this);
    Tim->setInterval(100);
    connect(Tim, &QTimer::timeout, this, [this] { Tim_Timer(); });
}

AddObjDialog::~AddObjDialog() {
    // However the dialog ends, the grid's font goes with it.
    PrivateFont(2, ShownFontFile);
}

void AddObjDialog::FillControls() {
    Gls->SetBackColor(0);
    Grid->SetBackColor(static_cast<uint32_t>(ThemeBackColour()));
    Grid->ForeColor = static_cast<uint32_t>(ThemeForeColour());
    // Both lists are read afresh: a font added or removed just now shows.
    ReadContentList(true, "O", true, false);
    ReadContentList(true, "O", true, true);
    // Refilling the list would otherwise run cFnt_Click for passing selections; it is called once
    // below, when the final choice stands.
    cFnt->blockSignals(true);
    std::vector<std::string> names;
    for (int i = 1; i <= Engine.ContentFonts.Upper(); ++i) names.push_back(Engine.ContentFonts[i].Name);
    FillObjectFontList(cFnt, names);
    int pick = -1;
    // Items carry a leading blank, which substr(1) drops before the comparison. If the remembered
    // font is gone, the first one is taken.
    for (int i = 0; i < cFnt->count() && pick < 0; ++i)
        if (FromQString(cFnt->itemText(i)).substr(1) == Settings.AddObjFont) pick = i;
    if (pick < 0 && cFnt->count() > 0) pick = 0;
    cFnt->setCurrentIndex(pick);
    cFnt->blockSignals(false);
    if (pick >= 0) cFnt_Click();
    // Quitting and picking both give AddObjResult 0; only a pick leaves this text filled.
    AddObjResults.AddObjPick.clear();
}

std::string AddObjDialog::SelectedFontName() const {
    const std::string text = FromQString(cFnt->currentText());
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

void AddObjDialog::cFnt_Click() {
    if (cFnt->currentIndex() < 0) return;
    // The choice FillControls makes before the first activation stays silent.
    if (Activated) PlaySoundNo(1, false);
    // The list is sorted, so its row says nothing about the font's place; the item's data holds
    // the index in Engine.ContentFonts.
    const int index = cFnt->currentData().toInt();
    if (!Engine.ContentFonts.InBounds(index) || index < 1) return;
    const ContentFont e = Engine.ContentFonts[index];
    Buttons[3]->setEnabled(e.Flag != 0);
    if (!ShownFontFile.empty()) PrivateFont(2, ShownFontFile);
    ShownFontFile = e.FontFile;
    PrivateFont(1, ShownFontFile);
    Settings.AddObjFont = e.Name;

    // Element 0 is a placeholder, which makes cell 1 match GlyphCodes[1].
    GlyphCodes.assign(1, 0);
    for (uint8_t code : ParseCharRanges(e.Extra)) GlyphCodes.push_back(code);
    // Counts all listed codes. DrawGrid may keep fewer, and then cells at the end stay blank.
    const int rows = GridRows(static_cast<int>(GlyphCodes.size()) - 1);
    Grid->SetSize(GridWidth, static_cast<float>(rows * CellHeight));

    if (fontPanel_) move(fontPanel_->mapToGlobal(QPoint(0, 0)));
    outerHeightTw_ = AddObjDialogHeight(static_cast<int>(GlyphCodes.size()) - 1);
    // A frame height that cannot occur makes ApplyOuterHeight resize even if the frame is
    // unchanged.
    frameSeen_ = -1;
    ApplyOuterHeight();

    DrawGrid(e.Name);
    HoverGlyph.clear();
    // The glyphs are now painted outlines, so the grid stays visible without the font.
    PrivateFont(2, ShownFontFile);
}

void AddObjDialog::ApplyOuterHeight() {
    if (outerHeightTw_ <= 0) return;
    // The caption bar and border are what the window system draws around the client area.
    const int frame = isVisible() ? std::max(0, frameGeometry().height() - geometry().height()) : 0;
    // Resizing raises another Resize event that leads back here; stopping at an unchanged frame
    // ends that circle.
    if (frame == frameSeen_) return;
    frameSeen_ = frame;
    SetDialogClientSize(this, DialogWidth, outerHeightTw_ - frame * App.TwipsPerPixelY);
}

bool AddObjDialog::event(QEvent* event) {
    const bool result = PropertyDialog::event(event);
    // The frame is known once the window system has placed the dialog, and can
    // change when it decorates it: the outer height is kept to the grid's.
    const QEvent::Type t = event->type();
    if (t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize || t == QEvent::WindowActivate) ApplyOuterHeight();
    return result;
}

// Sorts positions instead of names, so each item can keep its font's original number, counted from
// 1. "Zed", "alpha" is listed as " alpha" with 2, then " Zed" with 1. Names that differ only in
// case get a fixed order from the second comparison.
void FillObjectFontList(QComboBox* list, const std::vector<std::string>& names) {
    std::vector<int> order(names.size());
    for (size_t i = 0; i < names.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString x = ToQString(names[static_cast<size_t>(a)]), y = ToQString(names[static_cast<size_t>(b)]);
        const int folded = x.compare(y, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : x.compare(y, Qt::CaseSensitive) < 0;
    });
    list->clear();
    for (int i : order) list->addItem(ToQString(" " + names[static_cast<size_t>(i)]), i + 1);
}

void AddObjDialog::DrawGrid(const std::string& face) {
    Grid->ClearAll(Grid->BackColor());
    FontSurface font;
    font.SetFont(face, 24, false, false);
    // Collects the codes really drawn, again behind a placeholder at index 0.
    std::vector<uint8_t> kept(1, 0);
    QPainter painter(&Grid->Image());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(QtRgbOf(static_cast<int32_t>(Grid->ForeColor))));
    int c = 0, r = 0;
    for (size_t k = 1; k < GlyphCodes.size(); ++k) {
        const uint8_t code = GlyphCodes[k];
        const std::string ch(1, static_cast<char>(code));
        // A character the face lacks has no glyph here, whatever box it advances by.
        const float w = font.HasGlyph(code) ? font.TextWidth(ch) : 0;
        if (w <= 0) continue;
        const float h = font.TextHeight(ch);
        // Centres the glyph in its cell: a width of 300 leaves (900 - 300) / 2 = 300 on each side.
        const float x = c * CellWidth + (CellWidth - w) * 0.5f;
        const float y = r * CellHeight + (CellHeight - h) * 0.5f;
        font.BeginPath();
        font.TextOut(0, 0, ch);
        font.EndPath();
        // Curves become straight pieces, so the loop below needs only moves and lines.
        font.FlattenPath();
        std::vector<SurfacePathPoint> points;
        std::vector<uint8_t> types;
        font.GetPath(points, types);
        QPainterPath path;
        // Inner contours stay open as holes, whichever way they run.
        path.setFillRule(Qt::OddEvenFill);
        for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
            const QPointF p(points[i].X, points[i].Y);
            // Apart from the lowest bit, 6 starts a new figure and other types draw a line; the
            // lowest bit closes the figure, so 3 is a line that closes it.
            if ((types[i] & ~1) == 6) path.moveTo(p);
            else path.lineTo(p);
            if (types[i] & 1) path.closeSubpath();
        }
        painter.save();
        painter.translate(x / App.TwipsPerPixelX, y / App.TwipsPerPixelY);
        painter.drawPath(path);
        painter.restore();
        kept.push_back(code);
        // Only drawn glyphs advance the cell, so the grid has no gaps and agrees with GridCellAt's
        // numbering.
        if (++c == 12) {
            c = 0;
            ++r;
        }
    }
    painter.end();
    // Must follow the loop, which still reads the old list; from here a cell number finds its code
    // directly.
    GlyphCodes = kept;
    GlyphCount = static_cast<int16_t>(GlyphCodes.size() - 1);
    Grid->MakePersistent();
    Grid->Refresh();
}

void AddObjDialog::Form_Activate() {
    if (!isVisible() || QuitDone()) return;
    // Later activations neither repeat the sound nor restart the timer.
    if (!Activated) {
        PlaySoundNo(2, true);
        Tim->start();
    }
    PointAtControl(cBtn[0], -1, -1);
    Activated = true;
}

void AddObjDialog::LeaveGrid() {
    cSld->hide();
    Gls->SetVisible(false);
    // Forgetting the glyph makes a return to the same cell count as new, which is what shows the
    // magnifier again.
    HoverGlyph.clear();
}

void AddObjDialog::cFnt_GotFocus() { LeaveGrid(); }

void AddObjDialog::Form_MouseMove() { LeaveGrid(); }

void AddObjDialog::Prv_MouseMove(int, int, float x, float y) {
    const int k = GridCellAt(x, y);
    QWidget* view = Grid->View();
    if (k < 1 || k > GlyphCount) {
        Gls->SetVisible(false);
        cSld->hide();
        view->setCursor(Qt::ForbiddenCursor);
        HoverGlyph.clear();
        return;
    }
    cSld->move(static_cast<int>(std::floor(x / CellWidth)) * CellWidth / App.TwipsPerPixelX,
               static_cast<int>(std::floor(y / CellHeight)) * CellHeight / App.TwipsPerPixelY);
    cSld->show();
    const std::string ch(1, static_cast<char>(GlyphCodes[static_cast<size_t>(k)]));
    // Moves within one cell stop here and request no further sample.
    if (ch != HoverGlyph) {
        // Where the magnifier would cover the pointer, it changes sides.
        if (IsBetween(x + GridLeft, Gls->Left(), Gls->Left() + GlassWidth) && y < GlassHeight) {
            const float left = Gls->Left() == GridLeft ? GridLeft + GridWidth - GlassWidth : GridLeft;
            Gls->Move(left, GridTop);
        }
        Engine.AddedObjects.Redim(0, 0);
        AddObject(ch, SelectedFontName(), 0, 0, 0);
        // The frame's sample values, except that this sample shows its jumps
        // and leaves the alignment alone.
        const int16_t alignment = Engine.TextAlignment;
        ForceSampleValues();
        Engine.TextAlignment = alignment;
        Settings.ShowJumps = true;
        // Lets Tim_Timer print the counts again, once the new sample is done.
        CountsShown = false;
        if (Engine.Glyphs.InBounds(1)) Engine.Glyphs[1].ColourSlot = 2;
        // One sample of ours waits at most: it is generated with the added
        // object current when it is served, which is the latest glyph.
        if (Engine.RequestCount == 0) samplePending_ = false;
        if (!samplePending_) {
            PostRequest(2, "", Engine.RequestProps, false, 0, 0);
            samplePending_ = true;
        }
        Gls->SetVisible(true);
        Gls->View()->raise();
        HoverGlyph = ch;
    }
    view->setCursor(Qt::PointingHandCursor);
}

void AddObjDialog::Tim_Timer() {
    // Most ticks end here: the counts are printed once per sample, and only when no request is
    // left that could still change them.
    if (CountsShown || Engine.RequestCount != 0) return;
    samplePending_ = false;
    QFont f = font();
    f.setPointSize(8);
    f.setBold(false);
    f.setItalic(false);
    Gls->Font = f;
    Gls->ForeColor = 0xC0C0C0;
    const std::string t = Translate(0x6002, std::to_string(Engine.StitchCount), std::to_string(Engine.JumpCount));
    Gls->CurrentX = (GlassWidth - Gls->TextWidth(t)) * 0.5f;
    Gls->CurrentY = 0;
    Gls->Print(t);
    Gls->Refresh();
    // A design without a record 1 leaves the origin as it was.
    if (Engine.Glyphs.InBounds(1)) {
        AddObjResults.AddObjOrigin[0] = Engine.Glyphs[1].Box[0];
        AddObjResults.AddObjOrigin[1] = Engine.Glyphs[1].Box[1];
    }
    CountsShown = true;
}

void AddObjDialog::Prv_MouseDown(int, int, float x, float y) {
    const int k = GridCellAt(x, y);
    // A click on a blank cell is ignored.
    if (k < 1 || k > GlyphCount) return;
    // The glyph goes where its own sample put it: its sample is waited for.
    Prv_MouseMove(0, 0, x, y);
    WaitForRequests(nullptr);
    // Called directly so that the origin is stored before the dialog closes, without waiting for
    // the next tick; it does nothing if the counts are already shown.
    Tim_Timer();
    // The first byte is the character and the rest the font's name: code 41 of a font "Stars"
    // gives "AStars".
    AddObjResults.AddObjPick = std::string(1, static_cast<char>(GlyphCodes[static_cast<size_t>(k)])) + SelectedFontName();
    cBtn_Click(0);
}

void AddObjDialog::cBtn_Click(int index) {
    if (index == 1) {
        const int count = cFnt->count();
        // Wraps from the last font to the first. The change of index runs cFnt_Click through its
        // signal.
        if (count > 0) cFnt->setCurrentIndex((cFnt->currentIndex() + 1) % count);
        return;
    }
    if (QuitDone() || index < 0 || index > 3) return;
    // Tells the caller why the dialog ended: 0 for quit or a pick, -1 to add a font, -2 to remove
    // the shown one.
    AddObjResults.AddObjResult = static_cast<int16_t>(index == 0 ? 0 : index == 2 ? -1 : -2);
    Tim->stop();
    PrivateFont(2, ShownFontFile);
    // The base class gets 0 whichever button was pressed, so adding and removing leave the dialog
    // just as quitting does.
    PropertyDialog::cBtn_Click(0);
}

bool AddObjDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cFnt && event->type() == QEvent::FocusIn) cFnt_GotFocus();
    // The focus event is only observed and still goes on to the base class.
    return PropertyDialog::eventFilter(watched, event);
}

void AddObjDialog::mouseMoveEvent(QMouseEvent* event) {
    // Reached when the pointer is over the dialog's own surface, so it has left the grid.
    Form_MouseMove();
    PropertyDialog::mouseMoveEvent(event);
}
