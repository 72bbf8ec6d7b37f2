#pragma once

#include "UObject.h"

#include <string>

class TConvertStatus;

// Turns a run's events into text for a person.
class TOutputer : public TObject
{
public:
    // Empty: no file.
    std::string FileName;

    virtual void Attach() = 0;
    virtual void Clear() {}
    // Appends the text to FileName as one log line (bracketed timestamp, blank, text); fails
    // with EInOutError when the file cannot be written.
    virtual void Message(const std::string &text);
};

// Receives the events of a converter's status object.
class TConvertOutputer : public TOutputer
{
public:
    TConvertStatus *Status() const { return m_status; }
    void SetStatus(TConvertStatus *status) { m_status = status; }

    // Binds the status events to the five handlers.
    void Attach() override;

    virtual void HandleError(TConvertStatus &status) = 0;
    virtual void HandleMessage(TConvertStatus &status) = 0;
    virtual void HandleStart(TConvertStatus &status) = 0;
    virtual void HandleEnd(TConvertStatus &status) = 0;
    virtual void HandleProgress(TConvertStatus &status) = 0;

private:
    TConvertStatus *m_status = nullptr;
};
