/*
 * Runs the two save steps for one session: AskToSave asks only when a session that is not blank
 * has changed, and SaveWithDialog fills a save request from the session, saves under the chosen
 * name and then offers a batch file once the file is on disk.
 */
#include "USessionSaver.h"

#include "UFileUtils.h"
#include "USessionManager.h"
#include "UStringUtils.h"
#include "UTaskSession.h"

TSessionSaver::TSessionSaver(TTaskSession &session, ISessionDialogs &dialogs,
                             ISessionBatchFileCreator *batchFileCreator)
    : m_session(session), m_dialogs(dialogs), m_batchFileCreator(batchFileCreator)
{
}

std::string TSessionSaver::ConfirmationText(const TTaskSession &session)
{
    return "Save changed session now?\r\n" + session.DisplayName();
}

std::string TSessionSaver::DialogCaption(const TTaskSession &session)
{
    return "Save Session (" + ReplaceAll(session.DisplayName(), "\r\n", "  ") + ")";
}

bool TSessionSaver::AskToSave()
{
    if (m_session.IsBlank() || !m_session.HasChanged())
        return false;
    return m_dialogs.ConfirmYesNo(ConfirmationText(m_session));
}

bool TSessionSaver::SaveWithDialog()
{
    TSessionSaveRequest request;
    request.FileName = m_session.FileName;
    request.Filter = m_session.Filter;
    request.DefaultExt = m_session.DefaultExt;
    request.Caption = DialogCaption(m_session);
    if (m_dialogs.ShowSaveSessionDialog(request) && !request.FileName.empty())
        m_session.SaveAs(request.FileName);
    // Success is judged by the file on disk, not by the dialog's answer, so a cancelled dialog
    // still returns true when the session already had a saved file that exists.
    const bool saved = !m_session.FileName.empty() && FileExists(m_session.FileName);
    if (saved && request.MakeBatchFile && m_batchFileCreator)
        m_batchFileCreator->ShowCreateDialogFor(m_session.FileName);
    return saved;
}
