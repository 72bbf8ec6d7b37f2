#pragma once

#include "UGridDataConverter.h"
#include "USessionExecutor.h"
#include "UStringList.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>

class TConvertSession;
class TConvertOutputer;
class TBatchOutputer;
class TItemVerifier;

// Item outcomes as the batch outputers receive them.
inline constexpr const char *ItemSuccess = "Success";
inline constexpr const char *ItemPartly = "Partly";
inline constexpr const char *ItemFailed = "Failed";
// An item that converted completely but whose check (verify) found a difference, could not
// be made, or was stopped: what the check came to is part of the item's result.
inline constexpr const char *ItemDiffers = "Differs";
inline constexpr const char *ItemNotVerified = "Not verified";
inline constexpr const char *ItemVerifyStopped = "Not verified, stopped";

// Runs a convert session item by item with one converter; a failing item never stops the next.
class TConvertSessionExecutor : public TSessionExecutor
{
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    // The session must be a TConvertSession whose item is the engine's TConvertItem.
    void SetSession(TTaskSession *session) override;
    bool Execute() override;
    // Ends the current item after its row; no further item starts. May be called from another
    // thread than the one running Execute.
    void Stop() override;
    void RequestStop() override;
    // Takes back a stop before the executor runs again.
    void ClearStop();
    bool AllItemsSucceeded() const override;
    virtual void ConvertAll();

    // Not owned; absent on the command line and for 1-to-1 sessions.
    void SetBatchOutputer(TBatchOutputer *batchOutputer) { m_batchOutputer = batchOutputer; }
    // In window mode the session is dumped before the run and errors end in one dialog.
    void SetGUIMode(bool guiMode) { m_guiMode = guiMode; }
    // Reads and checks every row of every item as a run would, writes nothing, and reports
    // per item the rows that would be rejected, by reason. Items with such rows fail.
    void SetDryRun(bool dryRun) { m_converter->SetDryRun(dryRun); }

    // Checks each item that converted completely against its destination (not in a dry
    // run); not owned, null: no check.
    void SetVerifier(TItemVerifier *verifier) { m_verifier = verifier; }
    // Items of the last run whose check found a difference or could not be made.
    const TStringList &UnverifiedItems() const { return m_unverified; }

    TGridDataConverter &Converter() const { return *m_converter; }
    bool Stopped() const { return m_stopped; }
    int ItemCount() const { return m_itemCount; }
    int Total() const { return m_total; }
    // Names of the items of the last run, by outcome; "Partly" counts as failed.
    const TStringList &FailedItems() const { return m_failed; }
    const TStringList &SucceededItems() const { return m_succeeded; }

private:
    void dumpSession();
    // Points the session at item i and answers its name; false, with the failure reported and
    // the item counted as failed, when that fails.
    bool configureItem(int i, std::string &itemName);
    // Runs the converter over the current item; false, with the failure reported, when the
    // item failed.
    bool convertItem(const std::string &itemName);
    // The run's totals, and of several items how many went which way.
    void sayTotals(const std::string &noun);
    void say(const std::string &text);
    // After a stop within an item: whether the rows written so far stay in the target.
    void sayStoppedTarget();
    // What became of the item's indexes; of a dry run's item what was read and what would be
    // rejected, by reason.
    void sayItemNotes();
    // After an item converted completely: the verifier's findings, the item counted in
    // m_unverified when it differs, cannot be checked or the check was stopped. Answers the
    // item's result.
    std::string verifyItem(const std::string &itemName);
    // A query session whose file asks for indexes: why it makes none.
    void sayNoQueryIndexes();
    void reportFailure(const std::exception &error, const std::string &place);
    void reportItemResult(const std::string &outcome);

    std::atomic<bool> m_stopped = false;
    bool m_guiMode = false;
    bool m_ran = false;
    int m_itemCount = 0;
    int m_attempted = 0;
    int m_total = 0;
    TConvertSession *m_convertSession = nullptr;
    std::unique_ptr<TGridDataConverter> m_converter;
    TConvertOutputer *m_convertOutputer = nullptr;
    TBatchOutputer *m_batchOutputer = nullptr;
    TItemVerifier *m_verifier = nullptr;
    TStringList m_unverified;
    TStringList m_failed;
    TStringList m_succeeded;
};
