#include "UWindowTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <climits>
#include <vector>

namespace {

// The engine's fixed texts, as it writes them, "%1", "%2", ... standing for what varies. The
// order goes with the engine's units: the executor, the converter and its status, the
// outputers and their progress labels, resumed runs, the verification, the session's
// description and the failures a window shows most.
const char *const Catalogue[] = {
    // The executor.
    QT_TRANSLATE_NOOP("TEngineTexts", "Start Convert"),
    QT_TRANSLATE_NOOP("TEngineTexts", "End Convert"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Stopped"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Convert Failed"),
    QT_TRANSLATE_NOOP("TEngineTexts", "ConvertSessionExecutor.Convert %1 Exception"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Please close data file if it is opened in other application."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Total Convert Records: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Total %1 tables"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Converted %1 tables"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Succeeded %1 tables"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Failed (partly) %1 tables"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Failed (partly) tables:"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Item on index: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Dry run: every row is read and checked; nothing is written to the target."),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Dry run: %1 rows read, %2 would be written, %3 would be rejected"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Would be rejected: 1 row: %1 (first at Row %2)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Would be rejected: %1 rows: %2 (first at Row %3)"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "The run was stopped: the %1 rows written so far stay in the target %2."),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "The run was stopped: the %1 rows written so far stay in the target."),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "The run was stopped: the load was discarded; the target %1 is unchanged."),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "The run was stopped: the load was discarded; the target is unchanged."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Verify %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Verify %1: verified"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Verify %1: not verified"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Verify %1: differences found"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Verify %1: the check failed: %2"),
    // The converter and its status.
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Rows read: %1 = written %2 + rejected %3 + outcome unknown %4 + "
                      "skipped %5"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Maxinum error count (%1) exceeded. "),
    QT_TRANSLATE_NOOP("TEngineTexts", "On record index %1, %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "On record index %1, Please see the Bad File: %2."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Please see the Bad File: %1."),
    // A row's place is " Row " and its number.
    QT_TRANSLATE_NOOP("TEngineTexts", "Read Data Error, at:  Row %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Set Value Error, at  Row %1, Col: %2 [%3], Value: %4"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Write Data Error, at:  Row %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Col: %1  Value: %2  Length: %3"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Outcome unknown: the connection to the destination broke while %1 rows "
                      "were on their way; the server may or may not have stored them. They are "
                      "in the bad-row file \"%2\", marked \"outcome unknown\". The item ends "
                      "here."),
    // Values the writer refuses.
    QT_TRANSLATE_NOOP("TEngineTexts", "'%1' is not a valid integer value"),
    QT_TRANSLATE_NOOP("TEngineTexts", "'%1' is not a valid floating point value"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "'%1' cannot be stored exactly as a double (DecimalAs=double)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "'%1' cannot be stored exactly as Decimal128: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "'%1' not written: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "'%1' not written: FerretDB %2 cannot store Decimal128 values"),
    QT_TRANSLATE_NOOP("TEngineTexts", "NumberLong(%1) does not fit 64 bits"),
    QT_TRANSLATE_NOOP("TEngineTexts", "'%1' is no hexadecimal text of bytes"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "a value of %1 bytes is larger than a document can be (%2 bytes)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "JSON value expected: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Error: Skip rows (%1) >= Total rows (%2)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "SkipRows must be 0 or more, not %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "LoadRows must be 0 or more, not %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Index %1 created on %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Index %1 created on %2 (unique)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Index %1 not created: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Index %1 not created: its column %2 is not converted"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Indexes not created: the rows made no collection to hold them"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot write the bad-row file \"%1\": %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot close the bad-row file \"%1\": %2"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "The bad-row file \"%1\" is in use by another run; this run writes "
                      "\"%2\"."),
    // The outputers and the progress labels, each part of what they join with four blanks.
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 records,"),
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 records / %2 records"),
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 tables / %2 tables"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Elapsed: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Elapsed: %1."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Remaining: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 rows can not convert."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Error, please see log."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Total Records: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "%1 %"),
    QT_TRANSLATE_NOOP("TEngineTexts", "From Table: %1,"),
    QT_TRANSLATE_NOOP("TEngineTexts", "From Query: %1,"),
    QT_TRANSLATE_NOOP("TEngineTexts", "To Collection: %1."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Converting..."),
    // What became of each table of a set.
    QT_TRANSLATE_NOOP("TEngineTexts", "Success"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Partly"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Failed"),
    // Resumed runs.
    QT_TRANSLATE_NOOP("TEngineTexts", "Resume: a Replace run starts again from the first row"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Resume: an incremental run starts again from its mark"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: only a run of one table appending or upserting resumes; it starts "
                      "again from the first row"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Resume: the last run of %1 completed; nothing to resume"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: no progress of an earlier run of %1 in this window, every row is "
                      "read"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: no progress of an earlier run of %1 in %2, every row is read"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: %1 starts again from the first row, no row of the last run having "
                      "been acknowledged"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: %1 starts again from the first row, no row of the last run having "
                      "been acknowledged; a row whose _id is already stored counts as written"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: %1 continues after the key %2 (hexadecimal values) that the last "
                      "run's rows reached"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: %1 continues after the key %2 (hexadecimal values) that the last "
                      "run's rows reached; a row whose _id is already stored counts as written"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Resume: the session appends without a column going to _id, so the rows on "
                      "their way when the last run broke off could be stored twice; map the key "
                      "to _id, or run without Resume"),
    QT_TRANSLATE_NOOP("TEngineTexts", "The progress of the run cannot be recorded: %1"),
    // The verification of a run.
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Only a MySQL source written into a MongoDB collection can be verified"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "The run read a window of rows (LoadRowsType=Part), which is no range of "
                      "the source that can be counted again"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Documents without a source row are not counted: several tables fill %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Documents in %1 without a source row: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Documents in %1 without a source row: %2 (rows deleted from the source "
                      "stay in the collection: Append and Upsert runs remove no documents)"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Source rows in the run's range: %1 counted, %2 read; their documents in "
                      "%3: %4, missing: %5 (the collection holds %6 documents)"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Sample: %1 rows compared field by field (seed %2), %3 differ"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Sample: %1 rows compared field by field (seed %2), %3 differ, %4 without "
                      "their document"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Difference: the range counted %1 rows but %2 were read: the source "
                      "changed during the check"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Difference: _id %1: the source row has no document in %2"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Difference: _id %1: %2 source rows have the same _id; one document holds "
                      "one of them"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Difference: _id %1, field %2: source %3, target %4"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "No column goes to _id: a source row cannot be found in %1, so no sample "
                      "is compared and documents without a source row are not counted; only "
                      "counts are compared"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Source rows in the run's range: %1; documents in %2: %3"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "A dry run writes nothing, and documents of other runs cannot be told from "
                      "the run's own: the collection is not checked"),
    QT_TRANSLATE_NOOP("TEngineTexts",
                      "Source rows in the run's range: %1; rows the run wrote: %2 (the collection "
                      "may hold documents of earlier runs, which cannot be told apart)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Verify: the rows of the source cannot be counted"),
    // The session's description on the summary page.
    QT_TRANSLATE_NOOP("TEngineTexts", "DB: %1, Table: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "From : %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "From : DB: %1, Table: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "To : %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "To : Collection: %1"),
    // Failures the window shows.
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not load session"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not save session"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not create Session file \"%1\": %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not via ini login database %1. %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not via cmd login database %1. %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Can not use SSH tunneling: bing listen port error."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot read the server's host key: %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot create an SSH session"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot read the private key %1"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot check the host key of server %1: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot store the host key in %1: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Cannot run the query text: %1"),
    // A server's refusal, its own words kept.
    QT_TRANSLATE_NOOP("TEngineTexts", "Command \"%1\" failed: %2"),
    QT_TRANSLATE_NOOP("TEngineTexts", "Command \"%1\" failed: %2 (%3 of %4 rows rejected)"),
    QT_TRANSLATE_NOOP("TEngineTexts", "environment variable %1 is not set"),
    QT_TRANSLATE_NOOP("TEngineTexts", "The program is closing."),
    QT_TRANSLATE_NOOP("TEngineTexts", "Unknown error"),
};

struct TEntry
{
    const char *Source = nullptr;
    QRegularExpression Pattern;
    // The placeholder's number for each group of the pattern, in order.
    std::vector<int> Numbers;
    // The text before the first placeholder: a cheap test before the pattern's.
    QString Prefix;
    // How much of the text the entry fixes: of two entries that match, the one that fixes
    // more is meant.
    qsizetype Fixed = 0;
};

std::vector<TEntry> makeEntries()
{
    std::vector<TEntry> entries;
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    for (const char *source : Catalogue) {
        const QString text = QString::fromUtf8(source);
        TEntry entry;
        entry.Source = source;
        QString pattern = QStringLiteral("^");
        qsizetype at = 0;
        bool first = true;
        for (auto match = placeholder.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const QString literal = text.mid(at, found.capturedStart() - at);
            if (first)
                entry.Prefix = literal;
            first = false;
            entry.Fixed += literal.size();
            pattern += QRegularExpression::escape(literal) + QStringLiteral("(.*?)");
            entry.Numbers.push_back(found.captured(1).toInt());
            at = found.capturedEnd();
        }
        const QString rest = text.mid(at);
        if (first)
            entry.Prefix = rest;
        entry.Fixed += rest.size();
        pattern += QRegularExpression::escape(rest) + QStringLiteral("$");
        entry.Pattern = QRegularExpression(pattern);
        entry.Pattern.optimize();
        entries.push_back(std::move(entry));
    }
    return entries;
}

const std::vector<TEntry> &entries()
{
    static const std::vector<TEntry> made = makeEntries();
    return made;
}

// The catalogue's entry that fixes most of the text, with what stands for each placeholder.
const TEntry *findEntry(const QString &text, QStringList &parts)
{
    const TEntry *best = nullptr;
    for (const TEntry &entry : entries()) {
        if (!text.startsWith(entry.Prefix) || (best && entry.Fixed <= best->Fixed))
            continue;
        const QRegularExpressionMatch match = entry.Pattern.match(text);
        if (!match.hasMatch())
            continue;
        best = &entry;
        parts.clear();
        for (int group = 1; group <= match.lastCapturedIndex(); ++group)
            parts << match.captured(group);
    }
    return best;
}

// The translation of the entry with its placeholders filled in one pass, so that a part
// holding "%2" stays as it is.
QString filled(const TEntry &entry, const QStringList &parts)
{
    const QString translated = QCoreApplication::translate("TEngineTexts", entry.Source);
    QString result;
    for (qsizetype at = 0; at < translated.size(); ++at) {
        const QChar c = translated[at];
        if (c == '%' && at + 1 < translated.size() && translated[at + 1] >= '1' &&
            translated[at + 1] <= '9') {
            const int number = translated[at + 1].digitValue();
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

// A line of the engine: whole, or part by part where the engine joined parts with four
// blanks. Answers whether the catalogue knew it (or every part of it).
bool translateLine(const QString &line, QString &translated)
{
    QStringList parts;
    if (const TEntry *entry = findEntry(line, parts)) {
        translated = filled(*entry, parts);
        return true;
    }
    const QString joint = QStringLiteral("    ");
    if (!line.contains(joint)) {
        translated = line;
        return line.trimmed().isEmpty();
    }
    QStringList pieces = line.split(joint);
    bool known = true;
    for (QString &piece : pieces) {
        QStringList pieceParts;
        if (const TEntry *entry = findEntry(piece, pieceParts))
            piece = filled(*entry, pieceParts);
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
