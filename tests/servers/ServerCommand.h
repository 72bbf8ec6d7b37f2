#pragma once

#include <string>

// Runs helper programs (python, ssh) against the test servers from the smoke tests.
struct TCommandResult
{
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};

// One shell word, whatever the text holds.
std::string ShellQuote(const std::string &text);
TCommandResult RunCommand(const std::string &commandLine);
