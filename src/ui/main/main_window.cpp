/*
 * Builds the main window in code, lays it out in twips, and passes window and keyboard events on
 * to its handlers. The constructor makes the controls first, then the menus, and only then wires
 * the commands and key filters that rely on both. Window resizes and resizes of the client area
 * both end in Form_Resize, which stretches the preview and the text boxes and, once the program is
 * ready, queues a regeneration with the engine. Keys typed on other controls go through
 * TypingRedirect to the text box of the current alignment. The globals Main, Settings, App and
 * Engine carry the state shared with the rest of the program.
 */
#include "ui/main/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <cmath>

#include "engine/design_model.h"
#include "platform/qt_text.h"
#include "platform/needle_shape.h"
#include "platform/surface.h"
#include "services/language_table.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"
#include "ui/main/busy_sign.h"
#include "ui/main/main_pictures.h"
#include "ui/main/text_box.h"
#include "ui/dialogs/form_look_qt.h"
#include "ui/dialogs/warning_box.h"

MainState Main;
// Null until the constructor has finished and again once the destructor has run, so code that can
// run outside the window's lifetime tests it first.
MainWindow* MainForm = nullptr;

// Commands can nest: with two on the stack the inner one only brings the depth from 2 to 1, and a
// waiting close stays deferred until the outer one brings it to 0.
CommandScope::~CommandScope() {
    --Main.CommandDepth;
    // A close that arrived while the command ran is carried out now that it is over.
    if (Main.CommandDepth == 0 && Main.CloseDeferred && MainForm) {
        // Cleared before the close is queued, so one deferred close leads to one call only.
        Main.CloseDeferred = false;
        // The close is queued rather than called here because the caller's stack is still
        // unwinding and may yet use the window. With MainForm as context, Qt drops the call if the
        // window is destroyed first, and the lambda tests the pointer again when it runs.
        QTimer::singleShot(0, MainForm, [] {
            if (MainForm) MainForm->close();
        });
    }
}

// One pixel is 15 twips here, so 375 twips give 25 pixels and 905 give 60 (60.33 rounded). Whole
// twips never fall exactly between two pixels, so the tie rule of nearbyint matters only for
// fractional input.
int TwipsToPx(double twips) { return static_cast<int>(std::nearbyint(twips / 15.0)); }

// Position and size are relative to the parent widget and rounded separately. A negative size
// becomes 0, which happens when the client area is lower than the space reserved around the
// preview; a negative position is passed on as it is.
void PlaceTw(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(TwipsToPx(left), TwipsToPx(top), std::max(0, TwipsToPx(width)),
                         std::max(0, TwipsToPx(height)));
}

namespace {

int WidthTw(const QWidget* w) { return w->width() * App.TwipsPerPixelX; }
int HeightTw(const QWidget* w) { return w->height() * App.TwipsPerPixelY; }

// The tag is a dynamic Qt property, so it can sit on widgets and menu actions alike and be read
// back by name, as ColTag does for the swatches.
void SetTag(QObject* o, const char* tag) { o->setProperty("tag", QString::fromLatin1(tag)); }

QPushButton* NewButton(QWidget* parent, const QString& caption, const char* tag, int l, int t, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    SetTag(b, tag);
    b->setFocusPolicy(Qt::StrongFocus);
    PlaceTw(b, l, t, w, h);
    return b;
}

// Red is in the low byte: 0x0000FF gives pure red and 0xFF0000 pure blue, the reverse of the usual
// 0xRRGGBB order.
QColor FromBgr(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Sets each colour in two palette roles, because plain widgets and frames paint with Window and
// WindowText while edit fields paint with Base and Text. Without the auto-fill a plain child
// widget would let its parent's background show through.
void SetColours(QWidget* w, int32_t back, int32_t fore) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, FromBgr(back));
    pal.setColor(QPalette::Base, FromBgr(back));
    pal.setColor(QPalette::WindowText, FromBgr(fore));
    pal.setColor(QPalette::Text, FromBgr(fore));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Widens a drop-down list so that its field shows its widest entry whole, between
// the pixels left and right of its neighbours; where even that room is short, its
// font goes down a pixel at a time.
void FitComboToEntries(QComboBox* box, int left, int right) {
    // The list grows about this point, so it stays centred where the design put it unless a
    // neighbour is in the way.
    const int centre = box->geometry().center().x();
    // Each pass measures all entries with the current font and either places the box and returns
    // or makes the font one pixel smaller. The loop must end, because at 8 pixels the test below
    // accepts any width.
    for (;;) {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QSize need = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                          QSize(widest + 2, box->fontMetrics().height()), box);
        // The box is never made narrower than it already is, only wider or, at the end, cut to the
        // room there is.
        const int width = std::max(box->width(), need.width());
        // The && binds before the ||: the pass ends if the width fits, or if the font is set in
        // pixels at 8 or less. A font set in points reports a pixel size of -1, which the > 0 test
        // keeps from being taken for a tiny one.
        if (width <= right - left || box->font().pixelSize() <= 8 && box->font().pixelSize() > 0) {
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires. With left 25, right 72, centre 48 and a needed width of 45, the
            // start is 48 - 22 = 26, within 25 to 27. If the width exceeds the room, both bounds
            // are left and the width is cut to the room.
            const int l = std::clamp(centre - width / 2, left, std::max(left, right - width));
            box->setGeometry(l, box->y(), std::min(width, right - left), box->height());
            return;
        }
        QFont f = box->font();
        // For a font set in points the pixel size is estimated from its line height: a height of
        // 17 gives 15, and the next size tried is 14. setPixelSize then turns it into a pixel
        // font, so later passes count down from a real value.
        const int px = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height() - 2;
        f.setPixelSize(std::max(8, px - 1));
        box->setFont(f);
    }
}

}  // namespace

// The order matters: InstallTypingRedirect walks the children that exist at that moment, so it has
// to follow BuildControls. MainForm is set last, which keeps the typing filter and deferred closes
// away from a half-built window.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Main");
    InstallWarningBox();
    BuildControls();
    BuildMenus();
    ConnectCommands();
    InstallPointerFeedback();
    ConnectSettingsMenus();
    ConnectEditCommands();
    ConnectEffectMenu();
    InstallTypingRedirect();
    MainForm = this;
}

// Clears the global only if it still points to this window, so destroying one window cannot unhook
// another that has taken its place.
MainWindow::~MainWindow() {
    if (MainForm == this) MainForm = nullptr;
}

// pictures_ owns the surface and the view is handed its parent widget. The returned pointer stays
// valid while more pictures are added, since a growing vector moves only the unique_ptrs and not
// the surfaces. Callers reach the widget through View().
Surface* MainWindow::NewPicture(QWidget* parent) {
    pictures_.push_back(std::make_unique<Surface>());
    Surface* s = pictures_.back().get();
    new SurfaceView(s, parent);
    return s;
}

QString MainWindow::ColTag(int i) const { return Col[i]->View()->property("tag").toString(); }
void MainWindow::SetColTag(int i, const QString& tag) { Col[i]->View()->setProperty("tag", tag); }

// Coordinates are design twips relative to each control's parent. Creation order also counts,
// because Qt stacks later siblings above earlier ones: the border-size buttons lie over the font
// panel, and the update overlay over the controls made before it.
void MainWindow::BuildControls() {
    Client = new QWidget(this);
    setCentralWidget(Client);
    // The growing controls follow the client area itself, which the window's
    // layout sizes after the window's own resize event.
    Client->installEventFilter(this);
    resize(TwipsToPx(DesignClientWidth), TwipsToPx(DesignClientHeight) + menuBar()->sizeHint().height());

    // The font panel: font list, next-font, italic, wide and justify, and the toolbar
    // picture with its five pairs of "-" and "+" buttons.
    imFont = new QFrame(Client);
    imFont->setFrameShape(QFrame::StyledPanel);
    PlaceTw(imFont, 150, 90, 3765, 1470);
    Fnt = new QComboBox(imFont);
    Fnt->setEditable(false);
    SetTag(Fnt, "+");
    PlaceTw(Fnt, 45, 90, 3150, 375);
    Btn[10] = NewButton(imFont, ">", "+", 3240, 90, 480, 375);
    Btn[11] = NewButton(imFont, "&Italic", "1001+", 45, 540, 1170, 375);
    Btn[12] = NewButton(imFont, "&Wide", "1002+", 1260, 540, 1170, 375);
    Btn[13] = NewButton(imFont, "&Justify", "1003+", 2475, 540, 1245, 375);
    imSize = new QLabel(imFont);
    PlaceTw(imSize, 45, 975, 3600, 375);
    for (int k = 0; k < 3; ++k) resIcons[k] = DrawToolSheet(k);
    imSizePicture = QImage(resIcons[1].size(), QImage::Format_RGB32);
    imSizePicture.fill(FromBgr(ThemeBackColour()));
    // Pair k is Btn[2k] for \"-\" and Btn[2k + 1] for \"+\". Pairs are 720 twips (48 pixels)
    // apart; the two 14-pixel buttons leave 20 pixels between them, where the toolbar picture
    // shows through.
    for (int k = 0; k < 4; ++k) {
        Btn[2 * k] = NewButton(imSize, "-", "+", 720 * k, 0, 210, 375);
        Btn[2 * k + 1] = NewButton(imSize, "+", "+", 720 * k + 510, 0, 210, 375);
    }
    // The border size is adjusted whenever a border shape is chosen, also while
    // the font panel is disabled (an empty text, a slow redraw): its two buttons
    // stand on the panel's place without being the panel's, so they follow
    // their own enabled state and not the panel's.
    const int sizeLeft = 150 + 45, sizeTop = 90 + 975;
    // These are client coordinates, so the offsets of the panel (150, 90) and of the toolbar
    // picture inside it (45, 975) are added up. The fifth pair starts at 195 + 2880 = 3075 twips,
    // in line with the four pairs inside the panel.
    Btn[8] = NewButton(Client, "-", "+", sizeLeft + 720 * 4, sizeTop, 210, 375);
    Btn[9] = NewButton(Client, "+", "+", sizeLeft + 720 * 4 + 510, sizeTop, 210, 375);

    // The edit panel: the 3 x 3 move pad around the step list, rotate, scale,
    // delete, the style buttons and the seven colour swatches.
    imEdit = new QFrame(Client);
    imEdit->setFrameShape(QFrame::StyledPanel);
    PlaceTw(imEdit, 4050, 90, 3600, 1470);
    struct MvPlace { int l, t, w; const char* caption; const char* tag; };
    // The position in this table is the index in Mv, and other code counts on it: entries 3 and 4
    // are the side arrows that bound the step list, 19 opens the popup of other stitch styles, and
    // ApplyLook numbers the tool tips of 8 to 19 by index. Inserting a row would shift all of
    // these.
    const MvPlace places[21] = {
        {60, 60, 315, "\u2196", "+"},   {420, 60, 615, "\u2191", "+"},   {1080, 60, 315, "\u2197", "+"},
        {60, 420, 315, "\u2190", "+"},  {1080, 420, 315, "\u2192", "+"}, {60, 780, 315, "\u2199", "+"},
        {420, 780, 615, "\u2193", "+"}, {1080, 780, 315, "\u2198", "+"}, {1515, 60, 315, "\u27F2", "+"},
        {1875, 60, 315, "\u27F3", "+"}, {1515, 420, 315, "\u25BC", "+"}, {1875, 420, 315, "\u25B2", "+"},
        {2310, 60, 360, "R1", "1101+"}, {2310, 420, 360, "R2", "1102+"}, {2310, 780, 360, "R3", "1103+"},
        {2715, 60, 360, "S1", "1104+"}, {3120, 60, 360, "Sa", "1106+"},  {3120, 420, 360, "Ba", "1107+"},
        {2715, 420, 360, "S2", "1105+"}, {2715, 780, 765, "\u2026\u25BE", "+"}, {1515, 780, 675, "\u2716", "+"},
    };
    for (int i = 0; i < 21; ++i) {
        const MvPlace& p = places[i];
        Mv[i] = NewButton(imEdit, QString::fromUtf8(p.caption), p.tag, p.l, p.t, p.w, 315);
        Mv[i]->setEnabled(false);  // the edit commands come with the selection
    }
    Mvc = new QComboBox(imEdit);
    SetTag(Mvc, "+");
    for (const char* s : {" 1", " 2", " 5", " 10", " 15", " 20", " 25"}) Mvc->addItem(s);
    PlaceTw(Mvc, 420, 420, 615, 315);
    // its widest entry, " 25", shows whole between the two side arrows of the pad
    FitComboToEntries(Mvc, Mv[3]->geometry().right() + 1, Mv[4]->geometry().left());
    Mvc->setEnabled(false);
    const int colLeft[7] = {60, 555, 1050, 1545, 2040, 2535, 3030};
    for (int i = 0; i < 7; ++i) {
        // The swatches are surfaces and not buttons, so they are placed and disabled through
        // Surface calls, and their tag sits on the view.
        Col[i] = NewPicture(imEdit);
        SetColTag(i, "0");
        Col[i]->Move(colLeft[i], 1140, 450, 225);
        Col[i]->SetEnabled(false);
    }

    // Slow redraw with its speed bar.
    sr = NewButton(Client, "&Slow\nredraw", "1004+", 7770, 180, 1095, 675);
    Spd = new QScrollBar(Qt::Horizontal, Client);
    Spd->setRange(0, 500);
    PlaceTw(Spd, 7770, 905, 1095, 315);

    // One text box per alignment; only the one of the current alignment shows.
    for (int i = 0; i < 3; ++i) {
        Tx[i] = new TextBox(i, Client);
        SetTag(Tx[i], "+");
        PlaceTw(Tx[i], 8955, 90, 2775, 1485);
        Tx[i]->setVisible(false);
    }

    // The magnifier frame over the text box, holding the design at 2 or 4 times.
    imGlass = new QFrame(Client);
    PlaceTw(imGlass, 8955, 90, 2295, 1035);
    imGlass->setVisible(false);
    Glass = NewPicture(imGlass);
    // The marker is a child of the glass picture's view, so its position is in the coordinates of
    // the enlarged picture and it moves along with that picture.
    GlassCsr = new QFrame(Glass->View());
    PlaceTw(GlassCsr, 0, 0, 150, 150);
    GlassCsr->setVisible(false);

    // The growing preview area.
    Cntr = new QFrame(Client);
    // The 1950 twips are the 1650 above the preview plus 300 below it. The report line starts 270
    // above the bottom edge, which leaves a gap of 30 twips, or 2 pixels. Form_Resize repeats
    // these numbers, so change both places together.
    PlaceTw(Cntr, 150, 1650, DesignClientWidth - 300, DesignClientHeight - 1950);
    Prv = NewPicture(Cntr);
    Prv->Move(0, 0, DesignClientWidth - 300, DesignClientHeight - 1950);
    // needle_ owns the shape; Ndl is a plain pointer to the same object and must not be deleted.
    needle_ = std::make_unique<NeedleShape>(Prv->View());
    Ndl = needle_.get();
    cuFont = new QLabel(Prv->View());
    cuFont->setVisible(false);
    for (int i = 0; i < 2; ++i) {
        Ruler[i] = NewPicture(Client);
        Ruler[i]->SetVisible(false);  // the rulers are laid over the preview when it is drawn
    }
    imWait = new QWidget(Client);
    PlaceTw(imWait, 0, 0, WaitFrameTwips, WaitFrameTwips);
    for (int i = 0; i < 2; ++i) {
        picWt[i] = new QLabel(imWait);
        picWt[i]->setPixmap(QPixmap::fromImage(DrawWaitStrip(i)));
        // The label is as wide as all the frames together, while its parent imWait is one frame
        // wide and clips it. The label's left position therefore decides which frame is seen.
        PlaceTw(picWt[i], 0, 0, WaitFrameTwips * WaitFrameCount, WaitFrameTwips);
        picWt[i]->setVisible(false);
    }
    imWait->setVisible(false);

    Rpt = new QLabel(Client);
    // It fills its own back with the window's colour, so that its repaint
    // after every generation does not paint the window beneath it first.
    Rpt->setAutoFillBackground(true);
    PlaceTw(Rpt, 0, DesignClientHeight - 270, DesignClientWidth, 255);
    Wrn = new BusySign(Client);
    Wrn->setPixmap(QPixmap::fromImage(DrawBusySign()));
    // Puts the sign at the upper right corner of the slow redraw button: the right edges meet at
    // 8865 twips, and the sign begins 75 twips above the button's top.
    PlaceTw(Wrn, 7770 + 1095 - 240, 90 + 15, 240, 240);
    Wrn->setVisible(false);

    // The update overlay and its progress line.
    imUpd = new QWidget(Client);
    imUpd->setAutoFillBackground(true);
    lbUpd = new QLabel(imUpd);
    lbUpd->setAlignment(Qt::AlignCenter);
    imUpd->setVisible(false);

    // Hidden helpers: the needle label and the texture picture.
    XFerLbl = new QLabel(Client);
    XFerLbl->setVisible(false);
    Texture = NewPicture(Client);
    Texture->SetVisible(false);

    // The timer is set up but not started here. At 10 ms a tick, work done on every tenth tick
    // comes round about every 100 ms; the precise type avoids the tolerance Qt allows itself with
    // coarse timers.
    Tim = new QTimer(this);
    Tim->setInterval(10);
    Tim->setTimerType(Qt::PreciseTimer);
    connect(Tim, &QTimer::timeout, this, &MainWindow::Tim_Timer);

    // Signals are connected only after all the controls above exist, so a handler cannot run into
    // a control that has not been made. The index is captured by value, which lets one handler
    // serve all three boxes.
    for (int i = 0; i < 3; ++i) connect(Tx[i], &TextBox::Change, this, [this, i] { Tx_Change(i); });
    connect(sr, &QPushButton::clicked, this, &MainWindow::sr_Click);
    // Any change of the selection, by the user or by code, is a click of the list;
    // the handler stays silent while code fills or sets it.
    connect(Fnt, &QComboBox::currentIndexChanged, this, [this](int) { Fnt_Click(); });
    connect(Prv->View(), &SurfaceView::MouseMove, this,
            [this](int button, int shift, float x, float y) { Prv_MouseMove(button, shift, x, y); });
    connect(Spd, &QScrollBar::valueChanged, this, [this](int) { Spd_Change(); });
}

// Each menu array is a sparse map from a fixed command number to its action. The numbers have gaps
// and are what the handlers receive, so a new entry needs an unused number and must not renumber
// the others. The exclusive groups are formed at the end, when their entries exist.
void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto top = [&](const char* caption, const char* tag) {
        QMenu* m = bar->addMenu(QString::fromUtf8(caption));
        SetTag(m->menuAction(), tag);
        return m;
    };
    // entry: a command; its handler comes with its issue, so it starts disabled
    auto entry = [](QMenu* m, MenuArray& arr, int index, const char* caption, const char* tag,
                    const char* shortcut = nullptr) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        SetTag(a, tag);
        if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // A disabled action does not answer its shortcut either, so a key such as Ctrl+S works
        // only once its entry has been enabled.
        a->setEnabled(false);
        arr[index] = a;
        return a;
    };
    // Separators take up a number in the array too, so code that walks a range has to expect them,
    // as MakeExclusiveGroup does.
    auto sep = [](QMenu* m, MenuArray& arr, int index) { arr[index] = m->addSeparator(); };
    auto sub = [](QMenu* m, MenuArray& arr, int index, const char* caption, const char* tag) {
        QMenu* s = m->addMenu(QString::fromUtf8(caption));
        SetTag(s->menuAction(), tag);
        // A submenu is stored as the action that opens it, so captions, tags and the enabled state
        // are handled the same way as for plain commands.
        arr[index] = s->menuAction();
        return s;
    };

    m_File = top("&File", "0001");
    entry(m_File, m_Fil, 0, "&New project", "0101");
    entry(m_File, m_Fil, 1, "&Open a project...", "0102");
    sep(m_File, m_Fil, 2);
    entry(m_File, m_Fil, 3, "&Save project", "0103", "Ctrl+S");
    entry(m_File, m_Fil, 4, "&Save project as...", "0104");
    sep(m_File, m_Fil, 50);
    entry(m_File, m_Fil, 51, "&Save motif", "0105");
    entry(m_File, m_Fil, 52, "&Save motif as...", "0106");
    sep(m_File, m_Fil, 80);
    entry(m_File, m_Fil, 81, "&Pattern properties...", "0111");
    sep(m_File, m_Fil, 98);
    entry(m_File, m_Fil, 99, "&Exit", "0121");
    // Only the entries listed here are enabled and connected in this function; entry 81 of the
    // same menu stays disabled for now.
    for (int i : {0, 1, 3, 4, 51, 52, 99}) {
        m_Fil[i]->setEnabled(true);
        connect(m_Fil[i], &QAction::triggered, this, [this, i] { m_Fil_Click(i); });
    }
    for (int i : {51, 52}) m_Fil[i]->setProperty("built", true);  // the export command, every format

    m_Edit = top("&Edit", "0002");
    entry(m_Edit, m_Sel, 0, "&Select all letters", "0201", "Ctrl+A");
    entry(m_Edit, m_Sel, 1, "&Deselect all letters", "0202", "Ctrl+D");
    entry(m_Edit, m_Sel, 2, "&Revert selection", "0203", "Ctrl+R");
    sep(m_Edit, m_Sel, 3);
    entry(m_Edit, m_Sel, 4, "Select 1 &letter over 2", "0204");
    entry(m_Edit, m_Sel, 5, "Select 1 &letter over 2 by word", "0205");
    entry(m_Edit, m_Sel, 6, "Select 1 &letter over 2 by line", "0206");
    entry(m_Edit, m_Sel, 7, "Select 1 &word over 2", "0207");
    entry(m_Edit, m_Sel, 8, "Select 1 &word over 2 by line", "0208");
    entry(m_Edit, m_Sel, 9, "Select 1 &line over 2", "0209");
    sep(m_Edit, m_Sel, 10);
    entry(m_Edit, m_Sel, 11, "Select &first letter of each word", "020A");
    entry(m_Edit, m_Sel, 12, "Select &first word of each line", "020B");
    entry(m_Edit, m_Sel, 13, "Select all &vowels", "020C");
    entry(m_Edit, m_Sel, 14, "Select &next word", "020D", "F3");
    entry(m_Edit, m_Sel, 15, "Select &next item", "0212", "F4");
    sep(m_Edit, m_Sel, 50);
    QMenu* prp = sub(m_Edit, m_Sel, 51, "Letters &properties", "020E");
    entry(prp, m_Prp, 0, "Reset &position", "0220");
    entry(prp, m_Prp, 1, "Reset rotation &angle", "0221");
    entry(prp, m_Prp, 2, "Reset &scale factor", "0222");
    entry(prp, m_Prp, 3, "Reset &outline", "0223");
    entry(m_Edit, m_Sel, 52, "Border &properties...", "020F");
    entry(m_Edit, m_Sel, 53, "&Satin properties...", "0210");
    entry(m_Edit, m_Sel, 54, "&Blanket properties...", "0211");
    entry(m_Edit, m_Sel, 55, "&Candlewick properties...", "0213");
    sep(m_Edit, m_Sel, 60);
    entry(m_Edit, m_Sel, 61, "&Add object...", "0215");

    m_View = top("&View", "0003");
    entry(m_View, m_Shw, 0, "Show &jumps", "0301");
    QMenu* sp = sub(m_View, m_Shw, 1, "Show stitch &points", "0302");
    entry(sp, m_ShwSP, 0, "&Disabled", "0320");
    entry(sp, m_ShwSP, 1, "&Circles", "0321");
    entry(sp, m_ShwSP, 2, "&Boxes", "0322");
    entry(sp, m_ShwSP, 3, "&Crosses", "0323");
    sep(sp, m_ShwSP, 4);
    entry(sp, m_ShwSP, 10, "&Small", "0324");
    entry(sp, m_ShwSP, 11, "&Medium", "0325");
    entry(sp, m_ShwSP, 12, "&Large", "0326");
    entry(m_View, m_Shw, 2, "Show pattern &bounding box", "0303");
    entry(m_View, m_Shw, 3, "Show selection &guide", "0304");
    sep(m_View, m_Shw, 4);
    entry(m_View, m_Shw, 5, "Show &needle (slow redraw)", "0305");
    entry(m_View, m_Shw, 6, "&Static needle (slow redraw)", "0306");
    entry(m_View, m_Shw, 7, "&Pause on colour change (slow redraw)", "0307");
    sep(m_View, m_Shw, 10);
    entry(m_View, m_Shw, 11, "&Background texture", "0311");
    QMenu* d3 = sub(m_View, m_Shw, 12, "&3D effect", "0312");
    entry(d3, m_3D, 0, "&Disabled", "0330");
    entry(d3, m_3D, 1, "&Raw", "0331");
    entry(d3, m_3D, 2, "&Smooth", "0332");
    sep(m_View, m_Shw, 17);
    QMenu* gl = sub(m_View, m_Shw, 18, "&Magnifying glass", "0570");
    entry(gl, m_Glass, 0, "&Inactive", "0571");
    entry(gl, m_Glass, 1, "&On letters", "0572");
    entry(gl, m_Glass, 2, "&In letters area", "0573");
    entry(gl, m_Glass, 3, "&In edit area", "0574");
    sep(gl, m_Glass, 4);
    entry(gl, m_Glass, 5, "&Show position", "0575");
    entry(gl, m_Glass, 6, "&Power glass", "0576");
    QMenu* ru = sub(m_View, m_Shw, 19, "&Rulers", "0580");
    entry(ru, m_Rulers, 0, "&Disabled", "0581");
    entry(ru, m_Rulers, 1, "&Enabled", "0582");
    entry(ru, m_Rulers, 2, "With &crosshair", "0583");
    QMenu* un = sub(m_View, m_Shw, 20, "&Units", "0590");
    entry(un, m_Units, 0, "&Metric", "0591");
    entry(un, m_Units, 1, "&Inches", "0592");
    entry(un, m_Units, 2, "&Fractional inches", "0593");
    QMenu* zo = sub(m_View, m_Shw, 21, "&Zoom", "0342");
    const char* zooms[9] = {"&Half size", "&75%",   "&Actual size", "1&25%",      "1&50%",
                            "1&75%",      "&Double size", "&250%", "&Triple size"};
    const char* zoomTags[9] = {"0380", "0381", "0382", "0383", "0384", "0385", "0386", "0387", "0388"};
    for (int i = 0; i < 9; ++i) entry(zo, m_Zoom, i, zooms[i], zoomTags[i]);
    sep(zo, m_Zoom, 50);
    entry(zo, m_Zoom, 51, "&Fit to window", "0391");

    m_Effect = top("&Effect", "0004");
    QMenu* as = sub(m_Effect, m_Sfx, 0, "&Angle effect", "0401");
    const char* angles[6] = {"&None", "Arc &up", "Arc &down", "Wave &up", "Wave &down", "&Zigzag"};
    const char* angleTags[6] = {"0411", "0412", "0413", "0414", "0415", "0416"};
    for (int i = 0; i < 6; ++i) entry(as, m_ASfx, i, angles[i], angleTags[i]);
    sep(as, m_ASfx, 98);
    QMenu* alv = sub(as, m_ASfx, 99, "&Effect level", "041C");
    // Both effect-level submenus, for angle and for size, use these captions, so a change here
    // shows in both.
    const char* levels[4] = {"&Small", "&Medium", "&Large", "&Huge"};
    const char* alvTags[4] = {"041D", "041E", "041F", "0420"};
    for (int i = 0; i < 4; ++i) entry(alv, m_Alv, i, levels[i], alvTags[i]);
    QMenu* ss = sub(m_Effect, m_Sfx, 1, "&Size effect", "0421");
    const char* sizes[7] = {"&None", "&Variable size <", "&Variable size >", "&Variable size <>",
                            "&Variable size ><", "&Variable size <>  ><", "&Variable size ><  <>"};
    const char* sizeTags[7] = {"0431", "0432", "0433", "0434", "0435", "0436", "0437"};
    for (int i = 0; i < 7; ++i) entry(ss, m_SSfx, i, sizes[i], sizeTags[i]);
    sep(ss, m_SSfx, 98);
    QMenu* slv = sub(ss, m_SSfx, 99, "&Effect level", "043C");
    const char* slvTags[4] = {"043D", "043E", "043F", "0440"};
    for (int i = 0; i < 4; ++i) entry(slv, m_Slv, i, levels[i], slvTags[i]);
    QMenu* cs = sub(m_Effect, m_Sfx, 2, "&Colour effect", "0441");
    const char* colours[13] = {"&None",
                               "2 colours - &first letter",
                               "2 colours - &first uppercased letter",
                               "Alternate 2 colours - &letters",
                               "Alternate 2 colours - &words",
                               "Alternate 2 colours - l&ines",
                               "Alternate 2 colours - &diagonal",
                               "Alternate &3 colours - 123123",
                               "Alternate &3 colours - 123212",
                               "&Randomize 3 colours",
                               "&Randomize 4 colours",
                               "&Randomize 5 colours",
                               "&Randomize 6 colours"};
    for (int i = 0; i < 13; ++i) {
        // Room for four hex digits and the terminating zero; the tags run from 0451 to 045D.
        // SetTag makes a QString of the text, so the buffer may go out of scope after each pass.
        char tag[5];
        std::snprintf(tag, sizeof tag, "%04X", 0x0451 + i);
        entry(cs, m_CSfx, i, colours[i], tag);
    }
    sep(m_Effect, m_Sfx, 3);
    QMenu* au = sub(m_Effect, m_Sfx, 4, "&Auto scale to fit", "0460");
    entry(au, m_AuScl, 0, "&Disabled", "0461");
    const char* inches[8] = {"&1 inch",   "&2 inches", "&3 inches", "&4 inches",
                             "&5 inches", "&6 inches", "&7 inches", "&8 inches"};
    // These captions are provisional: ApplyLook replaces them with millimetres or translated
    // inches, according to the units setting.
    for (int i = 1; i <= 8; ++i) entry(au, m_AuScl, i, inches[i - 1], "");

    m_Option = top("&Options", "0005");
    m_LangMenu = sub(m_Option, m_Opt, 0, "&Language", "0501");
    entry(m_LangMenu, m_Lang, 0, "", "");
    entry(m_Option, m_Opt, 1, "Activate &hot keys", "0502");
    entry(m_Option, m_Opt, 2, "Activate &sounds", "0503");
    entry(m_Option, m_Opt, 3, "&Auto activate &controls", "0504");
    QMenu* su = sub(m_Option, m_Opt, 4, "&Startup", "0505");
    entry(su, m_StrUp, 0, "&Welcome text", "0550");
    entry(su, m_StrUp, 1, "&Empty text", "0551");
    entry(su, m_StrUp, 2, "&Load last project", "0552");
    QMenu* em = sub(m_Option, m_Opt, 5, "&Embroidery creation", "0506");
    entry(em, m_EmbCr, 0, "&No thumbnail", "0560");
    entry(em, m_EmbCr, 1, "Create thumbnail &100x100 pixels", "0561");
    entry(em, m_EmbCr, 2, "Create thumbnail &200x200 pixels", "0562");
    entry(em, m_EmbCr, 3, "Create thumbnail &actual size", "0563");
    entry(em, m_EmbCr, 4, "Create thumbnail 10x10 &cm", "0564");
    entry(em, m_EmbCr, 5, "Create thumbnail 4x4\"", "0565");
    for (int i = 0; i <= 5; ++i) {
        m_EmbCr[i]->setEnabled(true);
        m_EmbCr[i]->setProperty("built", true);
    }

    m_Help = top("&Help", "0006");
    entry(m_Help, m_Hlp, 0, "&Content...", "0601", "F1");
    sep(m_Help, m_Hlp, 1);
    entry(m_Help, m_Hlp, 2, "&Check for updates", "0602");
    entry(m_Help, m_Hlp, 3, "Web site", "0603");
    sep(m_Help, m_Hlp, 4);
    entry(m_Help, m_Hlp, 5, "&About Orvantelle Dezozudud", "0604");
    for (int i : {0, 2, 3, 5}) {
        m_Hlp[i]->setEnabled(true);
        m_Hlp[i]->setProperty("built", true);
        connect(m_Hlp[i], &QAction::triggered, this, [this, i] { m_Hlp_Click(i); });
    }

    // The popup of the other stitch styles, shown by Mv(19); not on the menu bar.
    m_OtherStyles = new QMenu("<stitches>", this);
    const char* styles[8] = {"&Candlewick", "&Diamond", "&Star", "&Stem", "&Heart", "&Frame", "&Leafy", "&Wave"};
    for (int i = 1; i <= 8; ++i) {
        char tag[5];
        // Style 1 gets the tag 1109 and style 8 gets 1110, because the sum carries in hexadecimal.
        std::snprintf(tag, sizeof tag, "%04X", 0x1108 + i);
        entry(m_OtherStyles, m_StStyle, i, styles[i - 1], tag);
    }
    sep(m_OtherStyles, m_StStyle, 98);
    entry(m_OtherStyles, m_StStyle, 99, "Exit", "11FF");

    // The stitch points menu holds two independent choices, the shape (0 to 3) and the size (10 to
    // 12). They need separate groups so that one entry of each can be checked at the same time.
    MakeExclusiveGroup(m_ShwSP, 0, 3);
    MakeExclusiveGroup(m_ShwSP, 10, 12);
    MakeExclusiveGroup(m_3D, 0, 2);
    // Entries 5 and 6 stay out of the group, so they can be switched on and off whichever mode is
    // chosen.
    MakeExclusiveGroup(m_Glass, 0, 3);
    MakeExclusiveGroup(m_Rulers, 0, 2);
    MakeExclusiveGroup(m_Units, 0, 2);
    // The fit-to-window entry, number 51, is outside this range, so choosing a fixed size does not
    // uncheck it by itself.
    MakeExclusiveGroup(m_Zoom, 0, 8);
    MakeExclusiveGroup(m_ASfx, 0, 5);
    MakeExclusiveGroup(m_Alv, 0, 3);
    MakeExclusiveGroup(m_SSfx, 0, 6);
    MakeExclusiveGroup(m_Slv, 0, 3);
    MakeExclusiveGroup(m_CSfx, 0, 12);
    MakeExclusiveGroup(m_AuScl, 0, 8);
    MakeExclusiveGroup(m_StrUp, 0, 2);
    MakeExclusiveGroup(m_EmbCr, 0, 5);
    // The language menu has just one blank entry so far. Its group is kept in a member so that
    // further languages can be added to it.
    LanguageGroup = MakeExclusiveGroup(m_Lang, 0, 0);
}

// Makes the actions numbered first to last checkable and ties them together so that Qt keeps at
// most one checked; a click on the checked one leaves it checked. Nothing is checked here, so the
// initial choice has to be set elsewhere.
QActionGroup* MainWindow::MakeExclusiveGroup(MenuArray& menu, int first, int last) {
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (int i = first; i <= last; ++i) {
        // A lookup with find passes over missing numbers, whereas operator[] would insert a null
        // action for each gap.
        const auto it = menu.find(i);
        if (it == menu.end() || it->second->isSeparator()) continue;
        it->second->setCheckable(true);
        group->addAction(it->second);
    }
    ExclusiveGroups.push_back(group);
    return group;
}

// ---- layout and look ---------------------------------------------------------

void MainWindow::Form_Resize() {
    // A minimised window has no useful size; returning here keeps the last layout and queues no
    // regeneration.
    if (isMinimized()) return;
    if (!isMaximized()) {
        // the outer size keeps the minimum whatever the system allowed
        const int w = std::max(width() * App.TwipsPerPixelX, MinWindowWidth);
        const int h = std::max(height() * App.TwipsPerPixelY, MinWindowHeight);
        // resize is called only when a side is below the minimum. An unconditional call could
        // bring on another resize event, and so another pass through here, each time.
        if (w != width() * App.TwipsPerPixelX || h != height() * App.TwipsPerPixelY)
            resize(TwipsToPx(w), TwipsToPx(h));
    }
    // The layout is measured on the client widget, without the menu bar and the window frame,
    // while the minimum above applies to the whole window.
    const int CW = Client->width() * App.TwipsPerPixelX;
    const int CH = Client->height() * App.TwipsPerPixelY;
    Main.ClientWidthTw = static_cast<float>(CW);
    Main.ClientHeightTw = static_cast<float>(CH);
    PlaceTw(imUpd, 0, 0, CW, CH);
    lbUpd->setGeometry(0, 0, imUpd->width(), imUpd->height());
    PlaceTw(Cntr, 150, 1650, CW - 300, CH - 1950);
    // imWait is placed in client coordinates and the preview starts at (150, 1650). The
    // animation's right and bottom edges thus come to lie 150 twips, or 10 pixels, inside the
    // preview's lower right corner.
    imWait->move(TwipsToPx(WidthTw(Cntr) - WidthTw(imWait)), TwipsToPx(HeightTw(Cntr) + 1500 - HeightTw(imWait)));
    cuFont->move(TwipsToPx(105), TwipsToPx(480));
    RoundWindowCorners(Cntr);
    Prv->Move(0, 0, static_cast<float>(CW - 300), static_cast<float>(CH - 1950));
    PlaceTw(Rpt, 0, CH - 270, CW, HeightTw(Rpt));
    // Bit 8 of the glass flags selects fourfold enlargement instead of twofold. The glass picture
    // holds the whole preview at that scale, so a preview of 800 by 600 needs 3200 by 2400 at
    // power 4.
    const int power = (Settings.MagGlassFlags & 8) ? 4 : 2;
    Glass->SetSize(power * Prv->Width(), power * Prv->Height());
    GlassDrawn = QRect();  // drawn at the old size, if at all
    for (TextBox* t : Tx) {
        // Each box keeps its left edge and height and is stretched to 150 twips from the right
        // edge: with a client width of 12000 and a left of 8955 it becomes 2895 wide.
        const int left = t->x() * App.TwipsPerPixelX;
        PlaceTw(t, left, t->y() * App.TwipsPerPixelY, CW - left - 150, HeightTw(t));
        RoundWindowCorners(t);
    }
    // The three text boxes share one rectangle, so the first stands for whichever is showing, and
    // the glass covers it exactly.
    imGlass->setGeometry(Tx[0]->geometry());
    RoundWindowCorners(imGlass);
    // While a property dialog's sample owns the records (its preview is the
    // engine's target), a regeneration would stitch the sample into the main
    // preview: the design behind stays as it was, and the regeneration after
    // the dialog draws it at the new size.
    if (App.MainReady && Engine.PreviewPicture == nullptr) {
        // The flag is up while the queue is looked at and added to, and it has to be lowered again
        // on each way out of this block.
        Engine.RequestBusy = true;
        // Dragging the window border brings a stream of resize events. If the request at the read
        // position is already a resize, no second one is queued. The first argument tells whether
        // there are stitches at present.
        if (Engine.RequestCount == 0 || Engine.RequestQueue[Engine.RequestRead].ResizeFlag != 1)
            RequestRegenerate(Engine.StitchCount > 0, 1);
        Engine.RequestBusy = false;
    }
}

// Mode 1 renews only the preview, glass and text box colours, and mode 2 only the captions of the
// auto-scale menu. Any other value applies the whole look, including the title, toolbar picture
// and tool tips.
void MainWindow::ApplyLook(int mode) {
    // In both settings the two values are greys, with equal red, green and blue, so they read the
    // same whichever byte order the receiver expects.
    const int32_t back = Settings.BackTexture ? 0x2F2F2F : 0;
    const int32_t fore = Settings.BackTexture ? 0xFFFFFF : 0xC0C0C0;
    auto colours = [&] {
        SetColours(Cntr, back, fore);
        SetColours(imGlass, back, fore);
        Prv->SetBackColor(static_cast<uint32_t>(back));
        Glass->SetBackColor(static_cast<uint32_t>(back));
        for (int i = 0; i < 7; ++i) SetColTag(i, "2");
    };
    auto textBoxes = [&] {
        for (TextBox* t : Tx) SetColours(t, back, fore);
    };
    auto unitCaptions = [&] {
        // Metric captions count 25 mm to the inch, so entry 3 reads \"75 mm\". The other unit
        // settings use the translated inch text with the number put in. Entry 0, the disabled
        // choice, keeps its caption.
        for (int i = 1; i <= 8; ++i) {
            const std::string caption = Settings.DisplayUnits == 0 ? std::to_string(i * 25) + " mm"
                                                                  : Translate(0x0462, std::to_string(i));
            m_AuScl[i]->setText(ToQString(caption));
        }
    };
    if (mode == 1) {
        colours();
        textBoxes();
        return;
    }
    if (mode == 2) {
        unitCaptions();
        return;
    }
    setWindowTitle(UntitledMarker);
    // The general look goes on first, so that it cannot overwrite the window's own colours set
    // after it.
    ApplyFormLook(this);
    colours();
    // the toolbar picture: the mask by AND, then the enabled images by OR, over
    // the panel's own colour so the icons stand on no patches
    imSizePicture.fill(FromBgr(ThemeBackColour()));
    // Where the mask is white the AND keeps the panel's colour, and where it is black it clears
    // the pixel so that the OR brings in the icon unmixed. Both work on what is already there,
    // hence the fresh fill: a second run over the old picture would blend old and new.
    BlitSheet(imSizePicture, resIcons[0], 0, resIcons[0].width(), resIcons[0].height(), true);
    BlitSheet(imSizePicture, resIcons[1], 0, resIcons[1].width(), resIcons[1].height(), false);
    imSize->setPixmap(QPixmap::fromImage(imSizePicture));
    // every image now shows the enabled look: the next refresh redraws the disabled ones
    for (bool& disabledLook : Main.ToolButtonStates) disabledLook = false;
    textBoxes();
    Mvc->setToolTip(ToQString(Translate(0x2002, "", "", "", "", false, true)));
    // The text numbers follow the button index: Mv[8] takes 0x2003 and Mv[19] takes 0x200E. Mv[20]
    // has a number outside this run and is set separately.
    for (int i = 8; i <= 19; ++i) Mv[i]->setToolTip(ToQString(Translate(0x2003 + i - 8, "", "", "", "", false, true)));
    Mv[20]->setToolTip(ToQString(Translate(0x2022, "", "", "", "", false, true)));
    for (TextBox* t : Tx) t->setToolTip(ToQString(Translate(0x2020, "", "", "", "", false, true)));
    unitCaptions();
    // Fitted a second time because the font may have changed since the list was built, and with it
    // the width the entries need.
    FitComboToEntries(Mvc, Mv[3]->geometry().right() + 1, Mv[4]->geometry().left());
}

// ---- window events -------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The client area may still have its old size at this point. This pass sees to the minimum
    // window size; the client's own resize event then brings the pass that lays out with the new
    // size.
    Form_Resize();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first activation runs once the window is on screen, whether or not the
    // desktop gives it the focus (an offscreen or a busy desktop may not).
    if (!Main.Activated) QTimer::singleShot(0, this, [this] {
            // Tested again when the queued call runs, because the activation event may have queued
            // one as well, and whichever comes first sets the work going.
            if (!Main.Activated) Form_Activate();
        });
}

bool MainWindow::event(QEvent* event) {
    // The desktop re-activating the window is not an activation of the program:
    // only the first one and those after the program's own modal windows (which
    // set SkipActivate when they close) reach the handler.
    if (event->type() == QEvent::WindowActivate && (!Main.Activated || App.SkipActivate)) {
        const bool r = QMainWindow::event(event);
        // The handler runs from the event loop after Qt has finished with the activation. Two
        // activations can be queued before the first is handled, so the condition is checked again
        // inside.
        QTimer::singleShot(0, this, [this] {
            if (!Main.Activated || App.SkipActivate) Form_Activate();
        });
        return r;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // When the unloading has already been done, a further close event is accepted without asking
    // the user again.
    if (Main.Unloaded) {
        event->accept();
        return;
    }
    bool cancel = false;
    // Up only while the query runs, so that code called from it can tell that a close event is
    // already being handled.
    insideClose_ = true;
    Form_QueryUnload(cancel);
    insideClose_ = false;
    // A cancel counts only while the window is still loaded; if the unloading was completed during
    // the query, the close goes ahead.
    if (cancel && !Main.Unloaded) {
        event->ignore();
        return;
    }
    event->accept();
}

namespace {

// Hands the printable keys that reach the window's other controls to the text box.
class TypingRedirect : public QObject {
public:
    explicit TypingRedirect(MainWindow* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the event go on to its receiver, and true stops it there. The
        // MainForm test keeps the filter idle until the constructor has finished and after the
        // window has gone.
        if (event->type() != QEvent::KeyPress || MainForm != window_) return false;
        return window_->TypeIntoTextBox(watched, static_cast<QKeyEvent*>(event));
    }

private:
    MainWindow* window_;
};

}  // namespace

void MainWindow::InstallTypingRedirect() {
    // Every control but those that take typed characters themselves: the text
    // boxes, and the font list with its type-ahead (its popup included).
    auto* redirect = new TypingRedirect(this);
    // findChildren goes down through all levels, so buttons inside the panels are included. It
    // sees only widgets that exist now: a control added later needs the filter installed
    // separately.
    for (QWidget* w : Client->findChildren<QWidget*>()) {
        bool takesText = false;
        for (const TextBox* t : Tx)
            if (w == t || t->isAncestorOf(w)) takesText = true;
        if (w == Fnt || Fnt->isAncestorOf(w)) takesText = true;
        if (!takesText) w->installEventFilter(redirect);
    }
    // The client widget is not among its own children. It now has two filters, and Qt calls the
    // latest first; this one returns false for anything but key presses, so resize events still
    // reach the window's filter.
    Client->installEventFilter(redirect);
}

// Returns true when the key has been dealt with, either typed into the current text box or
// swallowed, and false when the receiver should handle it as usual.
bool MainWindow::TypeIntoTextBox(QObject* receiver, const QKeyEvent* event) {
    // redirecting_ breaks a loop: if the text box ignores the copied key, Qt offers it to the
    // parent widgets, which have the filter too and would send it to the box again.
    if (!Settings.ControlFocus || redirecting_) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;  // commands, not text
    // Keys such as the arrows or Shift alone carry no text and stay with the control that has the
    // focus. A space does count as printable, so with the setting on it is typed into the design
    // and does not press the focused button.
    const QString text = event->text();
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isPrint()) return false;  // Return, Backspace, Escape and the like keep their use
    for (const TextBox* t : Tx)
        if (receiver == t) return false;
    // The alignment serves as an array index, so it is first limited to the three boxes that
    // exist.
    const int visible = ClampValue(static_cast<int>(Engine.TextAlignment), 0, 2);
    TextBox* box = Tx[visible];
    // A box that takes no typing now (a slow redraw) swallows the key as before.
    if (box->isHidden() || !box->isEnabled()) return true;
    // A new event is made because the received one is still being delivered. The auto-repeat mark
    // and count are copied too, so a held key repeats in the text box as if typed there.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    redirecting_ = true;
    QCoreApplication::sendEvent(box, &copy);
    redirecting_ = false;
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // F3 and F4 act once per press, not once per auto-repeat
    if (event->key() == Qt::Key_F3 || event->key() == Qt::Key_F4) {
        const Qt::KeyboardModifiers m = event->modifiers();
        // The modifiers become a bit mask with Shift 1, Ctrl 2 and Alt 4, so Ctrl with Shift gives
        // 3.
        const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
        // Repeats are accepted below without calling the handler, so a held key neither steps on
        // nor travels to another receiver.
        if (!event->isAutoRepeat()) Form_KeyDown(event->key() == Qt::Key_F3 ? 114 : 115, shift);
        event->accept();
        return;
    }
    // the window itself had the focus: the key is the design's
    if (TypeIntoTextBox(this, event)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Catches the client area's own resize, the moment when its new size is in force. The event is
// only observed here: it is passed to the base class and still reaches the client widget.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Client && event->type() == QEvent::Resize) Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}
