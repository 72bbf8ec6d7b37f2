#pragma once

#include "UOutputer.h"
#include "USessionObjectFactory.h"

// The outputer of the command line: every event becomes a line of the run's log file.
class TLogConvertOutputer : public TConvertOutputer, public ILogFileOutputer
{
public:
    void SetLogFileName(const std::string &logFileName) override { FileName = logFileName; }

    void HandleError(TConvertStatus &status) override;
    void HandleMessage(TConvertStatus &status) override;
    void HandleStart(TConvertStatus &status) override { (void)status; }
    void HandleEnd(TConvertStatus &status) override;
    void HandleProgress(TConvertStatus &status) override { (void)status; }
};
