#pragma once

#include <string>

// Reports one line per item of a set conversion: source, result, rows, destination.
class TBatchOutputer
{
public:
    virtual ~TBatchOutputer() = default;
    virtual void SetSource(const std::string &text) = 0;
    // "Success", "Partly" or "Failed"; for an item that converted completely and was
    // checked (verify), the check's word in place of "Success" where it found a difference,
    // could not be made or was stopped ("Differs", "Not verified", "Not verified, stopped").
    virtual void SetResult(const std::string &text) = 0;
    virtual void SetRows(int count) = 0;
    virtual void SetDest(const std::string &text) = 0;
    virtual void Begin() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void End(int totalRows) = 0;
    virtual void ShowNotify(const std::string &text) = 0;
};
