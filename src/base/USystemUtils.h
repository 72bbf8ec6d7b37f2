#pragma once

#include <string>
#include <string_view>

// The program's version followed by the platform, e.g. "0.1.0.0 (x86_64)".
std::string GetAppVersionText();
// Runs "/bin/sh -c <command>" in the folder and answers its standard output and standard
// error, read through one pipe; waits for the command to end.
std::string RunConsoleCommand(std::string_view command, const std::string &folder);
// True when something already listens on the TCP port of this machine: the port cannot be
// bound on 127.0.0.1 or on 0.0.0.0.
bool IsPortListening(int port);
// The operating system's description for the information texts.
std::string GetOperatingSystemText();

// A logon password may name an environment variable instead of holding the password:
// "env:NAME" (exactly that prefix) stands for the value of NAME when the logon happens, so a
// scheduled job need not store its password anywhere. A password that really begins with
// "env:" is given through a variable itself (the value is never read as a reference again).
inline constexpr std::string_view PasswordReferencePrefix = "env:";
bool IsPasswordReference(std::string_view password);
// The password a logon uses: the variable's value for a reference, else the text as it is.
// Fails with "environment variable NAME is not set" (an Exception) for a missing variable.
std::string ResolvePassword(const std::string &password);

// The name of this machine.
std::string HostName();
// Who this process is among every process that ever ran here: the boot, the PID namespace,
// the PID and the process's start time, as "<boot>/<namespace>/<pid>/<start>". A PID alone
// is not enough: containers reuse PIDs side by side, and a restart reuses them in turn.
std::string ProcessIdentity();
// Whether the process of a ProcessIdentity is still alive, as far as this process can tell:
// answers "alive" whenever the identity is of another boot or namespace, or /proc does not
// show this process's own namespace.
bool ProcessMayBeAlive(const std::string &identity);
