#pragma once

#include "UObject.h"

#include <memory>
#include <string>

class TTaskSession;

// What the save dialog is preset with and what the user chose in it.
struct TSessionSaveRequest
{
    std::string FileName;
    std::string Filter;
    std::string DefaultExt;
    std::string Caption;
    bool MakeBatchFile = false;
};

// The questions the session logic asks the user; the window answers them with dialogs, tests
// with scripted answers.
class ISessionDialogs
{
public:
    virtual ~ISessionDialogs() = default;
    // A Yes/No confirmation; true for Yes.
    virtual bool ConfirmYesNo(const std::string &text) = 0;
    // The save-session dialog; true when the user confirmed, with FileName and MakeBatchFile
    // set from the dialog.
    virtual bool ShowSaveSessionDialog(TSessionSaveRequest &request) = 0;
};

// The batch-file creator as the session manager sees it.
class ISessionBatchFileCreator
{
public:
    virtual ~ISessionBatchFileCreator() = default;
    virtual void ShowCreateDialogFor(const std::string &sessionFile) = 0;
};

// Decides when a session is saved, and saves it with the user's file name. The application
// makes one at start-up, through the class registry, with the window's dialogs.
class TSessionManager : public TObject
{
public:
    TSessionManager() = default;
    // Neither is owned; the batch-file creator may be absent.
    TSessionManager(ISessionDialogs &dialogs, ISessionBatchFileCreator *batchFileCreator);
    // Owns the dialogs; the application object gives it the batch-file creator afterwards.
    explicit TSessionManager(std::unique_ptr<ISessionDialogs> dialogs);

    // Not owned; may be unset.
    void SetBatchFileCreator(ISessionBatchFileCreator *creator) { m_batchFileCreator = creator; }

    // Not blank, changed, and the user answers Yes to "Save changed session now?".
    bool AskToSave(TTaskSession &session);
    // Whether the session's file exists after the dialog.
    bool SaveWithDialog(TTaskSession &session);

    // Fails when it was made without dialogs: a run without a window never asks the user.
    ISessionDialogs &Dialogs() const;
    ISessionBatchFileCreator *BatchFileCreator() const { return m_batchFileCreator; }

private:
    std::unique_ptr<ISessionDialogs> m_ownDialogs;
    ISessionDialogs *m_dialogs = nullptr;
    ISessionBatchFileCreator *m_batchFileCreator = nullptr;
};

inline constexpr const char *SessionManagerClassName = "USessionManager.TSessionManager";
