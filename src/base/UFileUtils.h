#pragma once

#include <string>
#include <string_view>

// Folders end with "/" where the original returned a trailing backslash.

// The per-user configuration folder of a name (XDG config folder + name + "/"), created when
// missing; fails with "Cannot create \"<folder>\"".
std::string GetConfigFolder(std::string_view name);
std::string GetExceptionLogFile(std::string_view name);
// The user's documents folder, without trailing separator.
std::string GetDocumentsFolder();

// Creates or overwrites the file with the text and a line break; nothing for an empty name.
void WriteTextFile(std::string_view text, const std::string &fileName);
// The mode of files that may hold secrets (session files, the settings file, known_hosts),
// and of the scripts that run such sessions.
inline constexpr unsigned PrivateFilePermissions = 0600;
inline constexpr unsigned PrivateScriptPermissions = 0700;

// Writes the bytes into a new file beside the target and renames it over the target, so that
// readers see either the old file whole or the new one whole; the new file has the permission
// bits given (e.g. 0600) before its first byte is written. On a failure the temporary file is
// removed, the target is left as it was, and EInOutError names the file and the reason.
void WriteFileAtomically(const std::string &fileName, std::string_view bytes,
                         unsigned permissions);
// The permission bits of an existing regular file, else the ones given: what a re-save keeps.
unsigned FilePermissionsOr(const std::string &fileName, unsigned permissionsOfNewFile);
// Writes an empty line to the file (a new file gets PrivateFilePermissions); answers an empty
// text or the failure's message.
std::string TestFileCreation(const std::string &fileName);
// Appends the text and a line break, creating the file when missing.
void AppendLine(std::string_view text, const std::string &fileName);
// The whole file, its lines joined with "\r\n"; fails with EInOutError when unreadable.
std::string ReadTextFile(const std::string &fileName);
// The whole file as bytes; fails with EInOutError when unreadable.
std::string ReadFileBytes(const std::string &fileName);
bool FileExists(const std::string &fileName);
bool FolderExists(const std::string &folder);
// Creates each missing level of the path; false when a level cannot be created.
bool ForceFolders(const std::string &path);
// A name (of a table, query or collection) made into one safe component of a file name: path
// separators and control characters become "_", a name of dots alone ("." or "..") gets a
// "_" in front, and a name over 200 bytes is cut at a whole UTF-8 character, leaving room
// for what is added to it. A file named so stays inside the folder it is put in.
std::string SafeFileNameComponent(std::string_view name);
// The file name part of a path without its extension.
std::string FileTitle(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);
// The extension with its point, or empty.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view extension);
std::string ExpandFileName(std::string_view path);
