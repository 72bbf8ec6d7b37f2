/*
 * Writes a run's errors, messages and closing summary as lines through Message, which appends them
 * to the log file in FileName; start and progress events add nothing.
 */
#include "ULogConvertOutputer.h"

#include "UConvertStatus.h"
#include "UStringUtils.h"
#include "UValueTextHelpers.h"

void TLogConvertOutputer::HandleError(TConvertStatus &status)
{
    Message(status.ErrorText);
}

void TLogConvertOutputer::HandleMessage(TConvertStatus &status)
{
    Message(status.Message);
}

void TLogConvertOutputer::HandleEnd(TConvertStatus &status)
{
    std::string text = CountText(status.RowCount, "records") +
                       "    Elapsed: " + FormatElapsedTime(status.Elapsed(), true);
    if (status.ErrorCount > 0)
        text += ".  " + CountText(status.ErrorCount, "rows") + " can not convert.";
    // The source and destination descriptions are logged only as a pair, each on its own line,
    // before the summary.
    if (!status.SourceDesc.empty() && !status.DestDesc.empty()) {
        Message(status.SourceDesc);
        Message(status.DestDesc);
    }
    Message(text);
}
