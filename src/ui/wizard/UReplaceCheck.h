#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;
class TConvertSession;
class TMongoConnection;
class TWizardEnvironment;

// How the session fills its target collections: "Replace" or "Append" (any load type other
// than "replace" appends); empty for a target that has no load type.
QString TargetLoadType(const TConvertSession &session);

// The summary page's line about the load type.
QString LoadTypeText(const QString &loadType);

struct TFilledCollection
{
    std::string Collection;
    int64_t Documents = 0;
};

// The collections a run of the session would replace that hold documents now. Walks the
// session's items (the run configures each item again) and asks the server: call it on the
// wizard's worker.
std::vector<TFilledCollection> FilledReplaceTargets(TConvertSession &session,
                                                    TMongoConnection &connection);

// The question before a run that replaces documents; empty when nothing would be replaced.
QString ReplaceQuestion(const std::vector<TFilledCollection> &filled);

// Before a run: when it would replace collections that hold documents, asks the user; true to
// go on. A failure to look (the server is away) lets the run go on and report it.
bool ConfirmReplace(TWizardEnvironment &environment, QWidget *page, TConvertSession &session);
