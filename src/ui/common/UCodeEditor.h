#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QsciLexer;
class QsciScintilla;

enum class TCodeLanguage
{
    PlainText,
    // SQL with MySQL's keywords, "#" comments, backslash escapes and backtick names.
    Sql,
    // MongoDB shell texts: db.orders.find({...}).
    JavaScript,
    Json,
};

// A stretch of text in characters from the start of the text; End is one past its last
// character.
struct TTextRange
{
    int Start = 0;
    int End = 0;
    bool operator==(const TTextRange &) const = default;
};

// The program's one code editor, for SQL texts, MongoDB shell texts and JSON results.
//
// Every position this class takes or gives counts Unicode characters (code points) from the
// start of the text, as the core counts them in its UTF-8 texts: an emoji is one character,
// though it takes four bytes in the editor's document and two UTF-16 units in a QString.
//
// The editor owns its keys while it has the focus: the usual editing keys, and Scintilla's own
// (Ctrl+D duplicates the selection, Ctrl+L cuts the line, Ctrl+T swaps two lines, Ctrl+U and
// Ctrl+Shift+U change the letter case); F5 and F8 stay free for the window's Run. Its pop-up
// actions are bound to the editor only, so several editors live side by side in one window.
class TCodeEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TCodeEditor(QWidget *parent = nullptr);
    ~TCodeEditor() override;

    QString text() const;
    void setText(const QString &text);
    // Adds the text at the end, without moving the cursor.
    void appendText(const QString &text);
    void clear();
    bool isEmpty() const;
    int characterCount() const;
    int lineCount() const;

    bool hasSelectedText() const;
    QString selectedText() const;
    // What Run executes: the selected text, or the whole text when nothing is selected.
    QString textToRun() const;
    // The selection; Start and End are the cursor position when nothing is selected.
    TTextRange selectionRange() const;
    // Selects from start to end; the cursor goes to end.
    void setSelectionRange(int start, int end);
    int cursorPosition() const;
    void setCursorPosition(int position);
    // The position of the first character of a line (lines count from 0).
    int positionFromLine(int line) const;
    int lineFromPosition(int position) const;

    // Underlines the range with a red squiggle (a failing statement); one range at a time.
    void setErrorRange(int start, int end);
    void clearErrorRange();
    std::optional<TTextRange> errorRange() const;

    void setWordWrap(bool wrap);
    bool wordWrap() const;
    void setLanguage(TCodeLanguage language);
    TCodeLanguage language() const;
    // Words offered while typing (table and column names, ...), once the word being typed
    // has the threshold's number of characters; its case is ignored when matching.
    void setCompletionWords(const QStringList &words);
    QStringList completionWords() const;
    void setCompletionThreshold(int characters);
    int completionThreshold() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    bool isModified() const;
    void setModified(bool modified);
    // DejaVu Sans Mono 10 pt unless set.
    void setEditorFont(const QFont &font);
    QFont editorFont() const;

    // The pop-up's actions, bound to the editor's keys: objectNames "actUndo", "actRedo",
    // "actCut", "actCopy", "actPaste", "actDelete" and "actSelectAll".
    QList<QAction *> editActions() const;
    // The edit pop-up ("pmEdit") with the actions enabled for the editor's state; the caller
    // owns it.
    QMenu *createEditMenu(QWidget *parent = nullptr);

    // The widget that takes the keys; it is the editor's focus proxy.
    QWidget *textArea() const;
    // The text area takes the editor's name (its own or its buddy label's), where it has none:
    // when the editor shows, or when its form names its composites (NameComposites).
    void NameParts();

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();

signals:
    void textChanged();
    void selectionChanged();
    void cursorPositionChanged(int position);

protected:
    // The editor inside is what takes the focus: it gets this editor's name.
    void showEvent(QShowEvent *event) override;
    // Keys sent to the editor itself (as tests do) reach the text area.
    bool event(QEvent *event) override;

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    long bytePosition(int position) const;
    int characterPosition(long bytePosition) const;
    QByteArray bytesBetween(long start, long end) const;
    void createActions();
    void updateActions();
    void applyAppearance();
    void sizeLineNumberMargin();
    void offerCompletions();
    std::unique_ptr<QsciLexer> createLexer(TCodeLanguage language);

    QsciScintilla *m_text = nullptr;
    std::unique_ptr<QsciLexer> m_lexer;
    TCodeLanguage m_language = TCodeLanguage::PlainText;
    QFont m_font;
    QStringList m_completionWords;
    int m_completionThreshold = 3;
    int m_errorIndicator = -1;
    int m_marginDigits = 0;
    bool m_forwardingKey = false;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_selectAllAction = nullptr;
};
