/*
 * Keeps the file bookkeeping that every kind of task session shares: the file it belongs to, its
 * recent-files list and the file conventions of its kind. SaveAs and Load record the name and add
 * it to the recent files. HasChanged compares the session with a fresh clone that is loaded from
 * that file.
 */
#include "UTaskSession.h"

#include "UExceptions.h"
#include "UFileUtils.h"

#include <filesystem>
#include <system_error>

void TTaskSession::SaveAs(const std::string &fileName)
{
    FileName = fileName;
    if (FileExists(fileName)) {
        std::error_code error;
        // An older backup is overwritten; a failed copy throws before the name reaches the recent
        // files.
        std::filesystem::copy_file(fileName, fileName + ".bak",
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            throw EInOutError("Cannot copy \"" + fileName + "\" to \"" + fileName +
                              ".bak\": " + error.message());
    }
    RecentFiles.Add(fileName);
}

void TTaskSession::Load(const std::string &fileName)
{
    FileName = fileName;
    RecentFiles.Add(fileName);
}

void TTaskSession::ApplyFileSetting(const TSessionFileSetting &setting)
{
    RecentFiles.SetKey(std::string(RecentSessionsRootKey) + setting.MruKey);
    Filter = setting.Filter;
    DefaultExt = setting.DefaultExt;
    Section = setting.Section;
}

bool TTaskSession::HasChanged() const
{
    if (FileName.empty())
        return true;
    // The clone reads the file quietly: comparing must not reorder the recent files.
    std::unique_ptr<TTaskSession> saved = Clone();
    saved->LoadContent(FileName);
    return !saved->SameAs(*this);
}

std::string TTaskSession::DisplayName() const
{
    return FileName.empty() ? Describe() : FileName;
}

std::string TTaskSession::MainSection() const
{
    return Section.empty() ? std::string("Convert") : Section;
}
