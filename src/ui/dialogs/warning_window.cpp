/*
 * Fills, sizes and runs the modal message box from the shared Messages variables and writes the
 * answer back into them. RunWarningBox builds the window, Form_Load turns the text into wrapped
 * lines and scrollable pages and lays out the controls around it, and the event loop then runs
 * until a button or reject ends it. Messages.MsgResult works both ways: nonzero beforehand asks
 * for a second button, and afterwards it holds the choice. While the box is open it takes over the
 * focus-frame entries of FormLook, so Form_Load must run before the box is shown and
 * PutFocusContextBack must run on the way out. The layout is reckoned in twips and converted to
 * pixels only when a widget is moved or resized.
 */
#include "ui/dialogs/warning_window.h"

#include "platform/qt_text.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/dialogs/warning_box.h"
#include "platform/window_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// A message text holds Windows-1252 texts and paths in their own characters.
QString MessageQString(const std::string& text) { return QString::fromStdString(MessageTextToUtf8(text)); }

// Rounds to the nearest pixel instead of cutting off: at 15 twips per pixel, 330 twips give 22
// pixels and 100 twips give 7.
int Px(double twips) { return static_cast<int>(std::lround(twips / App.TwipsPerPixelX)); }
int PyPx(double twips) { return static_cast<int>(std::lround(twips / App.TwipsPerPixelY)); }

void Place(QWidget* w, double left, double top) { w->move(Px(left), PyPx(top)); }
void Size(QWidget* w, double width, double height) { w->resize(Px(width), PyPx(height)); }
// The way back starts from whole pixels, so it need not return the twips that were asked for: 100
// twips at 15 per pixel become 7 pixels and read back as 105. Layout sums that use these helpers
// therefore follow the real widget sizes.
double WidthTw(const QWidget* w) { return w->width() * App.TwipsPerPixelX; }
double HeightTw(const QWidget* w) { return w->height() * App.TwipsPerPixelY; }
double LeftTw(const QWidget* w) { return w->x() * App.TwipsPerPixelX; }
double TopTw(const QWidget* w) { return w->y() * App.TwipsPerPixelY; }

// Fixed window frame and caption bar, in twips.
double FrameWidthTw() { return 3.0 * App.TwipsPerPixelX; }
double FrameHeightTw() { return 3.0 * App.TwipsPerPixelY; }
double CaptionHeightTw() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) * App.TwipsPerPixelY; }

// One character of a message text: a Windows-1252 byte, or a character of a
// marked path in its UTF-8 bytes.
struct TextUnit {
    // One byte outside a path, up to four bytes inside one.
    std::string bytes;
    bool inPath = false;
};

// The path markers do not become units; they only switch the inPath flag of the units after them,
// so a break between two units can never separate a marker from its text. JoinUnits puts the
// markers back.
std::vector<TextUnit> SplitUnits(const std::string& line) {
    std::vector<TextUnit> units;
    bool inPath = false;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == MessagePathStart || c == MessagePathEnd) {
            inPath = c == MessagePathStart;
            ++i;
            continue;
        }
        // Only a path is UTF-8, so only there does the lead byte set the length: 0xC3 takes two
        // bytes, 0xE2 three, 0xF0 four. Outside a path the same 0xC3 is a complete character.
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(c);
        if (inPath && lead >= 0xC0) n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // A sequence cut short at the end of the line must not move i past the end.
        n = std::min(n, line.size() - i);
        // a character is never cut, nor does it run past the end of its path
        const size_t end = line.find(MessagePathEnd, i);
        if (inPath && end != std::string::npos) n = std::min(n, end - i);
        units.push_back({line.substr(i, n), inPath});
        i += n;
    }
    return units;
}

// The units as a message text, each path marked again on its own.
std::string JoinUnits(const std::vector<TextUnit>& units, size_t from, size_t to) {
    std::string text;
    bool inPath = false;
    for (size_t k = from; k < to; ++k) {
        // A marker is written only where the flag changes, so a run of path units shares one pair.
        // The line after the loop closes a path that the range cuts, which lets each wrapped line
        // be converted to Unicode by itself.
        if (units[k].inPath != inPath) text += units[k].inPath ? MessagePathStart : MessagePathEnd;
        inPath = units[k].inPath;
        text += units[k].bytes;
    }
    if (inPath) text += MessagePathEnd;
    return text;
}

// A line wider than maxPx broken into lines that fit: after the last blank or
// folder separator that fits, else after the last character that fits.
std::string WrapLine(const std::string& line, int maxPx, const QFontMetrics& fm) {
    if (fm.horizontalAdvance(MessageQString(line)) <= maxPx) return line;
    const std::vector<TextUnit> units = SplitUnits(line);
    std::string wrapped;
    size_t start = 0;
    while (start < units.size()) {
        // Taking one unit without measuring it guarantees that start advances, so the loop ends
        // even when maxPx is narrower than a single character.
        size_t end = start + 1;  // at least one character a line
        size_t lastBreak = 0;
        while (end < units.size() &&
               fm.horizontalAdvance(MessageQString(JoinUnits(units, start, end + 1))) <= maxPx) {
            const std::string& b = units[end].bytes;
            // The break lies behind the blank or separator, which therefore stays at the end of
            // the upper line. With equally wide characters and room for four, "ab cd" stops before
            // "d" with lastBreak 3 and gives "ab " and "cd".
            if (b == " " || b == "/" || b == "\\") lastBreak = end + 1;
            ++end;
        }
        // When the rest of the line fits, end has reached units.size() and the remembered break
        // must be ignored, or the last line would be split needlessly.
        if (end < units.size() && lastBreak > start + 1) end = lastBreak;
        if (!wrapped.empty()) wrapped += '\n';
        wrapped += JoinUnits(units, start, end);
        start = end;
    }
    return wrapped;
}

}  // namespace

Warning::Warning(QWidget* parent) : QDialog(parent) {
    setObjectName("Warning");
    setModal(true);
    MakeDialogWindow(this);
    // A small, fixed text size, so that the layout's twips fit the text on every desktop.
    QFont f = font();
    // Set on the dialog so that the child widgets inherit it; the wrapping and the page height are
    // measured with the font of Msg[0].
    f.setPixelSize(12);
    setFont(f);

    cLog = new QLabel(this);
    cLog->setObjectName("cLog");
    cLog->setPixmap(ProgramPicture(Px(LogoSize)));
    Size(cLog, LogoSize, LogoSize);
    cLog->hide();

    Msg[0] = new QLabel(this);
    Msg[0]->setObjectName("Msg0");
    Msg[0]->setTextFormat(Qt::PlainText);  // ampersands show as they are
    Msg[2] = new QLabel(this);
    Msg[2]->setObjectName("Msg2");
    Msg[2]->setWordWrap(true);
    Msg[2]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Msg[2]->hide();

    const char* tags[4] = {"7101+", "7103+", "7104+", "7105+"};
    const int widths[4] = {900, 900, 1860, 1860};
    for (int i = 0; i < 4; ++i) {
        cBtn[i] = new QPushButton(this);
        cBtn[i]->setObjectName(QString("cBtn%1").arg(i));
        SetControlTag(cBtn[i], tags[i]);
        Size(cBtn[i], widths[i], 330);
        // Without this a focused button would take over the default role, and Enter would no
        // longer follow the default chosen here and in Form_Load.
        cBtn[i]->setAutoDefault(false);
        if (i > 0) cBtn[i]->hide();
        connect(cBtn[i], &QPushButton::clicked, this, [this, i] { cBtn_Click(i); });
    }
    cBtn[0]->setDefault(true);

    cOpt[0] = new QCheckBox(this);
    cOpt[0]->setObjectName("cOpt0");
    Size(cOpt[0], 195, 195);
    cOpt[0]->hide();
    cOpt[0]->installEventFilter(this);
    eOpt[0] = new QLabel(this);
    eOpt[0]->setObjectName("eOpt0");
    SetControlTag(eOpt[0], "7106");
    eOpt[0]->hide();
    eOpt[0]->installEventFilter(this);

    cScr = new QScrollBar(Qt::Vertical, this);
    cScr->setObjectName("cScr");
    cScr->hide();
    connect(cScr, &QScrollBar::valueChanged, this, [this] { cScr_Change(); });

    cTim = new QTimer(this);
    cTim->setObjectName("cTim");
    cTim->setInterval(1000);
    connect(cTim, &QTimer::timeout, this, [this] { cTim_Timer(); });

    // cLog2 is a window one frame wide onto the much wider AnimStrip: a child is clipped to its
    // parent, so moving the strip sideways changes the visible picture.
    cLog2 = new QWidget(this);
    cLog2->setObjectName("cLog2");
    Size(cLog2, FrameWidth, FrameWidth);
    cLog2->hide();
    AnimStrip = new QLabel(cLog2);
    AnimStrip->setObjectName("AnimStrip");
    AnimStrip->setPixmap(AnimationStrip(Px(FrameWidth)));
    AnimStrip->resize(AnimStrip->pixmap().size());
    AnimStrip->move(0, 0);
}

// Covers a box destroyed without passing through a button or reject; after either of those the
// call does nothing.
Warning::~Warning() { PutFocusContextBack(); }

double Warning::AvailableScreenWidthTw() const {
    const QWidget* near = parentWidget() ? parentWidget() : this;
    const QScreen* screen = near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, the width is practically unlimited, so nothing is wrapped.
    if (!screen) return 1e9;
    return screen->availableGeometry().width() * App.TwipsPerPixelX;
}

int Warning::TextHeightTwips(const std::string& text) const {
    const QFontMetrics fm(Msg[0]->font());
    // An empty text still splits into one empty line and so counts as one line high.
    const QStringList lines = MessageQString(text).split('\n');
    return static_cast<int>(lines.size()) * fm.lineSpacing() * App.TwipsPerPixelY;
}

std::string Warning::LinesText(int first, int last) const {
    first = std::max(first, 0);
    last = std::min<int>(last, LineCount);
    if (last <= first || first > LineCount) return {};
    const int from = LineStarts[first] + 1;  // 1-based positions
    const int to = LineStarts[last] - 1;
    if (to < from) return {};
    return ShownText.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

void Warning::PrepareMessageText() {
    // A plain-text label shows ampersands literally, so the text stays as it
    // is; only lines too wide for the screen are broken.
    ShownText = Messages.MsgText;
    // Each existing line is wrapped separately, so the line feeds of the message itself are kept.
    if (WrapWidthPx > 0) {
        const QFontMetrics fm(Msg[0]->font());
        std::string wrapped;
        size_t from = 0;
        for (;;) {
            const size_t lf = ShownText.find('\n', from);
            wrapped += WrapLine(ShownText.substr(from, lf == std::string::npos ? std::string::npos : lf - from),
                                WrapWidthPx, fm);
            if (lf == std::string::npos) break;
            wrapped += '\n';
            from = lf + 1;
        }
        ShownText = wrapped;
    }
    int lines = 1;
    for (char c : ShownText)
        if (c == '\n') ++lines;
    // One more than the number of lines: the last element of LineStarts is an end mark, as if a
    // line feed followed the text. Counts and positions are capped at 32767 to fit 16 bits.
    LineCount = static_cast<int16_t>(std::min(lines + 1, 32767));
    LineStarts.Redim(0, LineCount);
    LineStarts[0] = 0;
    LineStarts[1] = 0;
    int k = 2;
    // The bound on k keeps the last element free for the end mark written below.
    for (size_t i = 0; i < ShownText.size() && k < LineCount; ++i)
        if (ShownText[i] == '\n') LineStarts[k++] = static_cast<int16_t>(std::min<size_t>(i + 1, 32767));
    LineStarts[LineCount] = static_cast<int16_t>(std::min<size_t>(ShownText.size() + 1, 32767));

    PageText = ShownText;
    const bool tooTall = TextHeightTwips(PageText) > PageHeight;
    int first = 1;
    while (TextHeightTwips(PageText) > PageHeight && first < LineCount - 1) {
        ++first;
        PageText = LinesText(first, LineCount);
    }
    // Changing the range or value would otherwise call cScr_Change before the shown lines are set.
    cScr->blockSignals(true);
    cScr->setRange(1, first);
    cScr->setValue(1);
    cScr->blockSignals(false);
    cScr->setVisible(tooTall);

    FirstShownLine = 0;
    LastShownLine = LineCount;
    ShowMessagePage();
}

void Warning::ShowMessagePage() {
    PageText = LinesText(FirstShownLine, LastShownLine);
    // Drops lines from the bottom until the page fits, but keeps at least one, even if that line
    // alone is too tall.
    while (TextHeightTwips(PageText) > PageHeight && LastShownLine > std::max<int>(FirstShownLine, 1) + 1) {
        --LastShownLine;
        PageText = LinesText(FirstShownLine, LastShownLine);
    }
    Msg[0]->setText(MessageQString(PageText));
    Msg[0]->adjustSize();
}

void Warning::cScr_Change() {
    FirstShownLine = static_cast<int16_t>(cScr->value());
    // ShowMessagePage only ever lowers LastShownLine, so every scroll step has to start again from
    // the end of the text.
    LastShownLine = LineCount;
    ShowMessagePage();
}

void Warning::Form_Load() {
    const MessageState& m = Messages;
    SystemServices.AppHelpFile.clear();
    setWindowTitle(ToQString(m.MsgTitle));

    // Saved before the box enters itself, so that PutFocusContextBack can hand the focus frame
    // back to the window that had it.
    SavedFocusForm = FormLook.FocusFrameForm;
    SavedFocusControl = FormLook.FocusFrameControl;
    SavedFocusPicture = FormLook.FocusFramePicture;
    FormLook.FocusFrameForm = this;
    FormLook.FocusFrameControl = nullptr;
    FormLook.FocusFramePicture = nullptr;

    Msg[0]->setAlignment(m.MsgAlignment == 2 ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    // The box never grows beyond the screen's free width: a line (a long
    // path) that would make it wider is broken.
    const bool withPicture = (m.MsgIconKind & 1) != 0;
    const double screenTw = AvailableScreenWidthTw();
    // Everything the window width adds to the widest line further down: 375 and 300 twips of
    // margin, both frames and, with a picture, its column. The two sums must stay in step, or
    // wrapped lines would no longer fit.
    const double besideText = 375 + 300 + 2 * FrameWidthTw() + (withPicture ? LogoSize + 300 : 0);
    // At least 1, because PrepareMessageText takes 0 as no wrapping at all.
    WrapWidthPx = std::max(1, static_cast<int>((screenTw - besideText) / App.TwipsPerPixelX));
    PrepareMessageText();

    const QFontMetrics fm(Msg[0]->font());
    int widest = 0;
    // Measures all lines, not just the first page, so that scrolling never brings up a line wider
    // than the window.
    for (const QString& line : MessageQString(ShownText).split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    double W = std::max(2700.0, 2 * FrameWidthTw() + widest * App.TwipsPerPixelX + 300);
    double H = HeightTw(Msg[0]) + 1140;

    Place(cLog, 150, 150);
    cLog->setVisible(withPicture);
    double X0 = 0;
    if (withPicture) {
        X0 = WidthTw(cLog) + 150;
        W = W + WidthTw(cLog) + 300;
        H = std::max(H, HeightTw(cLog) + 300 + 2 * FrameHeightTw() + CaptionHeightTw());
    }

    // The window's outer size; Qt sizes the client area inside the frame and caption.
    const double windowWidth = std::min(W + 375, screenTw);
    const double windowHeight = H + ExtraCaptionHeight();
    resize(Px(windowWidth - 2 * FrameWidthTw()), PyPx(windowHeight - CaptionHeightTw() - 2 * FrameHeightTw()));
    setFixedSize(size());

    // Sets the captions from the tags, so it has to come before the texts given to single buttons
    // below and before eOpt[0] is measured.
    ApplyFormLook(this);
    const double CW = ClientWidth(this, true);

    Place(Msg[0], (CW - WidthTw(Msg[0]) - X0) / 2 + X0, 150);
    Place(cScr, CW - 240, 150);
    Size(cScr, 180, PageHeight);

    const double BY = windowHeight - CaptionHeightTw() - 510;
    const bool about = (m.MsgIconKind & 2) != 0;
    // A question: button 1 on the left and button 0 on the right, each 900 twips wide with 300
    // between them. For CW = 6000 they start at 1950 and 3150. The controls of the About box stay
    // hidden, as the constructor left them.
    if (m.MsgResult != 0) {
        cBtn[1]->show();
        Place(cBtn[1], CW / 2 - 1050, BY);
        cBtn[0]->setText(ToQString(Translate(0x7102)));
        Place(cBtn[0], CW / 2 + 150, BY);
        cBtn[0]->setDefault(!m.MsgDefaultSecond);
        cBtn[1]->setDefault(m.MsgDefaultSecond);
        eOpt[0]->hide();
        return;
    }
    Place(cBtn[0], (CW - 900) / 2, BY);
    if (Language.LanguageMissing) cBtn[0]->setText("X");
    if (about) {
        const double Y = HeightTw(cLog) + 270;
        Place(cBtn[2], 150, Y);
        Msg[2]->setText(ToQString(Translate(0x7337)));
        Msg[2]->setFixedWidth(cLog->width());
        Msg[2]->adjustSize();
        Place(Msg[2], 150, Y + 420);
        const double Y2 = Y + 600 + HeightTw(Msg[2]);
        Place(cBtn[3], 150, Y2);
        eOpt[0]->adjustSize();
        const double CX = std::max(150.0, (WidthTw(cLog) - WidthTw(eOpt[0]) - 420) / 2 + 150);
        Place(cOpt[0], CX, Y2 + HeightTw(cBtn[3]) + 90);
        // Set before toggled is connected, so loading the state does not run cOpt_Click; the state
        // of cBtn[3] is therefore set separately.
        cOpt[0]->setChecked(Settings.AutoCheck);
        Place(eOpt[0], CX + 270, TopTw(cOpt[0]));
        SetTagMark(eOpt[0], true);
        cBtn[3]->setEnabled(!Settings.AutoCheck);
        Place(cLog2, (WidthTw(cLog) - WidthTw(cLog2)) / 2 + 150, TopTw(cOpt[0]) + 390);
        cLog2->show();
        connect(cOpt[0], &QCheckBox::toggled, this, [this] { cOpt_Click(0); });
    }
    for (QWidget* w : {static_cast<QWidget*>(cBtn[2]), static_cast<QWidget*>(cBtn[3]), static_cast<QWidget*>(Msg[2]),
                       static_cast<QWidget*>(cOpt[0]), static_cast<QWidget*>(eOpt[0])})
        w->setVisible(about);
}

void Warning::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!activated_) {
        activated_ = true;
        // Delayed until the event loop runs again, when the window is on screen and can take the
        // focus and the pointer. activated_ keeps a later show from repeating it.
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

void Warning::Form_Activate() {
    PlaySoundNo(2, true);
    const bool secondFirst = Messages.MsgResult != 0 && Messages.MsgDefaultSecond;
    PointAtControl(cBtn[secondFirst ? 1 : 0], -1, -1);
    AnimFrame = 1;
    if (Messages.MsgIconKind & 2) cTim->start();
}

// The times follow the pictures of AnimationStrip: a rest, two short glints, the lowered needle
// held, then quick sewing. One round takes 1000 + 50 + 50 + 700 + 13 x 100 = 3100 ms.
int Warning::FrameMilliseconds(int frame) {
    if (frame == 1) return 1000;
    if (frame == 2 || frame == 3) return 50;
    if (frame == 4) return 700;
    return 100;
}

void Warning::cTim_Timer() {
    // Runs 1 to 17 and then back to 1; frame 3 moves the strip two frame widths to the left.
    AnimFrame = static_cast<int16_t>((AnimFrame % 17) + 1);
    AnimStrip->move(-(AnimFrame - 1) * Px(FrameWidth), 0);
    cTim->setInterval(FrameMilliseconds(AnimFrame));
}

void Warning::PutFocusContextBack() {
    // Acts once, and only while the box still owns the focus frame, so entries that another window
    // has set since are not overwritten.
    if (contextRestored_ || FormLook.FocusFrameForm != this) return;
    contextRestored_ = true;
    // Must come before the old entries return, because the frame is erased on the form that
    // FocusFrameForm names.
    if (FormLook.FocusFrameControl) EraseFocusFrame(FormLook.FocusFrameControl);
    FormLook.FocusFrameForm = SavedFocusForm;
    FormLook.FocusFrameControl = SavedFocusControl;
    FormLook.FocusFramePicture = SavedFocusPicture;
}

void Warning::cBtn_Click(int index) {
    cTim->stop();
    App.SkipActivate = true;
    if (index == 0 || index == 1) {
        PlaySoundNo(1, false);
        // Results: -1 for button 0, 0 for button 1, -2 and -3 for the two About buttons. From here
        // on MsgResult no longer tells whether the box was a question.
        Messages.MsgResult = index == 0 ? -1 : 0;
    } else {
        Messages.MsgResult = index == 2 ? -2 : -3;
    }
    PutFocusContextBack();
    SystemServices.AppHelpFile = HelpFilePath();
    hide();
    done(QDialog::Accepted);
}

void Warning::reject() {
    // Closed without a button (Escape, the close box): a question answers with
    // its second button, or with no answer at all when its second button
    // would throw something away; the context is put back as a button would.
    cTim->stop();
    App.SkipActivate = true;
    if (Messages.MsgResult != 0) Messages.MsgResult = Messages.MsgCloseCancels ? MsgNoAnswer : 0;
    PutFocusContextBack();
    SystemServices.AppHelpFile = HelpFilePath();
    QDialog::reject();
}

void Warning::cOpt_Click(int index) {
    Settings.AutoCheck = cOpt[index]->isChecked();
    cBtn[3]->setEnabled(!Settings.AutoCheck);
}

void Warning::eOpt_Click(int index) {
    // The toggled signal passes the change on to cOpt_Click, so the setting and cBtn[3] follow a
    // click on the label too.
    cOpt[index]->setChecked(!cOpt[index]->isChecked());
    cOpt[index]->setFocus(Qt::MouseFocusReason);
}

// Makes the separate label act as the check box's caption: a left click on it toggles the box, and
// the focus frame is drawn around the label while the box has the focus. Focus events are passed
// on, the click is not.
bool Warning::eventFilter(QObject* obj, QEvent* e) {
    if (obj == eOpt[0] && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        eOpt_Click(0);
        return true;
    }
    if (obj == cOpt[0] && e->type() == QEvent::FocusIn) DrawFocusFrame(eOpt[0]);
    if (obj == cOpt[0] && e->type() == QEvent::FocusOut) EraseFocusFrame(eOpt[0]);
    return QDialog::eventFilter(obj, e);
}

void RunWarningBox() {
    Warning box(WindowServices.MainWindow);
    box.Form_Load();
    box.exec();
}

void ShowWarningBoxFor(QWidget* ctl) {
    FormLook.FocusWindowCountSaved = FormLook.FocusWindowCount;
    RunWarningBox();
    // Drops the entries of FocusWindows that the box registered.
    FormLook.FocusWindowCount = FormLook.FocusWindowCountSaved;
    // Only ever shrinks the array to the restored count.
    if (FormLook.FocusWindows.Upper() > FormLook.FocusWindowCount)
        FormLook.FocusWindows.RedimPreserve(FormLook.FocusWindowCount);
    // With no control to return to, only the main window is repainted, and focus and pointer stay
    // where they are.
    if (!ctl) {
        if (WindowServices.MainWindow) WindowServices.MainWindow->update();
        return;
    }
    if (QWidget* form = ctl->window()) form->update();
    PointAtControl(ctl, -1, -1);
}

void InstallWarningBox() { MessageBoxHook = ShowWarningBoxFor; }
