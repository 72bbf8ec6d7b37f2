/*
 * Completes a typed session file name and tests that it can be written: blank input fails at once,
 * a bare name moves into a subfolder of the documents folder, a missing extension is appended, and
 * a name for a file not yet there passes only if creating it works.
 */
#include "USessionFileNameCheck.h"

#include "UFileUtils.h"
#include "UStringUtils.h"

#include <cstdio>

TSessionFileNameCheck CheckSessionFileName(const std::string &typed, const std::string &defaultExt,
                                           const std::string &documentsFolder)
{
    TSessionFileNameCheck check;
    std::string fileName = Trim(typed);
    if (fileName.empty()) {
        check.FileName = typed;
        check.Message = "Please choose/enter Sessoin file.";
        return check;
    }
    // Only a bare name is moved; with defaultExt "ses", "my run" becomes
    // <documents>/<subfolder>/my_run.ses.
    if (fileName == ExtractFileName(fileName)) {
        const std::string folder = documentsFolder + "/Tarvelox";
        // A folder that cannot be made shows in the creation test below, with its reason.
        ForceFolders(folder);
        fileName = folder + "/" + ReplaceAll(fileName, " ", "_");
    }
    if (ExtractFileExt(fileName).empty() && !defaultExt.empty())
        fileName += "." + defaultExt;
    check.FileName = fileName;
    if (FileExists(fileName)) {
        check.Passed = true;
        return check;
    }
    const std::string error = TestFileCreation(fileName);
    if (!error.empty()) {
        check.Message = "Can not create Session file \"" + fileName + "\": " + error +
                        ", please select another file.";
        return check;
    }
    std::remove(fileName.c_str());
    check.Passed = true;
    return check;
}
