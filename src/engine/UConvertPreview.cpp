/*
 * Previews a session's first item by running a new dry-run converter over it with the given row
 * and record limits. It then copies what the converter kept, refused and read into the result,
 * even when the conversion threw. A session whose item is not a TConvertItem throws before
 * anything is read.
 */
#include "UConvertPreview.h"

#include "UConvertItem.h"
#include "UConvertSession.h"
#include "UExceptions.h"
#include "URttiUtil.h"
#include "USourceOptions.h"

TConvertPreview PreviewConvert(TConvertSession &session, int rows, int records)
{
    auto *item = session.Item<TConvertItem>();
    if (!item)
        throw EInvalidOperation(
            TRttiUtil::CastErrorText("TConvertItem", session.ConvertItem().ClassName()));
    TConvertPreview preview;
    // A session with no items gives an empty preview: RowsRead 0, no records and no failure.
    if (session.ItemCount() == 0)
        return preview;
    session.ConfigureItem(0);
    preview.ItemName = session.CurrentSourceOptions().GetItemName();
    TGridDataConverter converter;
    converter.SetConvertItem(item);
    converter.SetDryRun(true);
    converter.SetPreview(rows, records);
    try {
        converter.Convert();
    } catch (const std::exception &error) {
        // What was read before the failure is shown beside it.
        preview.Failure = error.what();
    }
    preview.Records = converter.KeptRecords();
    preview.Rejected = converter.RejectReasons();
    preview.RowsRead = converter.TakenRows();
    return preview;
}
