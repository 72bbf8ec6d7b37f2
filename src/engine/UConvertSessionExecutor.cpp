/*
 * Drives a convert session. Execute checks the session and the outputer, then ConvertAll walks the
 * items in order, configuring, converting, calling the session's after-item hook and optionally
 * verifying each one, and ends by reporting the totals and marking the items that succeeded as
 * converted. One converter, created in the constructor and bound to the session's item in
 * SetSession, serves every item, so its Status holds the counts of the latest item. A failure
 * while configuring, converting or verifying is caught for that item, reported, and recorded in
 * m_failed or m_unverified, and the loop goes on. Only m_stopped ends the loop early, and Stop and
 * RequestStop may set it from another thread.
 */
#include "UConvertSessionExecutor.h"

#include "UBatchOutputer.h"
#include "UConvertItem.h"
#include "UConvertMiscOptions.h"
#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UExceptionStat.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UItemVerifier.h"
#include "ULog.h"
#include "UOutputer.h"
#include "URttiUtil.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"
#include "UStringUtils.h"

#include <cstdio>

namespace {

// All of the executor's diagnostics go to the logger named Global.
TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

} // namespace

TConvertSessionExecutor::TConvertSessionExecutor()
    : m_converter(std::make_unique<TGridDataConverter>())
{}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession *session)
{
    // Both checks come before the base class is given the session, so a rejected session leaves
    // the executor's session and converter as they were.
    auto *convertSession = dynamic_cast<TConvertSession *>(session);
    if (!convertSession)
        throw EInvalidOperation("TConvertSessionExecutor.SetSession: not a convert session");
    auto *item = convertSession->Item<TConvertItem>();
    if (!item)
        throw EInvalidOperation(
            TRttiUtil::CastErrorText("TConvertItem", convertSession->ConvertItem().ClassName()));
    TSessionExecutor::SetSession(session);
    m_convertSession = convertSession;
    m_converter->SetConvertItem(item);
}

// Saves the session to a file named recent with the session's default extension in the config
// folder, then logs that file's text. A file that cannot be created or saved only yields a debug
// line; it never stops the run.
void TConvertSessionExecutor::dumpSession()
{
    const std::string fileName =
        GetConfigFolder("Tarvelox") + "recent." + m_convertSession->DefaultExt;
    const std::string failure = TestFileCreation(fileName);
    if (!failure.empty()) {
        globalLog().Debug("Cannot create template session file \"" + fileName + "\": " + failure);
        return;
    }
    try {
        m_convertSession->SaveToFile(fileName);
        globalLog().Debug(ReadTextFile(fileName));
    } catch (const std::exception &error) {
        globalLog().Debug(std::string("Cannot dump session file: ") + error.what());
    }
}

bool TConvertSessionExecutor::Execute()
{
    // m_ran is cleared first so that AllItemsSucceeded answers false for a run that throws before
    // ConvertAll returns.
    m_ran = false;
    bool result = false;
    if (m_guiMode && m_convertSession)
        dumpSession();
    try {
        if (!m_convertSession)
            throw EInvalidOperation("TConvertSessionExecutor.Execute: no session");
        m_itemCount = m_convertSession->ItemCount();
        if (m_batchOutputer) {
            m_batchOutputer->Begin();
            m_batchOutputer->SetItemCount(m_itemCount);
        }
        m_convertOutputer = dynamic_cast<TConvertOutputer *>(Outputer());
        if (!m_convertOutputer)
            throw EInvalidOperation(TRttiUtil::CastErrorText(
                "TConvertOutputer", Outputer() ? Outputer()->ClassName() : "nil"));
        // The outputer is handed the converter's own status object, which the converter reuses for
        // every item.
        m_convertOutputer->SetStatus(&m_converter->Status());
        m_convertOutputer->Attach();
        ConvertAll();
        result = true;
    } catch (const std::exception &error) {
        if (Outputer())
            Outputer()->Message(error.what());
        globalLog().Error(std::string("In TConvertSessionExecutor.Execute, ") + error.what());
    }
    m_ran = result;
    // Runs whether or not the run threw.
    TExceptionStat::ReportIfAny("Convert Has Exception.");
    return result;
}

bool TConvertSessionExecutor::AllItemsSucceeded() const
{
    // A run stopped between two items converted whole items only, but not all of them.
    return m_ran && m_failed.IsEmpty() && m_attempted == m_itemCount;
}

void TConvertSessionExecutor::say(const std::string &text)
{
    // Sends the text to the outputer and to the debug log. The outputer is used unchecked.
    Outputer()->Message(text);
    globalLog().Debug(text);
}

void TConvertSessionExecutor::ConvertAll()
{
    TConvertSession &session = *m_convertSession;
    TConvertStatus &status = m_converter->Status();
    const std::string noun = TConvertTypeOptions::SetNoun(session.ConvertTypeOptions().SourceType);
    // The counters and name lists are cleared for each run, so the public accessors describe only
    // the last run.
    m_total = 0;
    m_attempted = 0;
    m_failed.Clear();
    m_succeeded.Clear();
    m_unverified.Clear();
    say("Start Convert");
    if (m_converter->DryRun())
        say("Dry run: every row is read and checked; nothing is written to the target.");
    // m_stopped is read before each item starts, so a stop lets the current item finish its own
    // stop handling and then ends the loop. m_attempted counts every item entered, including those
    // that fail to configure.
    for (int i = 0; i < m_itemCount && !m_stopped; ++i) {
        ++m_attempted;
        std::string itemName;
        if (!configureItem(i, itemName))
            continue;
        const bool canConvert = session.ItemCanConvert();
        // When convertItem fails, it has already reported the item and added it to m_failed, so
        // the loop skips the after-item hook and goes on.
        if (canConvert && !convertItem(itemName))
            continue;
        try {
            // A failing after-item hook is only logged; the item's result does not change.
            session.AfterConvertItem(i);
        } catch (const std::exception &error) {
            globalLog().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) +
                              "): " + error.what());
        }
        // An item that was not converted adds nothing: the status still holds the counts of
        // the item before it.
        if (canConvert && status.RowsInDestination)
            m_total += status.RowCount;
        // Partly means the converter was stopped within the item or some rows were rejected.
        // Either one puts the item in m_failed, even though rows may have been written.
        const bool partly = m_converter->IsStopped() || status.ErrorCount > 0;
        if (partly)
            m_failed.Add(itemName);
        else
            m_succeeded.Add(itemName);
        // Only what was written whole can be held against its source; a dry run holds the
        // target as it stands against it. The item's result waits for the check's.
        std::string result = partly ? ItemPartly : ItemSuccess;
        if (canConvert && !partly && m_verifier)
            result = verifyItem(itemName);
        reportItemResult(result);
    }
    // The flag is cleared once the loop ends, so a later Execute starts unstopped.
    m_stopped = false;
    sayTotals(noun);
    if (m_batchOutputer)
        m_batchOutputer->End(m_total);
    // m_succeeded is filled before the verify, so an item whose check found differences is marked
    // converted all the same.
    session.SourceSetOptions().MarkConverted(m_succeeded);
}

bool TConvertSessionExecutor::configureItem(int i, std::string &itemName)
{
    TConvertSession &session = *m_convertSession;
    try {
        session.ConfigureItem(i);
        itemName = session.CurrentSourceOptions().GetItemName();
        return true;
    } catch (const std::exception &error) {
        reportFailure(error, "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
        // When ConfigureItem throws, itemName may still be empty, so the index stands in: item 4
        // becomes "Item on index: 4".
        if (itemName.empty())
            itemName = "Item on index: " + std::to_string(i);
        m_failed.Add(itemName);
        TConvertStatus &status = m_converter->Status();
        // Zeroing the counts makes the printed accounting show zeros rather than the previous
        // item's figures.
        status.ResetCounts();
        say(status.AccountingText());
        return false;
    }
}

bool TConvertSessionExecutor::convertItem(const std::string &itemName)
{
    TConvertStatus &status = m_converter->Status();
    try {
        m_converter->Convert();
    } catch (const std::exception &error) {
        // The converter's Stage, when set, names the failing step and is logged in place of the
        // exception text; DataIndex adds the position.
        const std::string reason =
            m_converter->Stage().empty() ? std::string(error.what()) : m_converter->Stage();
        char text[512];
        // snprintf cuts the line at 511 characters rather than writing past the buffer.
        std::snprintf(text, sizeof text, "MaybeExceptReason: %s , DataIndex: %d. ", reason.c_str(),
                      m_converter->DataIndex());
        globalLog().Debug(text);
        reportFailure(error, "GridDataConverter.Execute");
        m_failed.Add(itemName);
        say(status.AccountingText());
        sayItemNotes();
        sayStoppedTarget();
        // What a failed item wrote is in the destination all the same.
        if (status.RowsInDestination)
            m_total += status.RowCount;
        return false;
    }
    say(status.AccountingText());
    sayItemNotes();
    sayStoppedTarget();
    return true;
}

std::string TConvertSessionExecutor::verifyItem(const std::string &itemName)
{
    say("Verify " + itemName);
    std::string result = ItemNotVerified;
    // Stop and the signals end the check too: it reads the whole range once more.
    m_verifier->StopRequested = [this] { return m_stopped.load(); };
    try {
        const TVerifyOutcome outcome =
            m_verifier->Verify(*m_converter->ConvertItem(),
                               m_converter->DryRun() ? -1 : m_converter->Status().RowCount,
                               [this](const std::string &line) { say(line); });
        if (outcome == TVerifyOutcome::Verified) {
            say("Verify " + itemName + ": verified");
            // StopRequested is cleared on every exit, so the verifier never keeps a lambda that
            // captures this past the check.
            m_verifier->StopRequested = nullptr;
            return ItemSuccess;
        }
        if (outcome == TVerifyOutcome::Skipped) {
            say("Verify " + itemName + ": not verified");
        } else if (outcome == TVerifyOutcome::Stopped) {
            say("Verify " + itemName + ": not verified, stopped");
            result = ItemVerifyStopped;
        } else {
            say("Verify " + itemName + ": differences found");
            result = ItemDiffers;
        }
    } catch (const std::exception &error) {
        say("Verify " + itemName + ": the check failed: " + error.what());
        globalLog().Error("In TConvertSessionExecutor verify " + itemName + ", " + error.what());
    }
    m_verifier->StopRequested = nullptr;
    // Every outcome other than Verified, thrown ones included, ends here and puts the item in
    // m_unverified. After a throw the result stays Not verified.
    m_unverified.Add(itemName);
    return result;
}

void TConvertSessionExecutor::sayNoQueryIndexes()
{
    const TConvertMiscOptions &misc = m_convertSession->MiscOptions();
    // Silent when no indexes were asked for, when the source has indexes to carry over, or in a
    // dry run.
    if (!misc.CreateIndexes || misc.HasSourceIndexes || m_converter->DryRun())
        return;
    say("No indexes created: the rows of a query come from no one table whose indexes could "
        "be carried over (the collection keeps the unique index on _id that every collection "
        "has)");
}

void TConvertSessionExecutor::sayItemNotes()
{
    for (const std::string &line : m_converter->IndexReport())
        say(line);
    sayNoQueryIndexes();
    // The index report and the query note come for every item; the read and reject figures only in
    // a dry run.
    if (!m_converter->DryRun())
        return;
    const TConvertStatus &status = m_converter->Status();
    say("Dry run: " + CountText(status.ReadCount, "rows") + " read, " +
        std::to_string(status.RowCount) + " would be written, " +
        std::to_string(status.ErrorCount) + " would be rejected");
    for (const TGridDataConverter::TRejectReason &reason : m_converter->RejectReasons())
        say(reason.Line());
}

void TConvertSessionExecutor::sayStoppedTarget()
{
    if (!m_converter->IsStopped())
        return;
    const TConvertStatus &status = m_converter->Status();
    std::string target;
    try {
        // A target that cannot describe itself is still reported, as "the target".
        target = m_convertSession->DestDescription();
    } catch (const std::exception &error) {
        globalLog().Debug(std::string("TConvertSessionExecutor target name: ") + error.what());
    }
    const std::string named = target.empty() ? std::string("the target") : "the target " + target;
    // The counts alone read as if the written rows were kept: say which way the target went.
    if (status.RowsInDestination)
        say("The run was stopped: the " + CountText(status.RowCount, "rows") + " written so far " +
            (status.RowCount == 1 ? "stays" : "stay") + " in " + named + ".");
    else
        say("The run was stopped: the load was discarded; " + named + " is unchanged.");
}

void TConvertSessionExecutor::sayTotals(const std::string &noun)
{
    say("Total Convert Records: " + std::to_string(m_total));
    say("End Convert");
    // A single-item run gives only the record total and End Convert; the counts by outcome follow
    // only for two or more items.
    if (m_itemCount <= 1)
        return;
    say("Total " + CountText(m_itemCount, noun));
    say("Converted " + CountText(m_attempted, noun));
    // Derived, not counted: 5 attempted with 2 in m_failed gives 3. This includes items whose
    // verify found differences. Each item enters m_failed at most once, because every failure path
    // leaves the loop.
    say("Succeeded " + CountText(m_attempted - m_failed.Count(), noun));
    say("Failed (partly) " + CountText(m_failed.Count(), noun));
    if (!m_failed.IsEmpty()) {
        say("Failed (partly) " + noun + ":");
        for (const std::string &name : m_failed)
            say(name);
    }
}

void TConvertSessionExecutor::Stop()
{
    m_stopped = true;
    m_converter->Stop();
    if (Outputer())
        Outputer()->Message("Stopped");
}

void TConvertSessionExecutor::RequestStop()
{
    // Sets the same flags as Stop, without the outputer message.
    m_stopped = true;
    m_converter->Stop();
}

void TConvertSessionExecutor::ClearStop()
{
    // Both flags are cleared together, so neither the loop nor the converter begins already
    // stopped.
    m_stopped = false;
    m_converter->ClearStop();
}

void TConvertSessionExecutor::reportFailure(const std::exception &error, const std::string &place)
{
    const std::string message = error.what();
    Outputer()->Message("Convert Failed");
    Outputer()->Message("ConvertSessionExecutor.Convert " + place + " Exception");
    Outputer()->Message(message);
    // One particular message text, once trimmed, adds a hint to close the data file.
    if (Trim(message) == "I/O error 32")
        Outputer()->Message("Please close data file if it is opened in other application.");
    // The batch outputer records the item as Failed before the log line is written.
    reportItemResult(ItemFailed);
    globalLog().Error("In " + place + ", " + message);
}

void TConvertSessionExecutor::reportItemResult(const std::string &outcome)
{
    if (!m_batchOutputer)
        return;
    std::string source;
    std::string dest;
    try {
        source = m_convertSession->SourceDescription();
        dest = m_convertSession->DestDescription();
    } catch (const std::exception &error) {
        // An item that could not be configured may not be able to describe itself either.
        globalLog().Debug(std::string("TConvertSessionExecutor item description: ") +
                          error.what());
    }
    m_batchOutputer->SetSource(source);
    m_batchOutputer->SetResult(outcome);
    // A row count is sent for every result except Failed. The source and destination are sent even
    // when they are left empty because describing them threw.
    if (outcome != ItemFailed)
        m_batchOutputer->SetRows(m_converter->Status().RowCount);
    m_batchOutputer->SetDest(dest);
}
