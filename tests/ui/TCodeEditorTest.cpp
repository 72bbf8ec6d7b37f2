/*
 * Drives TCodeEditor, a widget with a QsciScintilla inside, through keystrokes, input-method
 * commits and its own methods, and checks the results through its interface and by sending
 * messages to the Scintilla document beneath it. The fixture shows one editor per test and finds
 * its QsciScintilla child. Its helpers type characters, commit input-method text, send raw
 * Scintilla messages and read the lexer style at a word. The editor counts positions in code
 * points while Scintilla works in UTF-8 bytes, so several tests place multi-byte characters before
 * the positions they check.
 */
#include "ScreenshotSupport.h"
#include "UCodeEditor.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Sci = QsciScintillaBase;

// An editor in a shown window, with a look at the Scintilla document beneath it for what
// the editor's own interface does not tell.
class TCodeEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Editor.resize(480, 240);
        // As a form names it: the text inside, which takes the focus, is read by this name.
        Editor.setAccessibleName("SQL text");
        Editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Editor));
        // The first QsciScintilla descendant is the editor's document view. Every Send depends on
        // it, hence the ASSERT.
        Scintilla = Editor.findChild<QsciScintilla *>();
        ASSERT_NE(Scintilla, nullptr);
    }

    // Typing as a keyboard does: a key per character, its text carrying letters beyond ASCII.
    void Type(const QString &text)
    {
        // Characters below 0x80 go as plain key clicks. Others go as Key_unknown events that carry
        // the character as text, because keyClick takes a char. A character made of two UTF-16
        // units would arrive as two halves, which is why the emoji tests use Commit.
        for (const QChar character : text) {
            const ushort code = character.unicode();
            if (code < 0x80)
                QTest::keyClick(&Editor, static_cast<char>(code));
            else
                QTest::sendKeyEvent(QTest::Click, &Editor, Qt::Key_unknown, QString(character),
                                    Qt::NoModifier);
        }
    }

    // What an input method (an emoji picker, a CJK input) hands over.
    void Commit(const QString &text)
    {
        // A commit-only event with no preedit text, as an input method sends when it finishes.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&Editor, &event);
    }

    // Positions passed and returned here are Scintilla's UTF-8 byte offsets, not the editor's
    // character positions.
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return Scintilla->SendScintilla(message, wParam, lParam);
    }

    int StyleOf(const QString &word) const
    {
        // SCI_COLOURISE from 0 to -1 styles the whole document, so the style read is current. The
        // word is looked up in the UTF-8 bytes, because SCI_GETSTYLEAT takes a byte position; its
        // first occurrence is used.
        Send(Sci::SCI_COLOURISE, 0, -1);
        const QByteArray bytes = Editor.text().toUtf8();
        const qsizetype at = bytes.indexOf(word.toUtf8());
        EXPECT_GE(at, 0) << word.toStdString();
        return static_cast<int>(Send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    }

    QString CurrentCompletion() const
    {
        // The buffer is zero-filled so the copied completion text ends at a terminator.
        QByteArray buffer(256, '\0');
        Scintilla->SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL,
                                 static_cast<void *>(buffer.data()));
        return QString::fromUtf8(buffer.constData());
    }

    bool CompletionShown() const { return Send(Sci::SCI_AUTOCACTIVE) != 0; }

    // Finds a menu action by objectName; answers null when the menu has none.
    static QAction *Action(const QMenu &menu, const char *name)
    {
        for (QAction *action : menu.actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }

    TCodeEditor Editor;
    QsciScintilla *Scintilla = nullptr;
};

// The character position of a text's part, counting code points as the editor does.
int CharacterIndex(const QString &text, const QString &part)
{
    // left() cuts in UTF-16 units, and toUcs4 counts each surrogate pair once. In the error-range
    // script, for example, this gives 40 for the two-byte letter before "d", while its byte offset
    // is 44.
    return static_cast<int>(text.left(text.indexOf(part)).toUcs4().size());
}

} // namespace

TEST_F(TCodeEditorTest, TypedTextKeepsItsCharactersAndPositionsCountThem)
{
    // "select '" is 8 characters. The accented letter, the emoji and the CJK letter are one
    // character each, making 11, and "' x" brings the count to 14, though the UTF-8 text is
    // longer.
    Type(QString::fromUtf8("select '\xC3\xA9"));
    Commit(QString::fromUtf8("\xF0\x9F\x98\x80\xE4\xB8\xAD"));
    Type("' x");
    const QString expected = QString::fromUtf8("select '\xC3\xA9\xF0\x9F\x98\x80\xE4\xB8\xAD' x");
    EXPECT_EQ(Editor.text(), expected);
    EXPECT_EQ(Editor.characterCount(), 14);
    EXPECT_EQ(Editor.cursorPosition(), 14);

    // Back over "' x" and the CJK letter; Shift+Left then takes the whole emoji.
    for (int step = 0; step < 4; ++step)
        QTest::keyClick(&Editor, Qt::Key_Left);
    // Four Left presses from 14 leave the cursor at 10, just after the emoji. One more Left
    // selects the emoji whole, as the range 9 to 10.
    EXPECT_EQ(Editor.cursorPosition(), 10);
    QTest::keyClick(&Editor, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Editor.selectedText(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(Editor.selectionRange(), (TTextRange{9, 10}));

    // Character range 8 to 11 covers the three non-ASCII characters.
    Editor.setSelectionRange(8, 11);
    EXPECT_EQ(Editor.selectedText(), QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80\xE4\xB8\xAD"));
    // A position past the end is clamped to 14, and setting the cursor drops the selection.
    Editor.setCursorPosition(100);
    EXPECT_EQ(Editor.cursorPosition(), 14);
    EXPECT_FALSE(Editor.hasSelectedText());
}

TEST_F(TCodeEditorTest, RunTakesTheSelectionOrElseTheWholeText)
{
    const QString script = QString::fromUtf8("select '\xF0\x9F\x98\x80';\nselect 2;");
    Editor.setText(script);
    EXPECT_EQ(Editor.textToRun(), script);
    EXPECT_EQ(Editor.positionFromLine(1), 12);
    EXPECT_EQ(Editor.lineFromPosition(12), 1);

    // The second statement, selected with the keyboard from the start of its line.
    Editor.setCursorPosition(Editor.positionFromLine(1));
    QTest::keyClick(&Editor, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Editor.textToRun(), "select 2;");
    // The second line's 9 characters run from 12 to 21.
    EXPECT_EQ(Editor.selectionRange(), (TTextRange{12, 21}));

    // A cursor with nothing selected sends the whole script again.
    Editor.setCursorPosition(3);
    EXPECT_EQ(Editor.textToRun(), script);
}

TEST_F(TCodeEditorTest, ErrorRangeCoversExactlyItsCharactersOnAMultiByteLine)
{
    const QString script =
        QString::fromUtf8("select 1;\nupdate t set n\xC3\xA4me = '\xF0\x9F\x98\x80' where "
                          "\xC3\xAF"
                          "d = x;");
    Editor.setText(script);
    const int start = CharacterIndex(script, QString::fromUtf8("\xC3\xAF"
                                                               "d"));
    // A two-character range that covers three bytes in the document.
    Editor.setErrorRange(start, start + 2);
    EXPECT_EQ(Editor.errorRange(), (TTextRange{start, start + 2}));

    // In the document the squiggle lies on the three bytes of "ïd" and nowhere else.
    const QByteArray bytes = script.toUtf8();
    const long byteStart = bytes.indexOf("\xC3\xAF"
                                         "d");
    // Every byte of the document is checked, so an indicator spilling one byte over either edge
    // would fail.
    for (long position = 0; position < bytes.size(); ++position) {
        const bool marked =
            Send(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(position)) != 0;
        EXPECT_EQ(marked, position >= byteStart && position < byteStart + 3) << position;
    }

    Editor.setLanguage(TCodeLanguage::Sql);
    SaveScreenshot(&Editor, "CodeEditor");
    Editor.setErrorRange(0, 6);
    EXPECT_EQ(Editor.errorRange(), (TTextRange{0, 6}));
    Editor.clearErrorRange();
    EXPECT_FALSE(Editor.errorRange().has_value());
}

TEST_F(TCodeEditorTest, WordWrapBreaksALongLineIntoScreenLines)
{
    QString line;
    // About 880 characters on one line, far wider than the 480-pixel editor.
    for (int word = 0; word < 80; ++word)
        line += QStringLiteral("column_%1, ").arg(word);
    Editor.setText(line);
    EXPECT_FALSE(Editor.wordWrap());
    EXPECT_EQ(Send(Sci::SCI_WRAPCOUNT, 0), 1);
    Editor.setWordWrap(true);
    EXPECT_TRUE(Editor.wordWrap());
    // QTRY_VERIFY and QTRY_COMPARE poll until the condition holds or they time out, so a wrap
    // count that updates later still passes.
    QTRY_VERIFY(Send(Sci::SCI_WRAPCOUNT, 0) > 5);
    Editor.setWordWrap(false);
    QTRY_COMPARE(Send(Sci::SCI_WRAPCOUNT, 0), 1L);
}

TEST_F(TCodeEditorTest, LanguageDecidesWhatIsAKeywordAndKeepsTheFont)
{
    EXPECT_EQ(Scintilla->lexer(), nullptr);

    Editor.setLanguage(TCodeLanguage::Sql);
    // Under the SQL lexer, backquoted names are quoted identifiers and "#" starts a line comment.
    Editor.setText("select id from t where `auto_increment` = 1 # note");
    // The lexer's numeric style is compared with the QScintilla enum for each construct.
    EXPECT_EQ(StyleOf("select"), QsciLexerSQL::Keyword);
    EXPECT_EQ(StyleOf("`auto_increment`"), QsciLexerSQL::QuotedIdentifier);
    EXPECT_EQ(StyleOf("# note"), QsciLexerSQL::CommentLineHash);
    Editor.setText("create table t (id int unsigned auto_increment) engine=InnoDB");
    EXPECT_EQ(StyleOf("unsigned"), QsciLexerSQL::Keyword);
    EXPECT_EQ(StyleOf("auto_increment"), QsciLexerSQL::Keyword);
    ASSERT_NE(Scintilla->lexer(), nullptr);
    // Each language keeps the editor's monospaced font rather than the lexer's own.
    EXPECT_EQ(Scintilla->lexer()->font(QsciLexerSQL::Keyword).family(), "DejaVu Sans Mono");

    Editor.setLanguage(TCodeLanguage::JavaScript);
    Editor.setText("var cursor = db.users.find({ name: 'select' })");
    EXPECT_EQ(StyleOf("var"), QsciLexerJavaScript::Keyword);
    // The same word that is a keyword in SQL is only a string here.
    EXPECT_EQ(StyleOf("'select'"), QsciLexerJavaScript::SingleQuotedString);
    EXPECT_EQ(StyleOf("users"), QsciLexerJavaScript::Identifier);
    EXPECT_EQ(Scintilla->lexer()->font(QsciLexerJavaScript::Keyword).family(), "DejaVu Sans Mono");

    Editor.setLanguage(TCodeLanguage::Json);
    Editor.setText("{\"active\": true, \"n\": 1}");
    EXPECT_EQ(StyleOf("\"active\""), QsciLexerJSON::Property);
    EXPECT_EQ(StyleOf("true"), QsciLexerJSON::Keyword);

    Editor.setLanguage(TCodeLanguage::PlainText);
    // PlainText removes the lexer again.
    EXPECT_EQ(Scintilla->lexer(), nullptr);
    EXPECT_EQ(Editor.language(), TCodeLanguage::PlainText);
}

TEST_F(TCodeEditorTest, CompletionsAreOfferedOnceTheThresholdIsTyped)
{
    Editor.setCompletionWords({"customers", "orders",
                               QString::fromUtf8("b\xC3\xBC"
                                                 "cher")});
    // The default threshold is 3 characters. "cu" stays below it, and "cuS" reaches it and offers
    // "customers" despite the case.
    EXPECT_EQ(Editor.completionThreshold(), 3);
    Type("select cu");
    EXPECT_FALSE(CompletionShown());
    Type("S");
    ASSERT_TRUE(CompletionShown());
    EXPECT_EQ(CurrentCompletion(), "customers");
    // Return accepts the completion, and the typed "cuS" is replaced by the whole word.
    QTest::keyClick(&Editor, Qt::Key_Return);
    EXPECT_EQ(Editor.text(), "select customers");

    // What was typed is replaced by its bytes, so a word with a two-byte letter comes whole.
    Type(QString::fromUtf8(" from b\xC3\xBC"));
    // The typed word is 2 characters, though 3 bytes in UTF-8, and the list stays closed, so the
    // threshold counts characters.
    EXPECT_FALSE(CompletionShown());
    Type("c");
    ASSERT_TRUE(CompletionShown());
    // Tab also accepts a completion, leaving the cursor at the end of the inserted word.
    QTest::keyClick(&Editor, Qt::Key_Tab);
    EXPECT_EQ(Editor.text(), QString::fromUtf8("select customers from b\xC3\xBC"
                                               "cher"));
    EXPECT_EQ(Editor.cursorPosition(), Editor.characterCount());

    Editor.setCompletionThreshold(1);
    Type(" o");
    ASSERT_TRUE(CompletionShown());
    EXPECT_EQ(CurrentCompletion(), "orders");
    QTest::keyClick(&Editor, Qt::Key_Escape);
    EXPECT_FALSE(CompletionShown());
    // After Escape, "ox" matches no word, so the list does not open again.
    Type("x");
    EXPECT_FALSE(CompletionShown());
}

TEST_F(TCodeEditorTest, EditPopUpFollowsTheEditorsState)
{
    Type("abc");
    // The caller owns the menu returned by createEditMenu.
    std::unique_ptr<QMenu> menu(Editor.createEditMenu());
    EXPECT_EQ(menu->objectName(), "pmEdit");
    EXPECT_EQ(menu->actions().size(), 9); // seven actions and two separators
    // After typing, Undo is enabled. Nothing is selected, so Cut and Delete are disabled.
    EXPECT_TRUE(Action(*menu, "actUndo")->isEnabled());
    EXPECT_FALSE(Action(*menu, "actRedo")->isEnabled());
    EXPECT_FALSE(Action(*menu, "actCut")->isEnabled());
    EXPECT_FALSE(Action(*menu, "actDelete")->isEnabled());

    // The same menu's actions follow later changes to the editor without being rebuilt.
    Action(*menu, "actSelectAll")->trigger();
    EXPECT_TRUE(Action(*menu, "actDelete")->isEnabled());
    Action(*menu, "actDelete")->trigger();
    EXPECT_TRUE(Editor.isEmpty());
    // An empty editor has nothing to select, so Select All is disabled.
    EXPECT_FALSE(Action(*menu, "actSelectAll")->isEnabled());
    Action(*menu, "actUndo")->trigger();
    EXPECT_EQ(Editor.text(), "abc");
    EXPECT_TRUE(Action(*menu, "actRedo")->isEnabled());

    Editor.setReadOnly(true);
    Editor.selectAll();
    menu.reset(Editor.createEditMenu());
    // In a read-only editor Copy still works on the selection, while every action that changes the
    // text is disabled.
    EXPECT_TRUE(Action(*menu, "actCopy")->isEnabled());
    for (const char *name : {"actUndo", "actRedo", "actCut", "actPaste", "actDelete"})
        EXPECT_FALSE(Action(*menu, name)->isEnabled()) << name;
    // A read-only editor (a result memo) still takes the text its window gives it.
    Editor.appendText("\ndef");
    EXPECT_EQ(Editor.text(), "abc\ndef");
    Type("x");
    EXPECT_EQ(Editor.text(), "abc\ndef");
}

TEST_F(TCodeEditorTest, LineNumberMarginGrowsWithTheDigits)
{
    Editor.setText("1\n2\n3");
    // Margin 0 holds the line numbers, and three lines give its narrowest width.
    const int narrow = Scintilla->marginWidth(0);
    EXPECT_GT(narrow, 0);
    QString lines;
    // 12,000 newlines make 12,001 lines, five digits, so the margin must widen.
    for (int line = 0; line < 12000; ++line)
        lines += "x\n";
    Editor.setText(lines);
    EXPECT_GT(Scintilla->marginWidth(0), narrow);
    Editor.setText("1");
    // A document with a single line shrinks the margin back to the width it had for three lines.
    EXPECT_EQ(Scintilla->marginWidth(0), narrow);
}

TEST(TCodeEditor, TwoEditorsInOneWindowEachTakeTheirOwnKeys)
{
    QWidget window;
    // The layout and both editors are parented to the window, which deletes them when it goes out
    // of scope.
    auto *layout = new QHBoxLayout(&window);
    auto *first = new TCodeEditor(&window);
    auto *second = new TCodeEditor(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    for (TCodeEditor *editor : {first, second}) {
        editor->setText("read only");
        // Read-only editors leave Ctrl+A to their pop-up actions.
        editor->setReadOnly(true);
    }
    window.show();
    window.activateWindow();
    // The window must be active and the second editor's text area must hold the focus before the
    // key goes out; otherwise the keystroke could reach neither editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    QTRY_VERIFY(second->textArea()->hasFocus());

    // Ctrl+A is sent to the second editor's text area. Only that editor may select its text.
    QTest::keyClick(second->textArea(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(second->hasSelectedText());
    EXPECT_FALSE(first->hasSelectedText());
}
