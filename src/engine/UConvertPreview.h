#pragma once

#include "UGridDataConverter.h"

#include <string>
#include <vector>

class TConvertSession;

// What the first rows of a session's first item become, read and checked as a dry run reads
// them: the records as the writer would store them, and the rows it would refuse, by reason.
struct TConvertPreview
{
    std::string ItemName;
    std::vector<std::string> Records;
    std::vector<TGridDataConverter::TRejectReason> Rejected;
    // Rows read, kept or refused.
    int RowsRead = 0;
    // Why the item could not be read to the end of the preview's rows; empty when it was.
    std::string Failure;
};

// Reads at most rows rows of the session's first item and keeps the first records of them.
// Nothing is written to the destination. The session must be prepared as for a run.
TConvertPreview PreviewConvert(TConvertSession &session, int rows, int records);
