/*
 * Runs test shell commands with no stdin, captures their combined stdout and stderr, and
 * single-quotes text so the shell passes it on literally.
 */
#include "ServerCommand.h"

#include <sys/wait.h>

#include <cstdio>

std::string ShellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (const char character : text) {
        // Each embedded quote closes the quoting, adds an escaped quote and reopens it, so it's
        // becomes 'it'\''s'.
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    quoted += "'";
    return quoted;
}

TCommandResult RunCommand(const std::string &commandLine)
{
    TCommandResult result;
    // Reading stdin from /dev/null keeps a command from blocking on input, and stderr is merged
    // into the captured pipe.
    const std::string withErrors = commandLine + " </dev/null 2>&1";
    FILE *pipe = popen(withErrors.c_str(), "r");
    if (!pipe) {
        result.Output = "popen failed";
        return result;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.Output.append(buffer, count);
    const int status = pclose(pipe);
    // ExitCode keeps its initial value if pclose fails or the child did not exit normally, such as
    // when a signal killed it.
    if (status != -1 && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    return result;
}
