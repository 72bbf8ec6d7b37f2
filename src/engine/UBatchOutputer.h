#pragma once

#include <string>

// Reports one line per item of a set conversion: source, result, rows, destination.
class TBatchOutputer
{
public:
    virtual ~TBatchOutputer() = default;
    virtual void SetSource(const std::string &text) = 0;
    // "Success", "Partly" or "Failed".
    virtual void SetResult(const std::string &text) = 0;
    virtual void SetRows(int count) = 0;
    virtual void SetDest(const std::string &text) = 0;
    virtual void Begin() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void End(int totalRows) = 0;
    virtual void ShowNotify(const std::string &text) = 0;
};
