#include "ui/dialogs/prop_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "engine/design_model.h"
#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "engine/thread_palette.h"
#include "platform/qt_text.h"
#include "platform/surface.h"
#include "render/object_frames.h"
#include "render/shaded_segment.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"

namespace {

// One list row: 16 pixels at 15 twips per pixel. The delegate's row height, the scrolling and the
// steps between swatches all use it, and the swatches drift away from their lines if one of them
// differs.
constexpr float RowTwips = 240;

// Element 0 of the sequence holds the number of entries; the entries themselves count from 1.
bool ValidEntry(int entry) { return entry >= 1 && entry <= Engine.ColourSequence[0]; }

void AddRow(StatTables& t, const GlyphRec& rec, int index, int part, int entry) {
    // A block whose colour entry the design does not have would count into no thread.
    if (!ValidEntry(entry)) return;
    StatRow row;
    row.Char = index == -1 ? '*' : rec.Character;
    row.Colour = static_cast<uint8_t>(entry);
    row.ObjectIndex = static_cast<int16_t>(index);
    row.Part = static_cast<uint8_t>(part);
    // An added object is told by a negative LineNo: -3 gives object 3. Other records, and the
    // border with index -1, get 0.
    row.AddedObjectNo = static_cast<int16_t>(index != -1 && rec.LineNo < 0 ? -rec.LineNo : 0);
    // Inserted before the last element, so the spare row stays at the end. The table must
    // therefore hold the spare before the first call.
    t.StatRows.insert(t.StatRows.end() - 1, row);
    t.ColourSums[static_cast<size_t>(entry)].Count += static_cast<float>(rec.PartCount[part]);
}

// The text code of a line; 0 for a combination no text is given for.
int16_t LineCode(const StatRow& row, std::string& passes) {
    const GlyphRec& rec = Engine.Glyphs[row.ObjectIndex];
    // The border has its own style, the low four bits of BorderOptions, and ShapeMode 3 is decided
    // before that style is looked at.
    if (row.ObjectIndex == -1) {
        const int style = Engine.BorderOptions & 15;
        if (Engine.ShapeMode == 3) return 0x5018;
        if (style == 0) {
            passes = "1";
            return 0x5010;
        }
        if (style == 1) return 0x5011;
        if (style == 2) return 0x5016;
        // Styles 3 to 10 give 0x5019 to 0x5020, the same codes that glyph styles 7 to 14 get
        // below.
        if (style <= 10) return static_cast<int16_t>(0x5016 + style);
        return 0;
    }
    const int style = rec.Style;
    // The second part has one text whatever the style, the third only with styles 4 and 5.
    // Everything after these two lines concerns the first part.
    if (row.Part == 1) return 0x5013;
    if (row.Part == 2) return style == 4 ? 0x5014 : style == 5 ? 0x5015 : 0;
    if (style >= 0 && style <= 2) {
        // Styles 0, 1 and 2 share one text and differ in the number put into it: style 2 gives
        // "3". For the other codes passes stays empty, and the caller then leaves that argument
        // out.
        passes = std::to_string(style + 1);
        return 0x5010;
    }
    if (style == 3) return 0x5011;
    if (style == 4 || style == 5) return 0x5012;
    if (style == 6) return 0x5017;
    if (style >= 7 && style <= 14) return static_cast<int16_t>(0x5012 + style);
    return 0;
}

std::string WholeNumber(float value) { return std::to_string(static_cast<long long>(std::nearbyint(value))); }

// The design keeps its comments with CR LF, the text box works with LF alone; Txt_Change converts
// back.
QString CommentsForBox(const std::string& text) { return ToQString(ReplaceAll("\r\n", "\n", text)); }

}  // namespace

// Order 0 lists the glyphs one after the other with their parts together; order 1 goes by colour,
// then part, then GlyphOrder. In both, the border comes last. The lengths are still zero here and
// are filled in by FillStatLines.
StatTables BuildStatTables(int16_t sortOrder) {
    StatTables t;
    const int entries = MaxOf(0, static_cast<int>(Engine.ColourSequence[0]));
    // One element more than there are entries, so that an entry's number is its index; element 0
    // belongs to no thread.
    t.ColourSums.assign(static_cast<size_t>(entries) + 1, ColourSum{});
    t.StatRows.assign(1, StatRow{});  // the spare
    const int last = Engine.Glyphs.Upper();
    if (sortOrder == 0) {
        for (int i = 1; i <= last; ++i) {
            const GlyphRec& rec = Engine.Glyphs[i];
            if (rec.Character == ' ') continue;
            AddRow(t, rec, i, 0, rec.PartColour[0]);
            // The third part is looked at only when the second has records.
            if (rec.PartCount[1] != 0) {
                AddRow(t, rec, i, 1, rec.PartColour[1]);
                if (rec.PartCount[2] != 0) AddRow(t, rec, i, 2, rec.PartColour[2]);
            }
        }
    } else if (sortOrder == 1) {
        for (int c = 1; c <= Engine.ColourSequence.Upper(); ++c) {
            for (int p = 0; p < 3; ++p) {
                for (int k = 1; k <= last; ++k) {
                    if (!Engine.GlyphOrder.InBounds(k)) break;
                    const int i = Engine.GlyphOrder[k];
                    // Index 0 and the border's -1 are kept out; the border gets its row after the
                    // loops.
                    if (!Engine.Glyphs.InBounds(i) || i < 1) continue;
                    const GlyphRec& rec = Engine.Glyphs[i];
                    if (rec.Character == ' ' || rec.PartColour[p] != c) continue;
                    AddRow(t, rec, i, p, c);
                }
            }
        }
    }
    if (Engine.Glyphs.InBounds(-1) && Engine.Glyphs[-1].PartCount[0] != 0)
        AddRow(t, Engine.Glyphs[-1], -1, 0, Engine.ColourSequence[0]);
    return t;
}

StatLists FillStatLines(StatTables& t) {
    StatLists lists;
    // The lengths are added up anew on each call, so calling this twice on the same tables does
    // not double them.
    for (ColourSum& sum : t.ColourSums) sum.Length = 0;
    // Takes design units to millimetres: twips per pixel times LetterHeight gives twips, and 1440
    // twips are 25.4 mm. With 15 twips per pixel and a LetterHeight of 1, a length of 100 becomes
    // about 26.5 mm.
    const float factor = static_cast<float>(App.TwipsPerPixelX) * Engine.LetterHeight * 25.4f / 1440.0f;
    float px = 0, py = 0;  // the previous point, carried from line to line
    const int32_t stitches = Engine.Stitches.Upper();
    // Stops before the spare row at the end.
    for (size_t r = 0; r + 1 < t.StatRows.size(); ++r) {
        const StatRow& row = t.StatRows[r];
        const GlyphRec& rec = Engine.Glyphs[row.ObjectIndex];
        if (rec.Character == ' ' && row.ObjectIndex != -1) {
            // An empty line is still added, since list row and table row must keep the same
            // number.
            lists.Blocks.emplace_back();
            continue;
        }
        float length = 0;
        const int32_t start = rec.PartStart[row.Part];
        for (int32_t j = 0; j < rec.PartCount[row.Part]; ++j) {
            // Added in 64 bits, so that a large start value cannot overflow before the range
            // check.
            const int64_t at = static_cast<int64_t>(start) + j;
            // Records a damaged block would point past the list are not there to measure.
            if (at < 0 || at > stitches) break;
            const DesignStitch& s = Engine.Stitches[static_cast<int32_t>(at)];
            // Only records of Kind 0 add length, but each one moves the previous point. From (0,
            // 0) to (3, 4) a Kind 0 record adds 5; another Kind adds nothing, and the next record
            // is measured from (3, 4).
            if (s.Kind == 0) length += std::sqrt((s.Y - py) * (s.Y - py) + (s.X - px) * (s.X - px));
            px = s.X;
            py = s.Y;
        }
        std::string passes;
        const int16_t code = LineCode(row, passes);
        const std::string count = std::to_string(rec.PartCount[row.Part]);
        const std::string shown = FormatLength(length * factor);
        std::string text = code == 0 ? std::string()
                           : passes.empty() ? Translate(code, count, shown)
                                            : Translate(code, passes, count, shown);
        // The sum stays in design units; the factor is applied once, when the thread's line is
        // written.
        t.ColourSums[row.Colour].Length += length;
        // The texts mark their columns with "^"; as tabs they are what TabStopDelegate splits at.
        lists.Blocks.push_back(" " + ReplaceAll("^", "\t", text));
    }
    // Starts at 1, so the line of entry c lands in list row c - 1.
    for (size_t c = 1; c < t.ColourSums.size(); ++c) {
        const double entry = static_cast<double>(c);
        lists.Threads.push_back(" " + ThreadBrand(entry, true) + " " + ThreadCode(entry, true) + " " +
                                ThreadName(entry, true) + "\t" + WholeNumber(t.ColourSums[c].Count) + "\t" +
                                FormatLength(t.ColourSums[c].Length * factor));
    }
    return lists;
}

TabStopDelegate::TabStopDelegate(QObject* parent, std::vector<int> stops, int rowHeight)
    : QStyledItemDelegate(parent), Stops(std::move(stops)), RowHeight(rowHeight) {}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    // With the text taken out, the style draws only the row's background and selection; the
    // columns are then written over it.
    o.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, option.widget);
    painter->save();
    painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QStringList columns = text.split('\t');
    for (int i = 0; i < columns.size(); ++i) {
        // The first column starts at the left edge and column i at Stops[i - 1]. With stops of 150
        // and 180 pixels, three columns start at 0, 150 and 180; a column without a stop starts at
        // the left edge again.
        const int x = i == 0 ? 0 : (i - 1 < static_cast<int>(Stops.size()) ? Stops[static_cast<size_t>(i - 1)] : 0);
        QRect r = o.rect;
        // Only the left side moves, so a long text runs on into the next column's space up to the
        // end of the row.
        r.setLeft(o.rect.left() + x + 2);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, columns[i]);
    }
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // A fixed height whatever the font, because the swatches beside the list are painted at fixed
    // steps.
    s.setHeight(RowHeight);
    return s;
}

PropDialog::PropDialog(QWidget* parent, Surface* mainPreview, QWidget* fontPanel)
    : PropertyDialog(parent), mainPreview_(mainPreview), fontPanel_(fontPanel) {
    setObjectName("Prop");
    SetDialogClientSize(this, 11610, 4860);
    Mth = new QComboBox(this);
    Mth->setObjectName("Mth");
    PlaceDialogControl(Mth, 750, 210, 4875, 315);
    QPushButton* quit = CreateButton(0, "&Quit", "3001+", 10230, 210);
    // Placed again to make the button 315 twips high, like the combo box, instead of the 330
    // CreateButton gives.
    PlaceDialogControl(quit, 10230, 210, 1200, 315);

    QFont listFont = font();
    listFont.setPixelSize(13);  // 9.75 points
    const int tops[2] = {900, 3195};
    const int heights[2] = {1980, 1500};
    // A quarter of the average character width, so the columns widen with the font. At an average
    // of 6 pixels a unit is 1.5, and a stop of 120 units lies at pixel 180.
    const double unit = QFontMetrics(listFont).averageCharWidth() / 4.0;  // one dialog unit
    auto stops = [unit](std::initializer_list<int> units) {
        std::vector<int> px;
        for (int u : units) px.push_back(static_cast<int>(std::lround(u * unit)));
        return px;
    };
    for (int i = 0; i < 2; ++i) {
        pictures_[i] = std::make_unique<Surface>();
        // pictures_ owns the surface; imLst holds a plain pointer to it for the drawing code.
        imLst[i] = pictures_[i].get();
        auto* view = new SurfaceView(imLst[i], this);
        view->setObjectName(QString("imLst%1").arg(i));
        imLst[i]->Move(150, static_cast<float>(tops[i]), 7455, static_cast<float>(heights[i]));
        QFont column = font();
        column.setBold(true);
        column.setPointSize(12);
        imLst[i]->Font = column;
        Lst[i] = new QListWidget(view);
        Lst[i]->setObjectName(QString("Lst%1").arg(i));
        Lst[i]->setFont(listFont);
        Lst[i]->setUniformItemSizes(true);
        // Scrolling by whole items makes the scroll bar's value a row number, which TopIndex
        // depends on.
        Lst[i]->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        Lst[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Lst[i]->setItemDelegate(new TabStopDelegate(
            Lst[i], i == 0 ? stops({120, 150, 180}) : stops({150, 180}), static_cast<int>(RowTwips / App.TwipsPerPixelY)));
        // The list is a child of the picture's view and starts 600 twips in; the strip left free
        // is where the swatches are drawn.
        PlaceDialogControl(Lst[i], 600, -30, 6855, heights[i]);
        // Connected before the list has lines, so filling and clearing it also arrive in
        // Lst_Click, which turns them away while SettingByCode is set.
        connect(Lst[i], &QListWidget::currentRowChanged, this, [this, i](int) { Lst_Click(i); });
    }
    const int txtTops[2] = {900, 1695};
    for (int i = 0; i < 2; ++i) {
        TxtLine[i] = new QLineEdit(this);
        TxtLine[i]->setObjectName(QString("Txt%1").arg(i));
        TxtLine[i]->setMaxLength(255);
        PlaceDialogControl(TxtLine[i], 7830, txtTops[i], 3600, 300);
        connect(TxtLine[i], &QLineEdit::textChanged, this, [this, i] { Txt_Change(i); });
    }
    TxtComments = new QPlainTextEdit(this);
    TxtComments->setObjectName("Txt2");
    PlaceDialogControl(TxtComments, 7830, 2460, 3600, 2235);
    connect(TxtComments, &QPlainTextEdit::textChanged, this, [this] { Txt_Change(2); });

    struct LabelPlace {
        const char* tag;
        const char* caption;
        int left, top;
    };
    // The tags carry the caption codes by which ApplyFormLook puts in the translated text. The
    // position in this table is the label's index: 2 and 5 are the two "Stitches" headings that
    // FillControls gives a tooltip.
    const LabelPlace labels[10] = {{"5040", "Stitch type", 870, 645}, {"5041", "Passes", 4140, 645},
                                   {"5042", "Stitches", 5190, 645},   {"5043", "Length", 6180, 645},
                                   {"5043", "Length", 6180, 2940},    {"5042", "Stitches", 5190, 2940},
                                   {"5044", "Author", 7830, 645},     {"5045", "Copyright", 7830, 1440},
                                   {"5046", "Comments", 7830, 2205},  {"5047", "Thread reference", 870, 2940}};
    for (int i = 0; i < 10; ++i) {
        Lbl[i] = new QLabel(QString::fromUtf8(labels[i].caption), this);
        Lbl[i]->setObjectName(QString("Lbl%1").arg(i));
        SetControlTag(Lbl[i], labels[i].tag);
        PlaceDialogControl(Lbl[i], labels[i].left, labels[i].top, 1600, 240);
    }
    connect(Mth, &QComboBox::currentIndexChanged, this, [this] { Mth_Click(); });
    Tim = new QTimer(this);
    // The timer only compares scroll positions. It is not started here but by the first
    // activation, once there are tables to draw from.
    Tim->setInterval(1);
    connect(Tim, &QTimer::timeout, this, [this] { Tim_Timer(); });
}

// Defined here because the unique_ptr members need the complete Surface type to delete it.
PropDialog::~PropDialog() = default;

// Runs with SettingByCode set, as the frame promises, so presetting the combo box and the texts
// neither rebuilds the lists nor marks the design as modified.
void PropDialog::FillControls() {
    if (fontPanel_) {
        // On the top-left corner of the main window's font panel.
        const QPoint corner = fontPanel_->mapToGlobal(QPoint(0, 0));
        move(corner);
    }
    for (Surface* picture : imLst) picture->SetBackColor(Engine.BackColour);
    Mth->clear();
    Mth->addItem(ToQString(Translate(0x502E, "", "", "", "", false, true)));
    Mth->addItem(ToQString(Translate(0x502F, "", "", "", "", false, true)));
    // The two items stand in the order of the sort values, so the setting serves as the index.
    Mth->setCurrentIndex(Settings.PropSortOrder);
    Lst[0]->setToolTip(ToQString(Translate(0x5030, "", "", "", "", false, true)));
    // The counts are a block's needle points, stitches and jumps together; the
    // status line counts the two apart, so the two totals differ by the jumps.
    for (int i : {2, 5}) Lbl[i]->setToolTip(ToQString(Translate(0x5048, "", "", "", "", false, true)));
    // The defaults are the design's from now on, without counting as a change.
    if (Engine.DesignAuthor.empty()) Engine.DesignAuthor = "Orvantelle Dezozudud version " + FormatVersion(10500);
    TxtLine[0]->setText(ToQString(Engine.DesignAuthor));
    if (Engine.DesignCopyright.empty())
        Engine.DesignCopyright = "\xA9 " + std::to_string(QDate::currentDate().year());
    TxtLine[1]->setText(ToQString(Engine.DesignCopyright));
    TxtComments->setPlainText(CommentsForBox(Engine.DesignComments));
}

void PropDialog::Form_Activate() {
    // An activation can also arrive while the dialog is hidden or already on its way out.
    if (!isVisible() || QuitDone()) return;
    if (!Activated) {
        PlaySoundNo(2, true);
        // The lists are built before the timer starts, so its first tick finds tables and swatches
        // that match.
        Rebuild();
        Tim->start();
    }
    // Done on each activation, unlike the sound and the building of the lists above.
    PointAtControl(cBtn[0], -1, -1);
    Activated = true;
}

void PropDialog::Rebuild() {
    Tables = BuildStatTables(Settings.PropSortOrder);
    const StatLists lists = FillStatLines(Tables);
    // The former value is put back instead of a plain false, so a caller that had set the flag
    // finds it still set.
    const bool wasSetting = App.SettingByCode;
    App.SettingByCode = true;  // the lists' selection changes are no clicks
    for (int i = 0; i < 2; ++i) {
        Lst[i]->clear();
        for (const std::string& line : i == 0 ? lists.Blocks : lists.Threads) Lst[i]->addItem(ToQString(line));
    }
    App.SettingByCode = wasSetting;
    // fresh lists start from their first line, whatever was scrolled before
    for (QListWidget* list : Lst) list->scrollToTop();
    // Painted after the scrolling, since the swatches start from the row then on top. 3 asks for
    // both lists.
    DrawStatSwatches(3);
}

int PropDialog::TopIndex(int list) const { return Lst[list]->verticalScrollBar()->value(); }

// Bit 1 of flags repaints the strip of the block list, bit 2 that of the thread list, and 3 does
// both. Each starts at the row now on top of its list and notes it in LastTopIndex, by which
// Tim_Timer sees the next scroll.
void PropDialog::DrawStatSwatches(int flags) {
    if (flags & 1) {
        Surface& s = *imLst[0];
        s.Cls();
        LastTopIndex[0] = TopIndex(0);
        float y = -45;
        for (int r = LastTopIndex[0]; r < Lst[0]->count(); ++r) {
            // The last table row is the spare and has nothing to draw.
            if (r < 0 || static_cast<size_t>(r) + 1 >= Tables.StatRows.size()) break;
            const StatRow& row = Tables.StatRows[static_cast<size_t>(r)];
            float offset = 0;
            const QFont columnFont = s.Font;
            std::string file;
            if (row.AddedObjectNo != 0 && Engine.AddedObjects.InBounds(row.AddedObjectNo)) {
                // An added object's letter is shown in that object's own font, looked up by its
                // name without trailing nulls and blanks. When none is found, the family stays
                // that of the column.
                const int16_t f =
                    FindContentFont(TrimBlanks(TrimNulls(Engine.AddedObjects[row.AddedObjectNo].FontName, false)));
                QFont objectFont = columnFont;
                if (f > 0 && Engine.ContentFonts.InBounds(f)) {
                    file = Engine.ContentFonts[f].FontFile;
                    // Paired with the call with 2 below, which is made only when file was filled
                    // here.
                    PrivateFont(1, file);
                    objectFont.setFamily(ToQString(Engine.ContentFonts[f].Name));
                }
                objectFont.setBold(false);
                objectFont.setPointSize(10);
                s.Font = objectFont;
                offset = 60;
            }
            const uint32_t colour = static_cast<uint32_t>(ThreadRGB(row.Colour, true));
            if (row.ObjectIndex == -1) {
                // The border has no letter and gets a filled box instead. In the first row, with y
                // at -45, it reaches from 45 to 180 twips.
                s.Box(90, y + 90, 495, y + 225, colour);
            } else {
                const std::string ch(1, row.Char);
                s.ForeColor = colour;
                // Centres the letter in the 600 twips left of the list: a width of 200 starts at
                // 200.
                s.CurrentX = (600 - s.TextWidth(ch)) * 0.5f;
                s.CurrentY = y + offset;
                s.Print(ch);
            }
            y += RowTwips;
            if (row.AddedObjectNo != 0) {
                if (!file.empty()) PrivateFont(2, file);
                // The next row may be no added object and needs the column's own font again.
                s.Font = columnFont;
            }
        }
        s.Refresh();
    }
    if (flags & 2) {
        Surface& s = *imLst[1];
        s.Cls();
        LastTopIndex[1] = TopIndex(1);
        float y = 0;
        for (int r = LastTopIndex[1]; r < Lst[1]->count(); ++r) {
            const int entry = r + 1;
            SetGradientColors(0, 0, 0);
            SetGradientColors(1, static_cast<uint32_t>(ThreadRGB(entry, true)), 0);
            // Drawn along the middle of the 240-twip row, with 90 twips free at either end of the
            // strip.
            DrawShadedSegment(s, 90, y + 120, 510, y + 120, 1, 8, 3);
            y += RowTwips;
        }
        s.Refresh();
    }
}

// Notices scrolling by comparison, however it came about, and repaints only the strip whose top
// row has changed.
void PropDialog::Tim_Timer() {
    if (TopIndex(0) != LastTopIndex[0]) DrawStatSwatches(1);
    if (TopIndex(1) != LastTopIndex[1]) DrawStatSwatches(2);
}

void PropDialog::Lst_Click(int index) {
    if (App.SettingByCode) return;
    const int row = Lst[index]->currentRow();
    // No row is current, as after the list was cleared.
    if (row < 0) return;
    // A thread line has no frame to show. The early return also keeps the selection made at the
    // end of this method from sounding a second click.
    if (index == 1) {
        KeepListSelectionVisible(Lst[1], RowTwips);
        return;
    }
    PlaySoundNo(1, false);
    KeepListSelectionVisible(Lst[0], RowTwips);
    if (static_cast<size_t>(row) + 1 >= Tables.StatRows.size()) return;
    const StatRow& stat = Tables.StatRows[static_cast<size_t>(row)];
    if (mainPreview_) DrawObjectFrameFor(*mainPreview_, stat.ObjectIndex);
    // Selects the thread of the clicked block: colour entry 3 is list row 2. This calls Lst_Click
    // again with index 1, which scrolls the line into view.
    Lst[1]->setCurrentRow(stat.Colour - 1);
}

void PropDialog::Mth_Click() {
    if (App.SettingByCode) return;
    PlaySoundNo(1, false);
    // The index is -1 when no item is selected; that counts as order 0.
    Settings.PropSortOrder = static_cast<int16_t>(MaxOf(0, Mth->currentIndex()));
    // Stopped until the new tables are complete, so that no tick draws swatches from rows that are
    // being replaced.
    Tim->stop();
    // No statistics row carries index 0: glyphs count from 1 and the border is -1. The rebuilt
    // list starts without a clicked block.
    if (mainPreview_) DrawObjectFrameFor(*mainPreview_, 0);
    LastTopIndex[0] = LastTopIndex[1] = 0;
    Rebuild();
    Tim->start();
}

namespace {

// The characters of text that Windows-1252 can hold, and the caret moved back
// by those removed before it: typed or pasted, a character the design's
// texts cannot hold does not enter, as in the main text box.
QString FittingText(const QString& text, int& caret) {
    QString kept;
    const int oldCaret = caret;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested and kept or dropped as one character, so half of it cannot
        // remain.
        const QString one = text.mid(i, text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
        if (FitsCodePage(one)) kept += one;
        else if (i < oldCaret) caret -= static_cast<int>(one.size());
        i += static_cast<int>(one.size()) - 1;
    }
    // A caret at 1, inside a dropped pair at the start, would end up at -1.
    caret = std::max(caret, 0);
    return kept;
}

}  // namespace

void PropDialog::Txt_Change(int index) {
    if (App.SettingByCode) return;
    if (index < 2 && !FitsCodePage(TxtLine[index]->text())) {
        int caret = TxtLine[index]->cursorPosition();
        const QString kept = FittingText(TxtLine[index]->text(), caret);
        // setText fires textChanged again; the flag makes that inner call return at once. It was
        // false on entry, so a plain false restores it.
        App.SettingByCode = true;
        TxtLine[index]->setText(kept);
        TxtLine[index]->setCursorPosition(caret);
        App.SettingByCode = false;
    } else if (index == 2 && !FitsCodePage(TxtComments->toPlainText())) {
        int caret = TxtComments->textCursor().position();
        const QString kept = FittingText(TxtComments->toPlainText(), caret);
        App.SettingByCode = true;
        TxtComments->setPlainText(kept);
        QTextCursor c = TxtComments->textCursor();
        // setPlainText puts the caret at the start, so it is set again, no further than the end of
        // the shortened text.
        c.setPosition(std::min(caret, static_cast<int>(kept.size())));
        TxtComments->setTextCursor(c);
        App.SettingByCode = false;
    }
    if (index == 2 && TxtComments->toPlainText().size() > 1024) {
        // The box takes at most 1024 characters; the rest of a paste is cut off.
        App.SettingByCode = true;
        TxtComments->setPlainText(TxtComments->toPlainText().left(1024));
        TxtComments->moveCursor(QTextCursor::End);
        App.SettingByCode = false;
    }
    App.Modified = true;
    // The design gets the trimmed text while the box keeps what was typed; writing the trimmed
    // text back would swallow the blank between two words as it is entered.
    switch (index) {
        case 0: Engine.DesignAuthor = TrimBlanks(FromQString(TxtLine[0]->text())); break;
        case 1: Engine.DesignCopyright = TrimBlanks(FromQString(TxtLine[1]->text())); break;
        default:
            Engine.DesignComments =
                TrimBlanks(ReplaceAll("\n", "\r\n", FromQString(TxtComments->toPlainText())));
            break;
    }
}

void PropDialog::cBtn_Click(int index) {
    if (QuitDone()) return;
    // Stopped before the frame's own handling, so no tick repaints the strips while the dialog is
    // closing. The test above lets a second click pass without effect.
    Tim->stop();
    PropertyDialog::cBtn_Click(index);
}
