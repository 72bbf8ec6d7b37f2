#pragma once

#include "ULog.h"

#include <string>
#include <vector>

// Collects the lines a logger writes while it lives.
class TLogCapture
{
public:
    explicit TLogCapture(const std::string &loggerName = "Global");
    ~TLogCapture();
    // Lines (without timestamp) that contain the text, at the level when one is given.
    int Count(const std::string &text) const;
    int CountAt(const char *levelPrefix) const;
    bool Has(const std::string &text) const { return Count(text) > 0; }
    std::vector<std::string> Lines() const;

private:
    TLogger &m_logger;
    TMemoryLogAppender m_appender;
};
