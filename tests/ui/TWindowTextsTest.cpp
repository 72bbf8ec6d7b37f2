// The engine's texts as the window shows them: translated through the catalogue with their
// names and numbers kept, and unchanged without a translation; the engine's real failures are
// in the catalogue; and every text a run in the window shows is one the catalogue holds.

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UKeyPartition.h"
#include "UMongoQueryText.h"
#include "URunDisplay.h"
#include "UStringUtils.h"
#include "USystemUtils.h"
#include "UWindowTexts.h"
#include "UWizardDlg.h"
#include "UiTestSupport.h"
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

// Stands for a translation file: German for a few of the catalogue's texts, one of them with
// its placeholders in another order, and a counting text with its plural forms.
class TGermanTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *source, const char *, int n) const override
    {
        static const std::map<std::pair<std::string, std::string>, QString> texts{
            {{"TEngineTexts",
              "Rows read: %1 = written %2 + rejected %3 + outcome unknown %4 + skipped %5"},
             QString::fromUtf8("Gelesen: %1 = geschrieben %2 + abgelehnt %3 + unbekannt %4 + "
                               "übersprungen %5")},
            {{"TEngineTexts", "Verify %1: the check failed: %2"},
             QString::fromUtf8("%2 – die Prüfung von %1 ist gescheitert")},
            {{"TEngineTexts", "Set Value Error, at  Row %1, Col: %2 [%3], Value: %4"},
             QString::fromUtf8("Wert nicht gesetzt: Zeile %1, Spalte %2 [%3], Wert: %4")},
            {{"TEngineTexts", "%1 records / %2 records"},
             QString::fromUtf8("%1 Datensätze / %2 Datensätze")},
            {{"TEngineTexts", "Elapsed: %1"}, QString::fromUtf8("Vergangen: %1")},
            {{"TEngineTexts", "Start Convert"}, QString::fromUtf8("Umwandlung beginnt")},
            // The engine's failures of the table below, one with its parts the other way
            // round.
            {{"TEngineTexts", "'%1' is not a valid integer value"},
             QString::fromUtf8("'%1' ist keine ganze Zahl")},
            {{"TEngineTexts", "Cannot write file \"%1\": %2"},
             QString::fromUtf8("%2: Die Datei \"%1\" lässt sich nicht schreiben")},
            {{"TEngineTexts", "environment variable %1 is not set"},
             QString::fromUtf8("Die Umgebungsvariable %1 ist nicht gesetzt")},
            {{"TEngineTexts",
              "Cannot run the query text: after \"db.%1\" comes \"%2(\": \"%3\" is not a "
              "supported collection method."},
             QString::fromUtf8("Die Abfrage läuft nicht: \"%3\" ist keine Methode einer "
                               "Sammlung (nach \"db.%1\" folgt \"%2(\").")},
            // A failure that holds another: both are translated, each keeping its parts.
            {{"TEngineTexts", "Can not via ini login database %1. At SSH connect: %2"},
             QString::fromUtf8("Anmeldung an %1 gescheitert. SSH-Verbindung: %2")},
            {{"TEngineTexts", "Cannot read the private key %1"},
             QString::fromUtf8("Der private Schlüssel %1 ist nicht lesbar")},
            {{"TEngineTexts", "From Table: %1"}, QString::fromUtf8("Aus der Tabelle %1")},
            {{"TEngineTexts", "Maxinum error count (%1) exceeded."},
             QString::fromUtf8("Mehr als %1 Fehler.")},
            {{"TEngineTexts", "Failed"}, QString::fromUtf8("Gescheitert")},
        };
        if (std::string(context) == "TReplaceCheck" &&
            std::string(source) == "\"%1\": %n documents")
            return n == 1 ? QString::fromUtf8("\"%1\": %n Dokument")
                          : QString::fromUtf8("\"%1\": %n Dokumente");
        const auto found = texts.find({context, source});
        return found == texts.end() ? QString() : found->second;
    }
};

// Installs the translator for the test's length.
class TTranslated
{
public:
    TTranslated() { QCoreApplication::installTranslator(&m_german); }
    ~TTranslated() { QCoreApplication::removeTranslator(&m_german); }

private:
    TGermanTexts m_german;
};

} // namespace

TEST(TWindowTexts, WithoutATranslationTheEngineTextsStayAsTheyAre)
{
    struct Case
    {
        const char *text;
        bool catalogued;
    };
    const Case cases[] = {
        {"Start Convert", true},
        {"Rows read: 5 = written 3 + rejected 1 + outcome unknown 1 + skipped 0", true},
        {"Set Value Error, at  Row 2, Col: 2 [amount], Value: 12345678901234567.1230000000\r\n"
         "'12345678901234567.1230000000' cannot be stored exactly as a double "
         "(DecimalAs=double)",
         true},
        {"12 records / 40 records    Elapsed: 00:00:01    Remaining: 00:00:03", true},
        {"3 records,    Elapsed: 00:00:01.234.    From Table: shop.orders,    "
         "To Collection: orders.    1 rows can not convert.",
         true},
        {"Error, please see log.    Maxinum error count (50) exceeded. ", true},
        {"Verify orders: the check failed: Verify %2: a name with a placeholder", true},
        {"E11000 duplicate key error collection: shop.orders", false},
        {"Start Convert\nthe server's own words", false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.text);
        const QString text = QString::fromUtf8(item.text);
        EXPECT_EQ(EngineText(text), text);
        EXPECT_EQ(IsCatalogued(text), item.catalogued);
    }
}

TEST(TWindowTexts, ATranslatedEngineTextKeepsItsNamesAndNumbers)
{
    TTranslated german;
    EXPECT_EQ(EngineText(std::string("Rows read: 5 = written 3 + rejected 1 + outcome unknown "
                                     "1 + skipped 0")),
              QString::fromUtf8("Gelesen: 5 = geschrieben 3 + abgelehnt 1 + unbekannt 1 + "
                                "übersprungen 0"));
    // The translation puts the parts in its own order; a part that looks like a placeholder
    // stays as it is.
    EXPECT_EQ(EngineText(QString("Verify orders %2: the check failed: the server went away")),
              QString::fromUtf8("the server went away – die Prüfung von orders %2 ist "
                                "gescheitert"));
    // Line by line: the inner error, another's words, stays.
    EXPECT_EQ(EngineText(QString("Set Value Error, at  Row 2, Col: 2 [amount], Value: x\r\n"
                                 "E11000 duplicate key")),
              QString("Wert nicht gesetzt: Zeile 2, Spalte 2 [amount], Wert: x\r\n"
                      "E11000 duplicate key"));
    // Part by part where the engine joins parts with four blanks.
    EXPECT_EQ(EngineText(QString("12 records / 40 records    Elapsed: 00:00:01    Remaining: "
                                 "00:00:03")),
              QString::fromUtf8("12 Datensätze / 40 Datensätze    Vergangen: 00:00:01    "
                                "Remaining: 00:00:03"));
    EXPECT_EQ(EngineText(QString("the server's own words")), "the server's own words");

    // Counts pick their plural form, also beyond the range of int.
    const char *documents = QT_TRANSLATE_N_NOOP("TReplaceCheck", "\"%1\": %n documents");
    EXPECT_EQ(TranslateCount("TReplaceCheck", documents, 1).arg("c"), "\"c\": 1 Dokument");
    EXPECT_EQ(TranslateCount("TReplaceCheck", documents, 3000000000).arg("c"),
              "\"c\": 3000000000 Dokumente");
}

namespace {

// The message of what the engine throws, as a message box would show it.
std::string failureOf(const std::function<void()> &fail)
{
    try {
        fail();
    } catch (const Exception &error) {
        return error.Message();
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::string();
}

struct TEngineFailure
{
    const char *name;
    std::function<void()> fail;
    // The text shown with the translation of TGermanTexts; empty when it has none.
    std::string translated;
};

// Failures of the engine, each thrown by the code that makes it.
const TEngineFailure engineFailures[] = {
    {"a number", [] { StrToInt("12x"); }, "'12x' ist keine ganze Zahl"},
    {"a file", [] { WriteFileAtomically("/nonexistent/tarvelox/orders.csv", "1", 0600); },
     // The system's own words stay as they are.
     std::string(std::strerror(ENOENT)) +
         ": Die Datei \"/nonexistent/tarvelox/orders.csv\" lässt sich nicht schreiben"},
    {"a password", [] { ResolvePassword("env:TARVELOX_TEXTS_UNSET"); },
     "Die Umgebungsvariable TARVELOX_TEXTS_UNSET ist nicht gesetzt"},
    {"a query text", [] { ParseMongoQueryText("db.orders.frobnicate()"); }, ""},
    {"a split run", [] { TKeyPartition::Parse("3/2"); }, ""},
    {"a split run's bounds", [] { TKeyPartition::ParseByValues("evenly"); }, ""},
};

} // namespace

// What the engine throws is in the catalogue, line by line, and shown as it is without a
// translation.
TEST(TWindowTexts, TheEnginesFailuresAreCatalogued)
{
    for (const TEngineFailure &failure : engineFailures) {
        SCOPED_TRACE(failure.name);
        const QString text = QString::fromStdString(failureOf(failure.fail));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(IsCatalogued(text)) << text.toStdString();
        EXPECT_EQ(EngineText(text), text);
    }
}

// Translated, each keeps its names, numbers and the system's own words; a failure of several
// lines is translated line by line.
TEST(TWindowTexts, TheEnginesFailuresAreTranslatedWithTheirParts)
{
    TTranslated german;
    for (const TEngineFailure &failure : engineFailures) {
        if (failure.translated.empty())
            continue;
        SCOPED_TRACE(failure.name);
        EXPECT_EQ(EngineText(failureOf(failure.fail)).toStdString(), failure.translated);
    }
    const QStringList lines =
        EngineText(failureOf([] { ParseMongoQueryText("db.orders.frobnicate()"); })).split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("Die Abfrage läuft nicht: \"frobnicate\" ist keine "
                                          "Methode einer Sammlung (nach \"db.orders\" folgt "
                                          "\"frobnicate(\")."));
    EXPECT_TRUE(lines[1].startsWith("Supported: db.<collection>.find("));

    // A failure inside another: the tunnel's, as the logon reports it.
    EXPECT_EQ(EngineText(QString("Can not via ini login database shop. At SSH connect: Cannot "
                                 "read the private key /home/ann/.ssh/id_shop")),
              QString::fromUtf8("Anmeldung an shop gescheitert. SSH-Verbindung: Der private "
                                "Schlüssel /home/ann/.ssh/id_shop ist nicht lesbar"));
    // A part of one word is a name, never translated; alone it is the engine's word.
    EXPECT_EQ(EngineText(QString("Verify Failed: verified")), "Verify Failed: verified");
    EXPECT_EQ(EngineText(QString("Failed")), "Gescheitert");
    // The comma and the blank a joint puts after a part stay beside its translation.
    EXPECT_EQ(EngineText(QString("3 records,    From Table: shop.orders,    Elapsed: 00:00:01")),
              QString::fromUtf8("3 records,    Aus der Tabelle shop.orders,    Vergangen: "
                                "00:00:01"));
    EXPECT_EQ(EngineText(QString("Error, please see log.    Maxinum error count (50) exceeded. ")),
              QString::fromUtf8("Error, please see log.    Mehr als 50 Fehler. "));
}

// The catalogue holds hundreds of patterns; a run's output of thousands of lines goes through
// it without holding the window up.
TEST(TWindowTexts, ThousandsOfLinesAreLookedUpQuickly)
{
    const QStringList lines = {
        "Set Value Error, at  Row 17, Col: 2 [amount], Value: 12345678901234567.1230000000",
        "'12345678901234567.1230000000' cannot be stored exactly as a double (DecimalAs=double)",
        "12 records / 40 records    Elapsed: 00:00:01    Remaining: 00:00:03",
        "E11000 duplicate key error collection: shop.orders index: _id_ dup key: { _id: 17 }",
    };
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 2500; ++round)
        for (const QString &line : lines)
            EngineText(line);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The run's page shows the engine's lines and labels translated.
TEST(TWindowTexts, TheRunsPageShowsTheEngineTextsTranslated)
{
    TTranslated german;
    QProgressBar bar;
    QLabel message;
    QPlainTextEdit memo;
    QLabel percent;
    QLabel notify;
    TQueuedRunDisplay display(&bar, &message, &memo, &percent, &notify);
    display.AddLine("Start Convert");
    display.AddLine("Rows read: 3 = written 3 + rejected 0 + outcome unknown 0 + skipped 0");
    display.ShowMessageText("12 records / 40 records    Elapsed: 00:00:01");
    display.Flush();
    EXPECT_EQ(memo.toPlainText(),
              QString::fromUtf8("Umwandlung beginnt\nGelesen: 3 = geschrieben 3 + abgelehnt 0 + "
                                "unbekannt 0 + übersprungen 0"));
    EXPECT_EQ(message.text(), QString::fromUtf8("12 Datensätze / 40 Datensätze    Vergangen: "
                                                "00:00:01"));
    EXPECT_EQ(message.toolTip(), message.text());
}

namespace {

// Every line of the convert page's output and every label of its progress, each held to the
// catalogue.
void expectCatalogued(TWizardDlg *convert, const char *run)
{
    SCOPED_TRACE(run);
    const QString output = Child<QPlainTextEdit>(convert, "memOutput")->toPlainText();
    for (const QString &line : output.split('\n'))
        EXPECT_TRUE(IsCatalogued(line)) << "not in the catalogue: " << line.toStdString();
    for (QLabel *label : convert->findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (name.endsWith("Message") || name.endsWith("Notify") || name.endsWith("Percent")) {
            EXPECT_TRUE(IsCatalogued(label->text()))
                << name.toStdString() << " not in the catalogue: " << label->text().toStdString();
        }
    }
}

} // namespace

// A run that converts and verifies a table, one that rejects a row, and a run of several
// tables: what the window shows of each is in the catalogue, so that a translation can reach
// it.
TEST_F(TWizardTest, EveryTextARunShowsInTheWindowIsInTheCatalogue)
{
    RunSql(R"SQL(
create table amounts (id int primary key, label varchar(20), amount decimal(10,2),
    index by_label (label));
insert into amounts values (1, 'small', 1.5), (2, 'other', 2.25), (3, 'third', 3);
create table wide_amounts (id int primary key, amount decimal(30,10));
insert into wide_amounts values (1, 1.5), (2, 12345678901234567.123), (3, 2.5);
)SQL");
    {
        // First, while the target database holds no collection of these tables.
        std::unique_ptr<TConvertWizard> wizard = NewWizard("TableSetToMongoCollectionSet");
        wizard->OpenFirstPage();
        PassSourceSet(*wizard, {"amounts", "wide_amounts"});
        Click(Page(*wizard, "DestMongoCollectionListDlg"), "btnNext");
        Click(Page(*wizard, "ItemMapDlg"), "btnNext");
        Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
        TWizardDlg *convert = Page(*wizard, "OutputAllDlg");
        ASSERT_NE(convert, nullptr);
        ASSERT_TRUE(WaitForRunEnd(*wizard));
        EXPECT_TRUE(OutputLines(convert).contains("Total 2 tables"))
            << OutputLines(convert).join('\n').toStdString();
        expectCatalogued(convert, "two tables");
    }

    std::unique_ptr<TConvertWizard> wizard = NewWizard("TableToMongoCollection");
    wizard->OpenFirstPage();
    TWizardDlg *source = Page(*wizard, "OpenTableDlg");
    ASSERT_NE(source, nullptr);
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "amounts");
    Click(source, "btnNext");
    TWizardDlg *target = Page(*wizard, "SetMongoCollectionDlg");
    ASSERT_NE(target, nullptr);
    // A collection of its own: the run above filled those named after the tables.
    TypeInto(Child<QComboBox>(target, "cbbDestCollection")->lineEdit(), "checked_amounts");
    Click(target, "btnNext");
    TWizardDlg *summary = Page(*wizard, "SimpleSummaryDlg");
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(IsCatalogued(Child<QPlainTextEdit>(summary, "memSummary")->toPlainText()))
        << Child<QPlainTextEdit>(summary, "memSummary")->toPlainText().toStdString();
    Child<QCheckBox>(summary, "chkVerify")->setChecked(true);
    Child<QCheckBox>(summary, "chkCreateIndexes")->setChecked(true);
    Click(summary, "btnNext");
    TWizardDlg *convert = Page(*wizard, "OutputDlg");
    ASSERT_NE(convert, nullptr);
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_TRUE(OutputLines(convert).join('\n').contains(": verified"))
        << OutputLines(convert).join('\n').toStdString();
    expectCatalogued(convert, "verified with its index");

    // The same wizard on a table with a value a double cannot hold.
    Click(convert, "btnBack");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnBack");
    Click(Page(*wizard, "SetMongoCollectionDlg"), "btnBack");
    Choose(Child<QComboBox>(source, "cbbSourceTable"), "wide_amounts");
    Click(source, "btnNext");
    TypeInto(Child<QComboBox>(target, "cbbDestCollection")->lineEdit(), "checked_wide_amounts");
    Choose(Child<QComboBox>(target, "cbbDecimalAs"), "double");
    Click(target, "btnNext");
    Click(Page(*wizard, "SimpleSummaryDlg"), "btnNext");
    ASSERT_TRUE(WaitForRunEnd(*wizard));
    EXPECT_TRUE(OutputLines(convert).join('\n').contains("Set Value Error"))
        << OutputLines(convert).join('\n').toStdString();
    expectCatalogued(convert, "a rejected row");
}

namespace {

// The counting texts of a translation file, by context and source, with their plural forms
// (none where the translation is missing or unfinished).
std::map<std::pair<QString, QString>, QStringList> countingTexts(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    std::map<std::pair<QString, QString>, QStringList> texts;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    bool counting = false;
    bool finished = false;
    QStringList forms;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == u"message") {
            counting = xml.attributes().value("numerus") == u"yes";
            forms.clear();
        } else if (xml.isStartElement() && xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == u"translation") {
            finished = xml.attributes().value("type").isEmpty();
        } else if (xml.isStartElement() && xml.name() == u"numerusform") {
            const QString form = xml.readElementText();
            if (!form.isEmpty())
                forms.append(form);
        } else if (xml.isEndElement() && xml.name() == u"message" && counting) {
            texts[{context, source}] = finished ? forms : QStringList();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

} // namespace

TEST(TProgramTranslations, CountsOfOneReadInTheSingular)
{
    EXPECT_EQ(QCoreApplication::translate("TSqlForm", "%n bytes", nullptr, 1), "1 byte");
    EXPECT_EQ(QCoreApplication::translate("TSqlForm", "%n bytes", nullptr, 2), "2 bytes");
    EXPECT_EQ(QCoreApplication::translate("TSqlForm", "%n change(s) posted.", nullptr, 1),
              "1 change posted.");
    EXPECT_EQ(QCoreApplication::translate("TSqlForm", "%n change(s) posted.", nullptr, 3),
              "3 changes posted.");
    EXPECT_EQ(QCoreApplication::translate("TReplaceCheck", "\"%1\": %n documents", nullptr, 1)
                  .arg("orders"),
              "\"orders\": 1 document");
}

// A counting text added to the window arrives unfinished in the English file (the
// update_translations target adds it): it must be given its singular before it ships.
TEST(TProgramTranslations, EveryCountingTextHasItsEnglishForms)
{
    const QString folder = QStringLiteral(TARVELOX_UI_SOURCE_DIR "/../../translations/");
    const auto all = countingTexts(folder + "tarvelox.ts");
    const auto english = countingTexts(folder + "tarvelox_en.ts");
    ASSERT_FALSE(all.empty());
    for (const auto &[key, forms] : all) {
        const auto found = english.find(key);
        EXPECT_TRUE(found != english.end() && found->second.size() == 2)
            << key.first.toStdString() << ": \"" << key.second.toStdString()
            << "\" has no singular and plural in translations/tarvelox_en.ts (build "
               "update_translations, then fill in its two forms)";
    }
}
