#pragma once
// The text box of the design text: the engine's text holds CR LF line breaks
// (Windows-1252), the widget shows LF. Its change signal comes only when the
// text really changed, and selection positions count CR LF as two characters.
// A character Windows-1252 cannot hold is refused: it never appears in the box.
// Typing stops at what the generator stitches (85 characters, a line break
// counting two), and a key held with Ctrl or Alt types nothing.
// Tab moves the focus, as in a dialog. Its frame is drawn whole inside the
// rounded corners the window gives it, in the text colour.
#include <QColor>
#include <QImage>
#include <QTextEdit>
#include <string>

class TextBox : public QTextEdit {
    Q_OBJECT
public:
    // alignment 0 left, 1 centred, 2 right
    TextBox(int alignment, QWidget* parent);

    std::string Text() const;        // CR LF line breaks
    void SetText(const std::string& text);
    // The same for a copy of another box's text: only the part that differs
    // is replaced (a keystroke's worth, not the whole text laid out again),
    // and, as with SetText, the box keeps no undo history of it. A hidden box
    // takes the text (Text, SelStart and the change signal have it at once)
    // but lays it out only when it is shown: every keystroke copies the text
    // into the two boxes nobody sees.
    void CopyText(const std::string& text);
    int SelStart() const;            // CR LF counts as two
    // The last change signal came without a new step in the box's undo
    // history: it was an undo or a redo, or typing that joined the step
    // before it. A change by SetText or CopyText never counts.
    bool AddedNoUndoStep() const { return addedNoUndoStep_; }
    void SetSelStart(int position);
    void setVisible(bool visible) override;

signals:
    void Change();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnTextChanged();
    void ReplaceDiffering(const QString& text);  // the document takes text, only where it differs
    void PlaceCaret(int position);               // CR LF position
    void ShowCopiedText();                       // the document takes a copy held back while hidden
    int Room() const;                // characters that may still be typed over the selection
    QString shown_;                  // the text at the last change signal
    bool byCode_ = false;            // SetText or CopyText is changing the text
    bool undoStepAdded_ = false;     // the document added an undo step since the last change
    bool addedNoUndoStep_ = false;
    bool copyHeld_ = false;          // hidden: shown_ is a copy the document does not show yet
    QString heldOver_;               // the document's text the held copy is to replace
    int heldAnchor_ = 0;             // the cursor after it, in the held text
    int heldPosition_ = 0;
    bool showingCopy_ = false;       // ShowCopiedText is changing the document
    QImage frame_;                   // the frame, drawn once for the box's size and colour
    QColor frameColour_;
};

// Length of a shown text as the engine counts it: a line break is CR LF, two.
int CrLfLength(const QString& text);
// The longest start of text whose CrLfLength is at most room.
QString FittingPart(const QString& text, int room);

// Position conversions between the engine's CR LF text and the widget's LF text.
int LfPositionToCrLf(const QString& shown, int position);
int CrLfPositionToLf(const QString& shown, int position);
