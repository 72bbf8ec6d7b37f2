#pragma once

#include "UMruList.h"

#include <memory>
#include <string>

// The file conventions of one convert kind: where its recent files are listed, the file
// dialog filter, the default extension (without the point) and the main section.
struct TSessionFileSetting
{
    std::string MruKey;
    std::string Filter;
    std::string DefaultExt;
    std::string Section;
};

// Registry key under which every kind keeps its recent-files list.
inline constexpr const char *RecentSessionsRootKey = "Software\\Dravenly\\Tarvelox\\";

// A task the user saves into a file and opens again.
class TTaskSession
{
public:
    virtual ~TTaskSession() = default;

    TMruList RecentFiles;
    std::string Filter;
    std::string DefaultExt;
    std::string Section;
    // The file last loaded from or saved to; empty for a new session.
    std::string FileName;

    // Keeps a ".bak" copy of an existing file, then writes the session into it.
    virtual void SaveAs(const std::string &fileName);
    virtual void Load(const std::string &fileName);
    virtual bool SameAs(const TTaskSession &other) const = 0;
    virtual void SaveToFile(const std::string &fileName) = 0;
    virtual bool IsBlank() const = 0;
    // A new session of the same kind, not loaded.
    virtual std::unique_ptr<TTaskSession> Clone() const = 0;
    virtual std::string Describe() const = 0;

    void ApplyFileSetting(const TSessionFileSetting &setting);
    // True for a new session; otherwise whether the file's content differs from this session.
    bool HasChanged() const;
    // FileName when set, otherwise Describe.
    std::string DisplayName() const;
    // Section, "Convert" when empty.
    std::string MainSection() const;

protected:
    // Reads the models from the file without touching FileName or the recent files.
    virtual void LoadContent(const std::string &fileName) = 0;
};
