/*
 * Names the session's load type and, before a run that replaces documents, asks the user about
 * target collections that already hold documents. ConfirmReplace chains two steps on two workers.
 * First, the source worker configures each session item and collects the distinct collections set
 * to Replace. Then the target worker counts each collection's documents with a count command. The
 * window then asks only when some count is above zero. A failure in either step is logged as a
 * warning and the run goes on.
 */
#include "UReplaceCheck.h"

#include "UBsonDocument.h"
#include "UConvertSession.h"
#include "UDestSetOptions.h"
#include "ULog.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMongoConnection.h"
#include "UMongoObjectFactory.h"
#include "UMongoRunConnection.h"
#include "UMongoWire.h"
#include "UStringUtils.h"
#include "UUserDialogs.h"
#include "UWindowTexts.h"
#include "UWizardEnvironment.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

// The context of the texts for translators.
struct TReplaceCheck
{
    Q_DECLARE_TR_FUNCTIONS(TReplaceCheck)
};

bool replaces(const std::string &loadType)
{
    // The comparison ignores case but not spaces: "REPLACE" matches, " replace" does not.
    return LowerCase(loadType) == "replace";
}

} // namespace

QString TargetLoadType(const TConvertSession &session)
{
    std::string loadType;
    // Tables into collections keep it in the container, one collection in its options.
    if (const auto *contain = session.TargetContain<const TMongoCollectionsContainOptions>())
        loadType = contain->LoadType;
    else if (const auto *dest = session.Target<const TMongoCollectionDestOptions>())
        loadType = dest->LoadType;
    else
        return QString();
    // Upsert and Replicate are checked first, and anything else that is not Replace reads as
    // Append, so an empty or unknown load type on a MongoDB target gives "Append".
    if (LowerCase(loadType) == "upsert")
        return QStringLiteral("Upsert");
    if (TMongoCollectionDestOptions::IsReplicate(loadType))
        return QStringLiteral("Replicate");
    return replaces(loadType) ? QStringLiteral("Replace") : QStringLiteral("Append");
}

QString LoadTypeText(const QString &loadType)
{
    if (loadType == "Replace")
        return TReplaceCheck::tr(
            "Load Type: Replace (the collection's documents are replaced by the rows of "
            "the run)");
    if (loadType == "Upsert")
        return TReplaceCheck::tr(
            "Load Type: Upsert (each row replaces the collection's document with its _id, or "
            "is added where there is none)");
    if (loadType == "Replicate")
        return TReplaceCheck::tr(
            "Load Type: Replicate (continuous: the tables are copied, then every insert, update "
            "and delete of the source's binary log is applied until the run is stopped)");
    if (loadType == "Append")
        return TReplaceCheck::tr(
            "Load Type: Append (the rows of the run are added to the collection's "
            "documents)");
    // Any other value, including the empty one TargetLoadType returns for a non-MongoDB target,
    // gives no text.
    return QString();
}

std::vector<std::string> ReplaceTargets(TConvertSession &session)
{
    std::vector<std::string> collections;
    for (int index = 0; index < session.ItemCount(); ++index) {
        try {
            // Target below is read after this call, so it reflects the item just configured.
            session.ConfigureItem(index);
        } catch (const std::exception &error) {
            // The run reports an item that cannot be configured; the others are still looked at.
            TLog::GetLogger("Global").Debug("Replace check, item " + std::to_string(index) + ": " +
                                            error.what());
            continue;
        }
        const auto *dest = session.Target<const TMongoCollectionDestOptions>();
        // Items without a MongoDB collection target, not set to Replace, with no collection name,
        // or naming a collection already listed are skipped. Items A, B, A give {A, B} in the
        // order first seen.
        if (!dest || !replaces(dest->LoadType) || dest->Collection.empty() ||
            std::find(collections.begin(), collections.end(), dest->Collection) !=
                collections.end())
            continue;
        collections.push_back(dest->Collection);
    }
    return collections;
}

std::vector<TFilledCollection> FilledCollections(const std::vector<std::string> &collections,
                                                 TMongoConnection &connection)
{
    std::vector<TFilledCollection> filled;
    TMongoWire *wire = connection.Wire();
    // Without a wire nothing is counted, the question comes out empty, and the run goes on without
    // asking.
    if (!wire)
        return filled;
    for (const std::string &collection : collections) {
        const PBSONDocument reply = wire->Command(BuildBSONDocument({"count", collection}));
        double documents = 0;
        // A reply whose "n" is missing or not a number, or is zero, leaves the collection out; the
        // count is converted from double to int64.
        if (reply->GetElement("n").TryNumber(documents) && documents > 0)
            filled.push_back({collection, static_cast<int64_t>(documents)});
    }
    return filled;
}

QString ReplaceQuestion(const std::vector<TFilledCollection> &filled)
{
    if (filled.empty())
        return QString();
    // One collection gets a single sentence; several get one line each, with %n choosing the
    // plural form from the count.
    if (filled.size() == 1)
        return TranslateCount("TReplaceCheck",
                              QT_TRANSLATE_N_NOOP("TReplaceCheck",
                                                  "The collection \"%1\" holds %n documents. "
                                                  "Replace removes them and loads the rows of "
                                                  "this run in their place. Run it?"),
                              filled[0].Documents)
            .arg(QString::fromStdString(filled[0].Collection));
    QStringList lines;
    for (const TFilledCollection &collection : filled)
        lines.append(TranslateCount("TReplaceCheck",
                                    QT_TRANSLATE_N_NOOP("TReplaceCheck", "\"%1\": %n documents"),
                                    collection.Documents)
                         .arg(QString::fromStdString(collection.Collection)));
    return TReplaceCheck::tr(
               "Replace removes the documents of these collections and loads the rows of this "
               "run in their place:\n%1\nRun it?")
        .arg(lines.join('\n'));
}

void ConfirmReplace(TWizardEnvironment &environment, QWidget *page, TConvertSession &session,
                    std::function<void()> proceed)
{
    // Only Replace is checked; every other load type calls proceed at once, on the calling thread.
    if (TargetLoadType(session) != "Replace") {
        proceed();
        return;
    }
    // The results live in shared pointers because the steps finish after this function has
    // returned. The session, environment and connection are captured by reference, so they must
    // outlive both steps.
    auto collections = std::make_shared<std::vector<std::string>>();
    auto filled = std::make_shared<std::vector<TFilledCollection>>();
    TMongoConnection &connection = environment.Target.GetConnection();
    // Not being able to look is no reason to refuse the run: the run itself meets the same
    // server and reports what is wrong.
    auto goOn = [proceed](std::exception_ptr error) {
        TLog::GetLogger("Global").Warn("Replace check: " +
                                       TWizardEnvironment::ErrorText(error).toStdString());
        proceed();
    };
    // Configuring an item reads both sides: the source's on its worker, the destination's
    // (collection lists and fields) over a connection of the check's own.
    const TWizardEnvironment::TTargetLogon target = environment.CopyTargetLogon();
    environment.Ask(
        page, environment.SourceWorker,
        [&session, collections, target] {
            const TMongoRunConnection own(*target.Logon, target.Connected,
                                          session.DestSetOptions());
            *collections = ReplaceTargets(session);
        },
        [&environment, page, collections, filled, &connection, proceed, goOn] {
            // The counting step starts only from the completion of the first step, so it always
            // sees the finished collection list.
            environment.Ask(
                page, environment.TargetWorker,
                [collections, filled, &connection] {
                    *filled = FilledCollections(*collections, connection);
                },
                [&environment, page, filled, proceed] {
                    const QString question = ReplaceQuestion(*filled);
                    // An empty question means nothing filled would be replaced, so the run
                    // proceeds without asking; answering No leaves proceed uncalled.
                    if (question.isEmpty() || environment.Dialogs.Confirm(page, question))
                        proceed();
                },
                goOn);
        },
        goOn);
}
