#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TConvertItem;

// What checking a converted item against its destination found.
enum class TVerifyOutcome
{
    // The counts agree and every sampled row reads back as it was written.
    Verified,
    // A count or a sampled value differs; the lines told say where.
    Differs,
    // The item cannot be checked so (a window of rows, no key); the lines told say why.
    Skipped,
    // The run was asked to stop (Stop, a signal) while the check read: nothing is known.
    Stopped,
};

// Checks an item after it converted completely: the source and destination sides know how to
// read back what the run wrote, which the engine does not, so the application provides one.
class TItemVerifier
{
public:
    virtual ~TItemVerifier() = default;
    // The item as the converter left it (its reader closed, its writer after AfterWork);
    // rowsWritten: the rows the run stored, -1 for a dry run, which holds the destination as
    // it stands against the source. Findings go to say, a line each. Throws when the
    // check itself fails (a server gone): the item then counts as not verified.
    virtual TVerifyOutcome Verify(TConvertItem &item, int64_t rowsWritten,
                                  const std::function<void(const std::string &)> &say) = 0;

    // Asked while a check reads, between its rows and documents: true once the run is to
    // stop; the check then ends, answering Stopped. Set by the run; empty: never.
    std::function<bool()> StopRequested;
};
