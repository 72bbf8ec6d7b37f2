#pragma once

#include "UBatchOutputer.h"
#include "UProgressMonitor.h"

#include <memory>
#include <string>

// Shows the items of a set conversion as progress: items finished without failure out of the
// item count, in the set's noun.
class TProgressBatchOutputer : public TBatchOutputer
{
public:
    TProgressBatchOutputer();
    ~TProgressBatchOutputer() override;

    // noun: the set noun ("tables").
    void Setup(IProgressDisplay *display, const std::string &noun);
    TGUIProgressMonitor &Monitor() const { return *m_monitor; }

    void SetSource(const std::string &text) override;
    void SetResult(const std::string &text) override;
    void SetRows(int count) override;
    void SetDest(const std::string &text) override;
    void Begin() override;
    void SetItemCount(int count) override;
    void End(int totalRows) override;
    void ShowNotify(const std::string &text) override;

    const std::string &Source() const { return m_source; }
    const std::string &Dest() const { return m_dest; }
    int Done() const { return m_done; }
    int Rows() const { return m_rows; }
    int Total() const { return m_total; }

private:
    void update();

    std::unique_ptr<TGUIProgressMonitor> m_monitor;
    std::string m_source;
    std::string m_dest;
    int m_done = 0;
    int m_rows = 0;
    int m_total = 0;
};
