#include "UWindowTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <climits>
#include <iterator>
#include <vector>

namespace {

// The engine's fixed texts as it writes them, "%1", "%2", ... standing for what varies: those
// scripts/engine-texts reads from the engine's sources, then the few it cannot.
const char *const Catalogue[] = {
#include "UEngineTextCatalogue.inc"
    // The noun of a run's progress is a field the window sets when it starts a run of several
    // tables: the engine's sources name no noun there.
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 records,"),
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 records / %2 records"),
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 tables / %2 tables"),
    // The percentage label has no word to read, but some languages write it otherwise.
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 %"),
    // The name of an item that could not be configured: listed after "Failed (partly)
    // tables:", one name a line, from a list the generator reads no names in.
    QT_TRANSLATE_NOOP("TEngineTexts", "Item on index: %1"),
    // The window's own texts that travel with the engine's. Its first line of a run's output
    // (translated where it is written, in the context TConvertSessionExecuteController).
    QT_TRANSLATE_NOOP("TEngineTexts", "Converting..."),
    // Failures of the wizards' pages (src/ui/wizard) and of the server workers
    // (src/ui/common), shown in the same boxes as the engine's.
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not load session"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not save session"),
    QT_TRANSLATE_NOOP("TEngineTexts", "The program is closing."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Unknown error"),
};

struct TEntry
{
    const char *Source = nullptr;
    QRegularExpression Pattern;
    // The placeholder's number for each group of the pattern, in order.
    std::vector<int> Numbers;
    // The text before the first placeholder and after the last (the whole text when it has
    // none): cheap tests before the pattern's.
    QString Prefix;
    QString Suffix;
    // How much of the text the entry fixes: of two entries that match, the one that fixes
    // more is meant.
    qsizetype Fixed = 0;
    // Two words or more of fixed text: a sentence or a description that may stand as a part of
    // another text (a tunnel's failure inside a logon's), where a single word could be a name.
    bool Phrase = false;
};

// The catalogue's entries, made once, with an index by the first character of their fixed
// start; entries that start with a placeholder are tried for every text.
class TCatalogue
{
public:
    TCatalogue();
    // The entry that fixes most of the text, with what stands for each placeholder.
    const TEntry *Find(const QString &text, QStringList &parts) const;

private:
    std::vector<TEntry> m_entries;
    QHash<QChar, std::vector<const TEntry *>> m_byFirst;
    std::vector<const TEntry *> m_open;
};

TCatalogue::TCatalogue()
{
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    m_entries.reserve(std::size(Catalogue));
    for (const char *source : Catalogue) {
        const QString text = QString::fromUtf8(source);
        TEntry entry;
        entry.Source = source;
        QString pattern = QStringLiteral("^");
        QString fixed;
        qsizetype at = 0;
        bool first = true;
        for (auto match = placeholder.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const QString literal = text.mid(at, found.capturedStart() - at);
            if (first)
                entry.Prefix = literal;
            first = false;
            fixed += literal + QLatin1Char(' ');
            pattern += QRegularExpression::escape(literal) + QStringLiteral("(.*?)");
            entry.Numbers.push_back(found.captured(1).toInt());
            at = found.capturedEnd();
        }
        const QString rest = text.mid(at);
        if (first)
            entry.Prefix = rest;
        entry.Suffix = rest;
        fixed += rest;
        entry.Fixed = fixed.size() - qsizetype(entry.Numbers.size());
        int words = 0;
        for (auto match = word.globalMatch(fixed); match.hasNext() && words < 2; match.next())
            ++words;
        entry.Phrase = words >= 2;
        pattern += QRegularExpression::escape(rest) + QStringLiteral("$");
        entry.Pattern = QRegularExpression(pattern);
        entry.Pattern.optimize();
        m_entries.push_back(std::move(entry));
    }
    for (const TEntry &entry : m_entries) {
        if (entry.Prefix.isEmpty())
            m_open.push_back(&entry);
        else
            m_byFirst[entry.Prefix.front()].push_back(&entry);
    }
}

const TEntry *TCatalogue::Find(const QString &text, QStringList &parts) const
{
    const TEntry *best = nullptr;
    const auto consider = [&](const TEntry *entry) {
        if (best && entry->Fixed <= best->Fixed)
            return;
        const qsizetype ends =
            entry->Prefix.size() + (entry->Numbers.empty() ? 0 : entry->Suffix.size());
        if (ends > text.size() || !text.startsWith(entry->Prefix) || !text.endsWith(entry->Suffix))
            return;
        const QRegularExpressionMatch match = entry->Pattern.match(text);
        if (!match.hasMatch())
            return;
        best = entry;
        parts.clear();
        for (int group = 1; group <= match.lastCapturedIndex(); ++group)
            parts << match.captured(group);
    };
    if (!text.isEmpty()) {
        const auto bucket = m_byFirst.constFind(text.front());
        if (bucket != m_byFirst.cend())
            for (const TEntry *entry : *bucket)
                consider(entry);
    }
    for (const TEntry *entry : m_open)
        consider(entry);
    return best;
}

const TCatalogue &catalogue()
{
    static const TCatalogue made;
    return made;
}

// How deep a part of a text is looked up as a text of its own.
constexpr int PartDepth = 3;

// A piece of a line found in the catalogue: as it stands, else without the blanks around it
// and a full stop or comma the engine put after it ("From Table: shop.orders,"), which stay
// around its translation.
struct TFound
{
    const TEntry *Entry = nullptr;
    QStringList Parts;
    qsizetype First = 0;
    qsizetype Last = 0;
};

TFound findPiece(const QString &piece)
{
    TFound found;
    found.Last = piece.size();
    found.Entry = catalogue().Find(piece, found.Parts);
    if (found.Entry)
        return found;
    qsizetype first = 0;
    qsizetype last = piece.size();
    while (first < last && piece[first].isSpace())
        ++first;
    while (last > first && piece[last - 1].isSpace())
        --last;
    for (int cut = 0; cut < 2 && last > first; ++cut) {
        if (last - first != piece.size()) {
            found.Entry = catalogue().Find(piece.mid(first, last - first), found.Parts);
            if (found.Entry) {
                found.First = first;
                found.Last = last;
                return found;
            }
        }
        if (piece[last - 1] != '.' && piece[last - 1] != ',')
            break;
        --last;
    }
    return found;
}

QString translatedPiece(const QString &piece, const TFound &found, int depth);

// The translation of the entry with its placeholders filled in one pass, so that a part
// holding "%2" stays as it is. A part that is itself a sentence or a description of the
// catalogue is translated too; a part that could be a name (one word) stays as it is.
QString filled(const TEntry &entry, QStringList parts, int depth)
{
    if (depth < PartDepth) {
        for (QString &part : parts) {
            const TFound inner = findPiece(part);
            if (inner.Entry && inner.Entry->Phrase)
                part = translatedPiece(part, inner, depth + 1);
        }
    }
    const QString text = QCoreApplication::translate("TEngineTexts", entry.Source);
    QString result;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') {
            const int number = text[at + 1].digitValue();
            for (size_t group = 0; group < entry.Numbers.size(); ++group)
                if (entry.Numbers[group] == number && qsizetype(group) < parts.size()) {
                    result += parts[qsizetype(group)];
                    break;
                }
            ++at;
            continue;
        }
        result += c;
    }
    return result;
}

QString translatedPiece(const QString &piece, const TFound &found, int depth)
{
    return piece.left(found.First) + filled(*found.Entry, found.Parts, depth) +
           piece.mid(found.Last);
}

// One piece of a line translated; answers whether the catalogue knew it.
bool translatePiece(const QString &piece, QString &shown)
{
    const TFound found = findPiece(piece);
    shown = found.Entry ? translatedPiece(piece, found, 0) : piece;
    return found.Entry != nullptr;
}

// A line of the engine: whole, or part by part where the engine joined parts with four
// blanks. Answers whether the catalogue knew it (or every part of it).
bool translateLine(const QString &line, QString &translated)
{
    if (translatePiece(line, translated))
        return true;
    const QString joint = QStringLiteral("    ");
    if (!line.contains(joint)) {
        translated = line;
        return line.trimmed().isEmpty();
    }
    QStringList pieces = line.split(joint);
    bool known = true;
    for (QString &piece : pieces) {
        QString shown;
        if (translatePiece(piece, shown))
            piece = shown;
        else if (!piece.trimmed().isEmpty())
            known = false;
    }
    translated = pieces.join(joint);
    return known;
}

bool translateText(const QString &text, QString &translated)
{
    const QString separator =
        text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(separator);
    bool known = true;
    for (QString &line : lines) {
        QString shown;
        known = translateLine(line, shown) && known;
        line = shown;
    }
    translated = lines.join(separator);
    return known;
}

} // namespace

QString TranslateCount(const char *context, const char *text, qint64 count)
{
    if (count >= 0 && count <= INT_MAX)
        return QCoreApplication::translate(context, text, nullptr, int(count));
    // Plural rules look at the last digits and at small counts: a count of the same last six
    // digits above a million picks the same form; the count itself is then put in its place.
    const int standIn = int(1000000 + (count < 0 ? -count : count) % 1000000);
    return QCoreApplication::translate(context, text, nullptr, standIn)
        .replace(QString::number(standIn), QString::number(count));
}

QString EngineText(const QString &text)
{
    QString translated;
    translateText(text, translated);
    return translated;
}

QString EngineText(const std::string &text)
{
    return EngineText(QString::fromStdString(text));
}

QString EngineText(const char *text)
{
    return EngineText(QString::fromUtf8(text));
}

bool IsCatalogued(const QString &text)
{
    QString translated;
    return translateText(text, translated);
}

void InstallProgramTranslations(QCoreApplication &application)
{
#ifdef TARVELOX_HAVE_ENGLISH_PLURALS
    auto *english = new QTranslator(&application);
    if (!english->load(QStringLiteral(":/i18n/tarvelox_en.qm"))) {
        delete english;
        return;
    }
    QCoreApplication::installTranslator(english);
#else
    // Built without Qt's translation tools: counts read "1 documents".
    (void)application;
#endif
}
