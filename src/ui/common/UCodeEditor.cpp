/*
 * Wraps a QsciScintilla so that callers deal in character positions while Scintilla counts UTF-8
 * bytes. Every public position passes through bytePosition or characterPosition. The constructor
 * configures the text area, completion separators, the error indicator, the font and the edit
 * actions. It then wires Scintilla's signals to updateActions, the margin sizing and
 * offerCompletions. applyAppearance runs again after every font or lexer change, because a lexer
 * carries its own fonts.
 */
#include "UCodeEditor.h"

#include "UAccessibleNames.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// MySQL's keywords and type names, lower case as the lexer wants them.
const char *const MysqlKeywords =
    "accessible action add after against aggregate algorithm all alter analyze and any as asc "
    "ascii asensitive auto_increment avg_row_length before begin between bigint binary binlog "
    "bit blob bool boolean both btree by call cascade cascaded case change char character "
    "charset check checksum collate collation column columns comment commit committed "
    "compressed concurrent condition constraint contains continue convert create cross cube "
    "current current_date current_time current_timestamp current_user cursor data database "
    "databases date datetime day day_hour day_microsecond day_minute day_second deallocate dec "
    "decimal declare default definer delayed delay_key_write delete delimiter desc describe "
    "deterministic distinct distinctrow div do double drop dual duplicate dynamic each else "
    "elseif enable enclosed end engine engines enum errors escape escaped event events every "
    "except exists exit explain extended false fetch fields first fixed float float4 float8 "
    "flush following for force foreign format found from full fulltext function generated "
    "geometry global grant grants group handler hash having high_priority hour hour_microsecond "
    "hour_minute hour_second identified if ignore in index indexes infile inner inout "
    "insensitive insert insert_method int int1 int2 int3 int4 int8 integer intersect interval "
    "into invoker is isolation iterate join json key keys kill language last leading leave left "
    "level like limit linear lines load local localtime localtimestamp lock logs long longblob "
    "longtext loop low_priority master match maxvalue max_rows mediumblob mediumint mediumtext "
    "merge middleint min_rows minute minute_microsecond minute_second mod mode modifies modify "
    "month names national natural nchar no no_write_to_binlog not null numeric offset on "
    "optimize option optionally or order out outer outfile over partition partitions password "
    "precision prepare primary privileges procedure process processlist purge quick range read "
    "reads read_write real recursive references regexp release rename repair repeat repeatable "
    "replace require resignal restrict return returns revoke right rlike rollback rollup routine "
    "row row_format rows savepoint schema schemas second second_microsecond security select "
    "sensitive separator serial serializable session set share show signal signed smallint "
    "spatial specific sql sql_big_result sql_calc_found_rows sql_no_cache sql_small_result "
    "sqlexception sqlstate sqlwarning ssl start starting status stored straight_join table "
    "tables temporary temptable terminated text then time timestamp tinyblob tinyint tinytext "
    "to trailing transaction trigger triggers true truncate type uncommitted undefined undo "
    "union unique unlock unsigned until update usage use user using utc_date utc_time "
    "utc_timestamp value values varbinary varchar varcharacter variables varying view virtual "
    "warnings week when where while window with work write xor year year_month zerofill";

// MySQL's common functions, shown in their own colour.
const char *const MysqlFunctions =
    "abs adddate addtime avg bin bit_and bit_count bit_length bit_or bit_xor cast ceil ceiling "
    "char_length character_length coalesce concat concat_ws count curdate curtime date_add "
    "date_format date_sub datediff dayname dayofmonth dayofweek dayofyear elt exp extract field "
    "find_in_set floor found_rows from_days from_unixtime greatest group_concat hex ifnull "
    "inet_aton inet_ntoa insert instr isnull json_arrayagg json_extract json_object "
    "json_objectagg last_day last_insert_id lcase least length ln locate log log10 log2 lower "
    "lpad ltrim makedate max md5 microsecond mid min now nullif oct ord pi position pow power "
    "quarter quote rand repeat reverse round row_count rpad rtrim sec_to_time sha1 sha2 sign sin "
    "sleep space sqrt std stddev str_to_date strcmp subdate substr substring substring_index "
    "sum sysdate time_format time_to_sec timediff timestampadd timestampdiff to_days trim "
    "truncate ucase unhex unix_timestamp upper uuid variance version weekday weekofyear "
    "yearweek";

// An SQL lexer with backslash escapes, "#" comments and quoted identifiers. Keyword sets 1 and 5
// come from the lists above, and every other set from the base lexer.
class TMysqlLexer : public QsciLexerSQL
{
public:
    TMysqlLexer()
    {
        setBackslashEscapes(true);
        setHashComments(true);
        setQuotedIdentifiers(true);
    }

    const char *keywords(int set) const override
    {
        if (set == 1)
            return MysqlKeywords;
        if (set == 5)
            return MysqlFunctions;
        return QsciLexerSQL::keywords(set);
    }
};

// The first character of Scintilla's container indicators; the squiggle takes one of them.
constexpr int FirstContainerIndicator = 8;

QAction *createAction(QWidget *owner, const char *objectName, const QString &caption,
                      QKeySequence::StandardKey key)
{
    // The action is a child of owner and sits in its action list, so its shortcut only fires
    // through that widget.
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(key);
    // Bound to this editor only: two editors in one window would make a window-wide key
    // ambiguous, and then neither would take it.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

} // namespace

TCodeEditor::TCodeEditor(QWidget *parent) : QWidget(parent), m_text(new QsciScintilla(this))
{
    m_text->setObjectName(QStringLiteral("codeEditorText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // Focus given to the wrapper passes to the text area, which is also the part NameParts names.
    setFocusProxy(m_text);

    m_text->setUtf8(true);
    m_text->setAutoIndent(true);
    m_text->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    m_text->setCaretLineVisible(true);
    m_text->setMarginType(0, QsciScintilla::NumberMargin);
    m_text->setMarginLineNumbers(0, true);
    // Margin 1 gets no width, so only margin 0, the line numbers, shows.
    m_text->setMarginWidth(1, 0);
    // A horizontal scroll bar only when a line is wider than the window.
    send(Sci::SCI_SETSCROLLWIDTH, 1);
    send(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    // QScintilla's own completion is off; offerCompletions builds each list itself after a typed
    // character.
    m_text->setAutoCompletionSource(QsciScintilla::AcsNone);
    // Completion lists of our own: words may hold blanks and "?", the list is sorted by
    // Scintilla and matched without letter case.
    send(Sci::SCI_AUTOCSETSEPARATOR, '\n');
    // Scintilla's default type separator is '?', so it moves to a control character and a "?"
    // inside a word stays part of the word.
    send(Sci::SCI_AUTOCSETTYPESEPARATOR, '\x1e');
    send(Sci::SCI_AUTOCSETIGNORECASE, 1);
    send(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_PERFORMSORT);
    // A negative answer means no indicator could be defined, and the first container indicator is
    // used instead.
    m_errorIndicator = m_text->indicatorDefine(QsciScintilla::SquiggleIndicator);
    if (m_errorIndicator < 0)
        m_errorIndicator = FirstContainerIndicator;
    m_text->setIndicatorForegroundColor(QColor(Qt::red), m_errorIndicator);

    m_font = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    m_font.setStyleHint(QFont::Monospace);
    m_font.setFixedPitch(true);

    createActions();
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        // The unique_ptr deletes the menu once exec returns, since createEditMenu hands ownership
        // to the caller.
        std::unique_ptr<QMenu> menu(createEditMenu(this));
        menu->exec(m_text->mapToGlobal(point));
    });
    // Actions are re-enabled for the new state before the wrapper re-emits the signal.
    connect(m_text, &QsciScintilla::textChanged, this, [this] {
        updateActions();
        emit textChanged();
    });
    connect(m_text, &QsciScintilla::selectionChanged, this, [this] {
        updateActions();
        emit selectionChanged();
    });
    connect(m_text, &QsciScintilla::cursorPositionChanged, this,
            [this] { emit cursorPositionChanged(cursorPosition()); });
    connect(m_text, &QsciScintilla::linesChanged, this, &TCodeEditor::sizeLineNumberMargin);
    // Each typed character may open, narrow or close the completion list.
    connect(m_text, &QsciScintillaBase::SCN_CHARADDED, this, &TCodeEditor::offerCompletions);

    applyAppearance();
    updateActions();
}

TCodeEditor::~TCodeEditor()
{
    // m_lexer is freed before the QWidget base deletes the child text area, so the area must stop
    // pointing at it first.
    m_text->setLexer(nullptr);
}

long TCodeEditor::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_text->SendScintilla(message, wParam, lParam);
}

long TCodeEditor::bytePosition(int position) const
{
    // Walks position characters forward from byte 0. For example, in "é1" character 1 is byte 2,
    // because é takes two bytes. Zero or negative positions give byte 0.
    if (position <= 0)
        return 0;
    const long found = send(Sci::SCI_POSITIONRELATIVE, 0, static_cast<long>(position));
    // Scintilla answers 0 for a position past the end.
    return found == 0 ? send(Sci::SCI_GETLENGTH) : found;
}

int TCodeEditor::characterPosition(long bytePosition) const
{
    // Counts the characters in bytes 0 up to bytePosition, reversing bytePosition for positions
    // inside the text.
    return static_cast<int>(send(Sci::SCI_COUNTCHARACTERS, 0, bytePosition));
}

QByteArray TCodeEditor::bytesBetween(long start, long end) const
{
    // An empty or reversed range gives no bytes.
    if (end <= start)
        return QByteArray();
    // SCI_GETTEXTRANGE writes a terminating zero, so the buffer is one byte longer and the chop
    // drops that byte.
    QByteArray bytes(static_cast<qsizetype>(end - start + 1), '\0');
    m_text->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    return bytes;
}

QString TCodeEditor::text() const
{
    return m_text->text();
}

void TCodeEditor::setText(const QString &text)
{
    m_text->setText(text);
}

void TCodeEditor::appendText(const QString &text)
{
    m_text->append(text);
}

void TCodeEditor::clear()
{
    m_text->clear();
}

bool TCodeEditor::isEmpty() const
{
    return send(Sci::SCI_GETLENGTH) == 0;
}

int TCodeEditor::characterCount() const
{
    // The document length is in bytes; for "aé" it is 3, while this returns 2.
    return characterPosition(send(Sci::SCI_GETLENGTH));
}

int TCodeEditor::lineCount() const
{
    return m_text->lines();
}

bool TCodeEditor::hasSelectedText() const
{
    return m_text->hasSelectedText();
}

QString TCodeEditor::selectedText() const
{
    return m_text->selectedText();
}

QString TCodeEditor::textToRun() const
{
    return hasSelectedText() ? selectedText() : text();
}

TTextRange TCodeEditor::selectionRange() const
{
    return {characterPosition(send(Sci::SCI_GETSELECTIONSTART)),
            characterPosition(send(Sci::SCI_GETSELECTIONEND))};
}

void TCodeEditor::setSelectionRange(int start, int end)
{
    // SCI_SETSEL takes the anchor first and the caret second, so start > end gives a backward
    // selection with the cursor at end.
    send(Sci::SCI_SETSEL, static_cast<unsigned long>(bytePosition(start)), bytePosition(end));
}

int TCodeEditor::cursorPosition() const
{
    return characterPosition(send(Sci::SCI_GETCURRENTPOS));
}

void TCodeEditor::setCursorPosition(int position)
{
    send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(bytePosition(position)));
}

int TCodeEditor::positionFromLine(int line) const
{
    const long found = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Scintilla answers -1 for a line past the last, which maps to the end of the text.
    return found < 0 ? characterCount() : characterPosition(found);
}

int TCodeEditor::lineFromPosition(int position) const
{
    return static_cast<int>(
        send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytePosition(position))));
}

void TCodeEditor::setErrorRange(int start, int end)
{
    // Clearing first keeps at most one marked range. An empty or reversed range leaves nothing
    // marked.
    clearErrorRange();
    const long from = bytePosition(start);
    const long to = bytePosition(end);
    if (to <= from)
        return;
    // Filling and clearing act on Scintilla's current indicator, so it is selected before each.
    send(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(m_errorIndicator));
    send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), to - from);
}

void TCodeEditor::clearErrorRange()
{
    send(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(m_errorIndicator));
    send(Sci::SCI_INDICATORCLEARRANGE, 0, send(Sci::SCI_GETLENGTH));
}

std::optional<TTextRange> TCodeEditor::errorRange() const
{
    const unsigned long indicator = static_cast<unsigned long>(m_errorIndicator);
    const long length = send(Sci::SCI_GETLENGTH);
    long start = 0;
    // If byte 0 is unmarked, INDICATOREND gives the end of that unmarked run, which is where the
    // first mark begins. For example, with bytes 4 to 8 marked in a 12-byte ASCII text, start
    // becomes 4, end becomes 9, and the result is {4, 9}.
    if (send(Sci::SCI_INDICATORVALUEAT, indicator, 0) == 0)
        start = send(Sci::SCI_INDICATOREND, indicator, 0);
    // No mark at all leaves start at the length or on an unmarked byte, giving nullopt.
    if (start >= length || send(Sci::SCI_INDICATORVALUEAT, indicator, start) == 0)
        return std::nullopt;
    const long end = send(Sci::SCI_INDICATOREND, indicator, start);
    return TTextRange{characterPosition(start), characterPosition(end)};
}

void TCodeEditor::setWordWrap(bool wrap)
{
    m_text->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

bool TCodeEditor::wordWrap() const
{
    return m_text->wrapMode() != QsciScintilla::WrapNone;
}

std::unique_ptr<QsciLexer> TCodeEditor::createLexer(TCodeLanguage language)
{
    switch (language) {
    case TCodeLanguage::Sql:
        return std::make_unique<TMysqlLexer>();
    case TCodeLanguage::JavaScript:
        return std::make_unique<QsciLexerJavaScript>();
    case TCodeLanguage::Json:
        return std::make_unique<QsciLexerJSON>();
    // PlainText gives no lexer, so the text is shown unstyled.
    case TCodeLanguage::PlainText:
        break;
    }
    return nullptr;
}

void TCodeEditor::setLanguage(TCodeLanguage language)
{
    // Choosing the same language again keeps the current lexer and its styling.
    if (language == m_language)
        return;
    std::unique_ptr<QsciLexer> lexer = createLexer(language);
    // The text area takes the new lexer before m_lexer frees the old one, so it never holds a
    // freed lexer.
    m_text->setLexer(lexer.get());
    m_lexer = std::move(lexer);
    m_language = language;
    // A new lexer brings its own fonts and colours.
    applyAppearance();
}

TCodeLanguage TCodeEditor::language() const
{
    return m_language;
}

void TCodeEditor::setCompletionWords(const QStringList &words)
{
    m_completionWords = words;
    // Empty and duplicate words are dropped; the order does not matter, because Scintilla sorts
    // the shown list.
    m_completionWords.removeAll(QString());
    m_completionWords.removeDuplicates();
}

QStringList TCodeEditor::completionWords() const
{
    return m_completionWords;
}

void TCodeEditor::setCompletionThreshold(int characters)
{
    // Values below 1 become 1, so at least one typed character is needed.
    m_completionThreshold = std::max(characters, 1);
}

int TCodeEditor::completionThreshold() const
{
    return m_completionThreshold;
}

void TCodeEditor::offerCompletions()
{
    // Without words, or in a read-only text, nothing is offered and an open list stays as it is.
    if (m_completionWords.isEmpty() || m_text->isReadOnly())
        return;
    const long caret = send(Sci::SCI_GETCURRENTPOS);
    // The start of the word around the caret, counting word characters only.
    const long wordStart = send(Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1);
    const QString typed = QString::fromUtf8(bytesBetween(wordStart, caret));
    // The typed length is compared in characters: with threshold 3, "ord" offers words, while "or"
    // closes any open list.
    if (characterPosition(caret) - characterPosition(wordStart) < m_completionThreshold) {
        send(Sci::SCI_AUTOCCANCEL);
        return;
    }
    QStringList offered;
    // Offers words that begin with the typed text, ignoring case, but not a word equal to it. For
    // example, "ord" offers "orders" and "ORDER_ID" but not "Ord".
    for (const QString &word : m_completionWords)
        if (word.startsWith(typed, Qt::CaseInsensitive) &&
            word.compare(typed, Qt::CaseInsensitive) != 0)
            offered.append(word);
    if (offered.isEmpty()) {
        send(Sci::SCI_AUTOCCANCEL);
        return;
    }
    // Joined with '\n', the separator set in the constructor, so words may contain blanks.
    const QByteArray list = offered.join(QLatin1Char('\n')).toUtf8();
    // Scintilla replaces what was typed, counted in bytes.
    m_text->SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<uintptr_t>(caret - wordStart),
                          list.constData());
}

void TCodeEditor::setReadOnly(bool readOnly)
{
    m_text->setReadOnly(readOnly);
    updateActions();
}

bool TCodeEditor::isReadOnly() const
{
    return m_text->isReadOnly();
}

bool TCodeEditor::isModified() const
{
    return m_text->isModified();
}

void TCodeEditor::setModified(bool modified)
{
    m_text->setModified(modified);
}

void TCodeEditor::setEditorFont(const QFont &font)
{
    m_font = font;
    applyAppearance();
}

QFont TCodeEditor::editorFont() const
{
    return m_font;
}

void TCodeEditor::applyAppearance()
{
    // A lexer's fonts override the text area's, so both get m_font; the lexer keeps its own
    // colours.
    if (m_lexer) {
        m_lexer->setDefaultFont(m_font);
        m_lexer->setFont(m_font);
    }
    m_text->setFont(m_font);
    m_text->setMarginsFont(m_font);
    m_text->setCaretLineBackgroundColor(QColor(0xe8, 0xf0, 0xfe));
    m_text->setMatchedBraceBackgroundColor(QColor(0xc8, 0xe6, 0xc9));
    m_text->setUnmatchedBraceForegroundColor(QColor(Qt::red));
    // Zeroing the cached digit count forces a resize even with the same line count, because the
    // new font changes digit widths.
    m_marginDigits = 0;
    sizeLineNumberMargin();
}

void TCodeEditor::sizeLineNumberMargin()
{
    // For example, 120 lines have 3 digits, so the margin is sized for "9999". An empty text
    // counts as one line.
    const int digits = static_cast<int>(QString::number(std::max(m_text->lines(), 1)).size());
    if (digits == m_marginDigits)
        return;
    m_marginDigits = digits;
    // One digit more than the numbers need, as room on both sides.
    m_text->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

void TCodeEditor::createActions()
{
    m_undoAction = createAction(this, "actUndo", tr("&Undo"), QKeySequence::Undo);
    m_redoAction = createAction(this, "actRedo", tr("&Redo"), QKeySequence::Redo);
    m_cutAction = createAction(this, "actCut", tr("Cu&t"), QKeySequence::Cut);
    m_copyAction = createAction(this, "actCopy", tr("&Copy"), QKeySequence::Copy);
    m_pasteAction = createAction(this, "actPaste", tr("&Paste"), QKeySequence::Paste);
    m_deleteAction = createAction(this, "actDelete", tr("&Delete"), QKeySequence::Delete);
    m_selectAllAction =
        createAction(this, "actSelectAll", tr("Select &All"), QKeySequence::SelectAll);
    connect(m_undoAction, &QAction::triggered, this, &TCodeEditor::undo);
    connect(m_redoAction, &QAction::triggered, this, &TCodeEditor::redo);
    connect(m_cutAction, &QAction::triggered, this, &TCodeEditor::cut);
    connect(m_copyAction, &QAction::triggered, this, &TCodeEditor::copy);
    connect(m_pasteAction, &QAction::triggered, this, &TCodeEditor::paste);
    connect(m_deleteAction, &QAction::triggered, this, &TCodeEditor::deleteSelection);
    connect(m_selectAllAction, &QAction::triggered, this, &TCodeEditor::selectAll);
}

void TCodeEditor::updateActions()
{
    // Editing actions need a writable text, copy needs only a selection, and select-all needs some
    // text.
    const bool writable = !m_text->isReadOnly();
    const bool selected = m_text->hasSelectedText();
    m_undoAction->setEnabled(writable && m_text->isUndoAvailable());
    m_redoAction->setEnabled(writable && m_text->isRedoAvailable());
    m_cutAction->setEnabled(writable && selected);
    m_copyAction->setEnabled(selected);
    m_pasteAction->setEnabled(writable && send(Sci::SCI_CANPASTE) != 0);
    m_deleteAction->setEnabled(writable && selected);
    m_selectAllAction->setEnabled(!isEmpty());
}

QList<QAction *> TCodeEditor::editActions() const
{
    return {m_undoAction,  m_redoAction,   m_cutAction,      m_copyAction,
            m_pasteAction, m_deleteAction, m_selectAllAction};
}

QMenu *TCodeEditor::createEditMenu(QWidget *parent)
{
    // Refreshed here because paste depends on the clipboard, which none of the connected signals
    // track.
    updateActions();
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pmEdit"));
    menu->addAction(m_undoAction);
    menu->addAction(m_redoAction);
    menu->addSeparator();
    menu->addAction(m_cutAction);
    menu->addAction(m_copyAction);
    menu->addAction(m_pasteAction);
    menu->addAction(m_deleteAction);
    menu->addSeparator();
    menu->addAction(m_selectAllAction);
    return menu;
}

QWidget *TCodeEditor::textArea() const
{
    return m_text;
}

void TCodeEditor::undo()
{
    m_text->undo();
}

void TCodeEditor::redo()
{
    m_text->redo();
}

void TCodeEditor::cut()
{
    m_text->cut();
}

void TCodeEditor::copy()
{
    m_text->copy();
}

void TCodeEditor::paste()
{
    m_text->paste();
}

void TCodeEditor::deleteSelection()
{
    m_text->removeSelectedText();
}

void TCodeEditor::selectAll()
{
    m_text->selectAll();
}

bool TCodeEditor::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        // A key the text area leaves comes back here on its way to the parents.
        if (m_forwardingKey)
            break;
        // The flag lets the returning key go to QWidget::event and on to the parents, instead of
        // being sent to the text area again without end.
        m_forwardingKey = true;
        QApplication::sendEvent(m_text, event);
        m_forwardingKey = false;
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void TCodeEditor::NameParts()
{
    NameFocusedPart(this, m_text);
}

void TCodeEditor::showEvent(QShowEvent *event)
{
    NameParts();
    QWidget::showEvent(event);
}
