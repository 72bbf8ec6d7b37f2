#pragma once

#include "UItemVerifier.h"

// verify=1: holds each item a run of MySQL tables into MongoDB collections converted against
// the source, read again (TMongoVerifier).
//
// Which counts are honest depends on what the collection holds besides the run's rows:
// - A key going to _id: every row of the run's range (the split run's part and the rows from
//   the incremental mark on, ANDed, as the run read them) must find the document of its _id,
//   whatever the Load Type; a Replace, an Append into a collection that held documents
//   before, an Upsert and each part of a split run are all held to exactly their own rows
//   so. Documents no row of the whole table has are counted apart (orphans: rows deleted
//   from the source, which Append and Upsert runs never remove, or documents of other
//   origin); they are told, not counted as a difference.
// - No key going to _id: the documents of a run cannot be told from others. A Replace owns
//   the whole collection, whose count must be the source's; otherwise the rows the run wrote
//   are compared with the source's count.
class TRunVerifier : public TItemVerifier
{
public:
    TVerifyOutcome Verify(TConvertItem &item, int64_t rowsWritten,
                          const std::function<void(const std::string &)> &say) override;
};
