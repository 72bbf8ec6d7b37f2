// The published BSON corpus against the document codec: every valid case of a type the document
// carries loads and saves back to the same bytes; every decode-error case is refused with an
// error; types the document does not carry are refused with the codec's own message.

#include "UBsonDocument.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string>

namespace {

std::string corpusFolder()
{
    return std::string(TARVELOX_SHARED_DIR) + "/testdata/bson-corpus";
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
        {"decimal128-1.json", "Unknown BSON element type 13 at offset "},
        {"decimal128-2.json", "Unknown BSON element type 13 at offset "},
        {"decimal128-3.json", "Unknown BSON element type 13 at offset "},
        {"decimal128-4.json", "Unknown BSON element type 13 at offset "},
        {"decimal128-5.json", "Unknown BSON element type 13 at offset "},
        {"minkey.json", "Unknown BSON element type FF at offset "},
        {"maxkey.json", "Unknown BSON element type 7F at offset "},
        {"undefined.json", "Unknown BSON element type 06 at offset "},
        {"dbpointer.json", "Unknown BSON element type 0C at offset "},
        {"code_w_scope.json", "Not Implemented"},
        // Carry a user-defined binary subtype, decimal128, min and max keys.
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
