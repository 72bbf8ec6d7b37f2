#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TConvertSession;
class TMongoConnection;
class TWizardEnvironment;

// How the session fills its target collections: "Replace", "Upsert", "Replicate" or "Append"
// (any other load type appends); empty for a target that has no load type.
QString TargetLoadType(const TConvertSession &session);

// The summary page's line about the load type.
QString LoadTypeText(const QString &loadType);

struct TFilledCollection
{
    std::string Collection;
    int64_t Documents = 0;
};

// The collections a run of the session would replace, each once. Walks the session's items
// (the run configures each item again): call it on the source's worker, as the run does.
std::vector<std::string> ReplaceTargets(TConvertSession &session);

// Of those collections, the ones that hold documents now: call it on the target's worker.
std::vector<TFilledCollection> FilledCollections(const std::vector<std::string> &collections,
                                                 TMongoConnection &connection);

// The question before a run that replaces documents; empty when nothing would be replaced.
QString ReplaceQuestion(const std::vector<TFilledCollection> &filled);

// Before a run: when it would replace collections that hold documents, asks the user and
// calls proceed only on Yes. Nothing to replace goes on at once; a failure to look (the server
// is away) goes on too, and the run reports it.
void ConfirmReplace(TWizardEnvironment &environment, QWidget *page, TConvertSession &session,
                    std::function<void()> proceed);
