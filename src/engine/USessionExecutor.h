#pragma once

#include "UObject.h"

class TTaskSession;
class TOutputer;

// Runs a loaded session from its first item to its last.
class TSessionExecutor : public TObject
{
public:
    TTaskSession *Session() const { return m_session; }
    TOutputer *Outputer() const { return m_outputer; }

    virtual void SetSession(TTaskSession *session) { m_session = session; }
    // True when the run completed, whatever the item outcomes.
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    // Stop as a signal's watcher asks for it, from another thread: the run ends the same way,
    // but only its flags are touched, never its outputer.
    virtual void RequestStop() { Stop(); }
    // Whether the last run converted every item whole; the command line turns it into its
    // exit code.
    virtual bool AllItemsSucceeded() const { return false; }

    void SetOutputer(TOutputer *outputer) { m_outputer = outputer; }

private:
    TTaskSession *m_session = nullptr;
    TOutputer *m_outputer = nullptr;
};
