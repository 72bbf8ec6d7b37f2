#pragma once

#include <atomic>
#include <string_view>

// The ground layer stands below the loggers, yet two of its failures belong in the log: a class
// name that no unit registered (logged, then raised) and an INI file that its destructor could
// not save (which cannot be raised). They go to this error writer, which the logging layer
// points at the logger "Global" when its loggers come into being; start-up does that before
// any other code runs. Without a writer the lines go nowhere, as on a logger without appenders.
class TBaseLog
{
public:
    using TErrorWriter = void (*)(std::string_view message);

    static void SetErrorWriter(TErrorWriter writer) { s_errorWriter.store(writer); }
    static void Error(std::string_view message)
    {
        if (const TErrorWriter writer = s_errorWriter.load())
            writer(message);
    }

private:
    static inline std::atomic<TErrorWriter> s_errorWriter = nullptr;
};
