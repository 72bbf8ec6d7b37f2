// The published BSON corpus against the document codec: every valid case of a type the document
// carries loads and saves back to the same bytes; every decode-error case is refused with an
// error; types the document does not carry are refused with the codec's own message.

#include "UBsonDocument.h"
#include "UBsonJson.h"
#include "UDecimal128.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string>
#include <vector>

namespace {

std::string corpusFolder()
{
    return TARVELOX_BSON_CORPUS_DIR;
}

std::string fromHex(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QJsonObject readCorpusFile(const std::string &name)
{
    const std::string text = ReadFile(corpusFolder() + "/" + name);
    return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
        .object();
}

enum class TOutcome {
    RoundTrip, // loads and saves back byte for byte
    Normalised, // loads; saving gives the document's own form of the value
    Refused, // fails to load with the text given
};

struct TExpectation
{
    TOutcome Outcome;
    std::string MessageStart; // for Refused
};

// Valid cases whose bytes the document does not keep as they are, with the reason.
const std::map<std::string, TExpectation> &specialCases()
{
    static const std::map<std::string, TExpectation> cases = {
        // Old binary subtype: kept as bytes, saved as the generic subtype.
        {"binary.json|subtype 0x02", {TOutcome::Normalised, {}}},
        // Old UUID subtype: kept as GUID text, saved as the UUID subtype 4.
        {"binary.json|subtype 0x03", {TOutcome::Normalised, {}}},
        {"binary.json|subtype 0x01", {TOutcome::Refused, "Not Implemented"}},
        {"binary.json|subtype 0x05", {TOutcome::Refused, "Not Implemented"}},
        {"binary.json|subtype 0x07", {TOutcome::Refused, "Unknown BSON binary type 07 at offset "}},
        {"binary.json|subtype 0x08", {TOutcome::Refused, "Unknown BSON binary type 08 at offset "}},
        {"binary.json|subtype 0x80", {TOutcome::Refused, "Unknown BSON binary type 80 at offset "}},
        // Null at document level is not saved.
        {"null.json|Null", {TOutcome::Normalised, {}}},
    };
    return cases;
}

// Files whose type the document does not carry, with the message every valid case gets.
const std::map<std::string, std::string> &refusedFiles()
{
    static const std::map<std::string, std::string> files = {
        {"minkey.json", "Unknown BSON element type FF at offset "},
        {"maxkey.json", "Unknown BSON element type 7F at offset "},
        {"undefined.json", "Unknown BSON element type 06 at offset "},
        {"dbpointer.json", "Unknown BSON element type 0C at offset "},
        {"code_w_scope.json", "Not Implemented"},
        // Carry a user-defined binary subtype, min and max keys.
        {"multi-type.json", "Unknown BSON "},
        {"multi-type-deprecated.json", "Unknown BSON "},
    };
    return files;
}

// Timestamps load as 64-bit integers, symbols as strings: both save as those types.
const std::map<std::string, TOutcome> &normalisedFiles()
{
    static const std::map<std::string, TOutcome> files = {
        {"timestamp.json", TOutcome::Normalised},
        {"symbol.json", TOutcome::Normalised},
    };
    return files;
}

TExpectation expectationFor(const std::string &file, const std::string &description)
{
    const auto refused = refusedFiles().find(file);
    if (refused != refusedFiles().end())
        return {TOutcome::Refused, refused->second};
    if (normalisedFiles().count(file) != 0)
        return {TOutcome::Normalised, {}};
    for (const auto &[key, expectation] : specialCases()) {
        // A special case names the description's start: "subtype 0x02" also covers its
        // variants such as "subtype 0x02 (...)".
        const std::string prefix = file + "|";
        if (key.rfind(prefix, 0) == 0 && description.rfind(key.substr(prefix.size()), 0) == 0)
            return expectation;
    }
    if (file == "binary.json" && description.rfind("subtype 0x09", 0) == 0)
        return {TOutcome::Refused, "Unknown BSON binary type 09 at offset "};
    return {TOutcome::RoundTrip, {}};
}

std::string errorOfLoad(const std::string &bytes)
{
    try {
        LoadBSONFromBytes(bytes);
    } catch (const Exception &error) {
        return error.Message().empty() ? std::string("(empty message)") : error.Message();
    }
    return {};
}

} // namespace

TEST(TBSONDocumentCorpus, ValidCasesLoadAndSaveBackOrFailWithTheCodecsText)
{
    const QStringList files = QDir(QString::fromStdString(corpusFolder()))
                                  .entryList(QStringList{"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "BSON corpus missing at " << corpusFolder();
    int roundTrips = 0;
    for (const QString &fileName : files) {
        const std::string file = fileName.toStdString();
        const QJsonObject corpus = readCorpusFile(file);
        for (const QJsonValue &entry : corpus.value("valid").toArray()) {
            const QJsonObject testCase = entry.toObject();
            const std::string description = testCase.value("description").toString().toStdString();
            const std::string bytes = fromHex(testCase.value("canonical_bson").toString());
            const TExpectation expected = expectationFor(file, description);
            SCOPED_TRACE(file + ": " + description);
            if (expected.Outcome == TOutcome::Refused) {
                const std::string error = errorOfLoad(bytes);
                EXPECT_EQ(error.rfind(expected.MessageStart, 0), 0u) << "error: " << error;
                continue;
            }
            PBSONDocument document;
            try {
                document = LoadBSONFromBytes(bytes);
            } catch (const Exception &error) {
                ADD_FAILURE() << "load failed: " << error.Message();
                continue;
            }
            const std::string saved = SaveBSONToBytes(*document);
            if (expected.Outcome == TOutcome::RoundTrip) {
                EXPECT_EQ(QByteArray::fromStdString(saved).toHex().toStdString(),
                          QByteArray::fromStdString(bytes).toHex().toStdString());
                ++roundTrips;
            } else {
                // The normalised form is stable: it loads and saves to itself.
                EXPECT_EQ(SaveBSONToBytes(*LoadBSONFromBytes(saved)), saved);
            }
        }
    }
    EXPECT_GT(roundTrips, 50);
}

TEST(TBSONDocumentCorpus, DecodeErrorCasesAreRefusedWithAnError)
{
    const QStringList files = QDir(QString::fromStdString(corpusFolder()))
                                  .entryList(QStringList{"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "BSON corpus missing at " << corpusFolder();
    int refused = 0;
    for (const QString &fileName : files) {
        const std::string file = fileName.toStdString();
        const QJsonObject corpus = readCorpusFile(file);
        for (const QJsonValue &entry : corpus.value("decodeErrors").toArray()) {
            const QJsonObject testCase = entry.toObject();
            const std::string description = testCase.value("description").toString().toStdString();
            SCOPED_TRACE(file + ": " + description);
            const std::string error = errorOfLoad(fromHex(testCase.value("bson").toString()));
            EXPECT_FALSE(error.empty()) << "accepted";
            ++refused;
        }
    }
    EXPECT_GT(refused, 50);
}

namespace {

std::vector<std::string> decimalCorpusFiles()
{
    std::vector<std::string> names;
    for (const QString &name : QDir(QString::fromStdString(corpusFolder()))
                                   .entryList(QStringList{"decimal128-*.json"}, QDir::Files,
                                              QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// The "$numberDecimal" text of an extended JSON case {"d": {"$numberDecimal": "..."}}.
std::string decimalTextOf(const QString &extendedJson)
{
    return QJsonDocument::fromJson(extendedJson.toUtf8())
        .object()
        .value("d")
        .toObject()
        .value("$numberDecimal")
        .toString()
        .toStdString();
}

std::string hexOf(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

std::string documentBytesOf(const TDecimal128 &value)
{
    return SaveBSONToBytes(*BuildBSONDocument({"d", TVariant::FromDecimal128(value)}));
}

} // namespace

// Every valid decimal of the corpus: the bytes read give the canonical text, and the canonical
// text (and any other spelling of the same value) gives the canonical bytes again, directly and
// through the JSON reader; the JSON writer writes the canonical text.
TEST(TDecimal128Corpus, ValidCasesConvertBetweenBytesAndTextBothWays)
{
    const std::vector<std::string> files = decimalCorpusFiles();
    ASSERT_EQ(files.size(), 7u) << "BSON corpus missing at " << corpusFolder();
    int checked = 0;
    for (const std::string &file : files) {
        for (const QJsonValue &entry : readCorpusFile(file).value("valid").toArray()) {
            const QJsonObject testCase = entry.toObject();
            SCOPED_TRACE(file + ": " + testCase.value("description").toString().toStdString());
            const std::string bytes = fromHex(testCase.value("canonical_bson").toString());
            const QString canonicalJson = testCase.value("canonical_extjson").toString();
            const std::string canonicalText = decimalTextOf(canonicalJson);
            const bool lossy = testCase.value("lossy").toBool();

            const PBSONDocument loaded = LoadBSONFromBytes(bytes);
            const TVariant &value = loaded->GetElement("d");
            ASSERT_EQ(value.Kind(), varDecimal);
            EXPECT_EQ(Decimal128ToText(value.Decimal128Value()), canonicalText);
            EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(BsonToJson(*loaded))),
                      QJsonDocument::fromJson(canonicalJson.toUtf8()));
            if (lossy)
                continue;
            EXPECT_EQ(hexOf(documentBytesOf(TextToDecimal128(canonicalText))), hexOf(bytes));
            EXPECT_EQ(hexOf(SaveBSONToBytes(*JsonToBson(canonicalJson.toStdString()))),
                      hexOf(bytes));
            if (testCase.contains("degenerate_extjson")) {
                const QString degenerate = testCase.value("degenerate_extjson").toString();
                EXPECT_EQ(hexOf(documentBytesOf(TextToDecimal128(decimalTextOf(degenerate)))),
                          hexOf(bytes));
                EXPECT_EQ(hexOf(SaveBSONToBytes(*JsonToBson(degenerate.toStdString()))),
                          hexOf(bytes));
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 550);
}

// Texts that are no decimal, or that Decimal128 cannot hold exactly, are refused: never rounded.
TEST(TDecimal128Corpus, ParseErrorCasesAreRefusedWithTheirReason)
{
    int refused = 0;
    for (const std::string &file : decimalCorpusFiles()) {
        for (const QJsonValue &entry : readCorpusFile(file).value("parseErrors").toArray()) {
            const QJsonObject testCase = entry.toObject();
            const std::string description = testCase.value("description").toString().toStdString();
            const std::string text = testCase.value("string").toString().toStdString();
            SCOPED_TRACE(file + ": " + description + ": " + text);
            TDecimal128 value;
            const char *reason = nullptr;
            EXPECT_FALSE(TryTextToDecimal128(text, value, &reason));
            ASSERT_NE(reason, nullptr);
            const bool inexact = description.find("Inexact") != std::string::npos;
            EXPECT_EQ(std::string(reason) == "not a decimal number", !inexact) << reason;
            if (text.find_first_of("\"\\") == std::string::npos) {
                EXPECT_THROW(JsonToBson("{\"d\": {\"$numberDecimal\": \"" + text + "\"}}"),
                             EConvertError);
            }
            ++refused;
        }
    }
    EXPECT_GT(refused, 120);
}
