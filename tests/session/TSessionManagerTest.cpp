/*
 * Tests the session manager, which decides whether to offer saving a session, asks the user and
 * runs the save dialog. It also tests the save/load agent that stands between the wizard pages and
 * that manager. Scripted dialogs answer questions from a queue and record what they were shown. A
 * recording batch creator and a controllable form mapper capture the manager's effects. A last
 * test checks the recent-files list, which keeps its entries under a named key.
 */
#include "SessionTestModels.h"
#include "TestSupport.h"
#include "UExceptions.h"

#include "UConvertMiscOptions.h"
#include "UConvertSession.h"
#include "UConvertSessionSaveLoadAgent.h"
#include "UConvertTypeOptions.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UFileUtils.h"
#include "UMruList.h"
#include "USessionManager.h"
#include "USessionSaver.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Yes/no answers are consumed first-in first-out; a question asked with the queue empty throws, so
// any unexpected prompt fails the test.
class TScriptedDialogs : public ISessionDialogs
{
public:
    std::deque<bool> Answers;
    TStringList Questions;
    // The save dialog: empty means the user cancels.
    std::string ChosenFile;
    bool MakeBatchFile = false;
    TSessionSaveRequest Shown;
    int SaveDialogs = 0;

    bool ConfirmYesNo(const std::string &text) override
    {
        Questions.Add(text);
        if (Answers.empty())
            throw Exception("unexpected question: " + text);
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    // Keeps a copy of the request as the manager filled it before the choice is applied; an empty
    // ChosenFile makes the dialog return false, as a user cancelling would.
    bool ShowSaveSessionDialog(TSessionSaveRequest &request) override
    {
        ++SaveDialogs;
        Shown = request;
        if (ChosenFile.empty())
            return false;
        request.FileName = ChosenFile;
        request.MakeBatchFile = MakeBatchFile;
        return true;
    }
};

// Records each session file the manager asks to make a batch file for, instead of showing a
// dialog.
class TRecordingBatchFileCreator : public ISessionBatchFileCreator
{
public:
    TStringList Files;
    void ShowCreateDialogFor(const std::string &sessionFile) override { Files.Add(sessionFile); }
};

// Stands in for the wizard pages: Valid sets the result of IsValid, FailOnSave makes
// SaveSessionOptions throw, and Saves counts its calls.
class TTestFormMapper : public ISessionFormMapper
{
public:
    bool Valid = true;
    bool FailOnSave = false;
    int Saves = 0;
    void SaveSessionOptions() override
    {
        ++Saves;
        if (FailOnSave)
            throw Exception("page failure");
    }
    void LoadSessionOptions() override {}
    bool IsValid() override { return Valid; }
};

class TSessionManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSessionTestModels();
        m_folder = MakeTempFolder("session-manager");
    }

    std::unique_ptr<TConvertSession> newSession(const std::string &convertType)
    {
        return m_factory.NewSession(TConvertTypeOptions::CreateFromConvertType(convertType));
    }

    TDBToMongoSessionObjectFactory m_factory;
    TScriptedDialogs m_dialogs;
    TRecordingBatchFileCreator m_batch;
    // Built from references to m_dialogs and m_batch, which are declared above it and therefore
    // constructed first.
    TSessionManager m_manager{m_dialogs, &m_batch};
    std::string m_folder;
};

// A new multi-table session that nothing has changed is not offered for saving, and no question is
// asked.
TEST_F(TSessionManagerTest, BlankSessionsAreNotOfferedForSaving)
{
    auto session = newSession("TableSetToMongoCollectionSet");
    EXPECT_FALSE(m_manager.AskToSave(*session));
    EXPECT_TRUE(m_dialogs.Questions.IsEmpty());
}

// Setting a collection marks the new session as changed; a yes answer returns true, a no returns
// false, and the question shows the session's from/to description.
TEST_F(TSessionManagerTest, NewSingleTableSessionAsksWithItsDescription)
{
    auto session = newSession("TableToMongoCollection");
    dynamic_cast<TTestCollectionDestOptions &>(session->CurrentDestOptions()).Collection = "c";
    m_dialogs.Answers = {true, false};
    EXPECT_TRUE(m_manager.AskToSave(*session));
    EXPECT_FALSE(m_manager.AskToSave(*session));
    EXPECT_EQ(m_dialogs.Questions[0],
              "Save changed session now?\r\nFrom : DB: test, Table: \r\nTo : Collection: c");
}

// A session loaded from a file is not offered until something changes; after that, the question
// names the file instead of the description.
TEST_F(TSessionManagerTest, LoadedSessionAsksOnlyAfterAChange)
{
    const std::string fileName = m_folder + "/q.ulq";
    newSession("QueryToMongoCollection")->SaveAs(fileName);
    auto session = m_factory.CreateSession(fileName);
    EXPECT_FALSE(m_manager.AskToSave(*session));
    EXPECT_TRUE(m_dialogs.Questions.IsEmpty());

    session->MiscOptions().LogFile = "x.log";
    m_dialogs.Answers = {true};
    EXPECT_TRUE(m_manager.AskToSave(*session));
    EXPECT_EQ(m_dialogs.Questions[0], "Save changed session now?\r\n" + fileName);
}

// First save: the request has no file name and the caption shows the description; the session
// takes the chosen name and is written, and no batch file is asked for.
TEST_F(TSessionManagerTest, SaveWithDialogSavesUnderTheChosenName)
{
    auto session = newSession("TableToMongoCollection");
    m_dialogs.ChosenFile = m_folder + "/chosen.uld";
    EXPECT_TRUE(m_manager.SaveWithDialog(*session));
    EXPECT_EQ(m_dialogs.Shown.FileName, "");
    EXPECT_EQ(m_dialogs.Shown.Filter, "Table To Collection Session(*.uld)|*.uld");
    EXPECT_EQ(m_dialogs.Shown.DefaultExt, "uld");
    EXPECT_EQ(m_dialogs.Shown.Caption,
              "Save Session (From : DB: test, Table:   To : Collection: )");
    EXPECT_EQ(session->FileName, m_folder + "/chosen.uld");
    EXPECT_TRUE(FileExists(session->FileName));
    EXPECT_TRUE(m_batch.Files.IsEmpty());

    // Second save: the request and caption now carry the saved file, and MakeBatchFile sends that
    // file to the batch creator.
    m_dialogs.MakeBatchFile = true;
    EXPECT_TRUE(m_manager.SaveWithDialog(*session));
    EXPECT_EQ(m_dialogs.Shown.FileName, m_folder + "/chosen.uld");
    EXPECT_EQ(m_dialogs.Shown.Caption, "Save Session (" + m_folder + "/chosen.uld)");
    EXPECT_EQ(m_batch.Files, (TStringList{m_folder + "/chosen.uld"}));
}

// A cancelled dialog leaves the file name empty and skips the batch file, even when one was
// requested.
TEST_F(TSessionManagerTest, CancelledDialogSavesNothing)
{
    auto session = newSession("TableToMongoCollection");
    m_dialogs.MakeBatchFile = true;
    EXPECT_FALSE(m_manager.SaveWithDialog(*session));
    EXPECT_TRUE(session->FileName.empty());
    EXPECT_TRUE(m_batch.Files.IsEmpty());
}

// Closing stores the pages into the session once; the unchanged session asks nothing and shows no
// dialog, so the wizard may close.
TEST_F(TSessionManagerTest, AgentLetsAnUnchangedWizardClose)
{
    TTestFormMapper pages;
    TConvertSessionSaveLoadAgent agent(m_manager, pages);
    auto session = newSession("TableSetToMongoCollection");
    agent.SetSession(session.get());
    EXPECT_TRUE(agent.CanClose());
    EXPECT_EQ(pages.Saves, 1);
    EXPECT_EQ(m_dialogs.SaveDialogs, 0);
}

// After a yes, invalid pages keep the wizard open without any save dialog; with valid pages the
// dialog is shown and closing is allowed even though no file was chosen.
TEST_F(TSessionManagerTest, AgentKeepsAnInvalidWizardOpenAfterYes)
{
    TTestFormMapper pages;
    pages.Valid = false;
    TConvertSessionSaveLoadAgent agent(m_manager, pages);
    auto session = newSession("TableToMongoCollection");
    agent.SetSession(session.get());
    m_dialogs.Answers = {true};
    EXPECT_FALSE(agent.CanClose());
    EXPECT_EQ(m_dialogs.SaveDialogs, 0);

    // Valid pages: the dialog is shown, and the wizard closes whatever the user does there.
    pages.Valid = true;
    m_dialogs.Answers = {true};
    EXPECT_TRUE(agent.CanClose());
    EXPECT_EQ(m_dialogs.SaveDialogs, 1);
}

// A failure while storing the pages does not stop the wizard from closing.
TEST_F(TSessionManagerTest, AgentSwallowsFailuresOnClosing)
{
    TTestFormMapper pages;
    pages.FailOnSave = true;
    TConvertSessionSaveLoadAgent agent(m_manager, pages);
    auto session = newSession("TableToMongoCollection");
    agent.SetSession(session.get());
    EXPECT_TRUE(agent.CanClose());
}

// Save refuses invalid pages before any dialog; with valid pages it stores them once and writes
// the session under the chosen name.
TEST_F(TSessionManagerTest, AgentSavesOnlyValidPages)
{
    TTestFormMapper pages;
    TConvertSessionSaveLoadAgent agent(m_manager, pages);
    auto session = newSession("TableToMongoCollection");
    agent.SetSession(session.get());
    pages.Valid = false;
    m_dialogs.ChosenFile = m_folder + "/agent.uld";
    EXPECT_FALSE(agent.Save());
    EXPECT_EQ(m_dialogs.SaveDialogs, 0);
    pages.Valid = true;
    EXPECT_TRUE(agent.Save());
    EXPECT_EQ(pages.Saves, 1);
    EXPECT_EQ(session->FileName, m_folder + "/agent.uld");
    EXPECT_TRUE(FileExists(session->FileName));
}

// The newest entry comes first and a re-added name moves to the front instead of repeating; with a
// cap of 3, the oldest entry goes when a fourth is added.
TEST(TMruList, MostRecentFirstWithoutDuplicatesAndCapped)
{
    TMruList list("Software\\Dravenly\\Tarvelox\\TestRecent", 3);
    // Entries stored under this key can survive from earlier runs, so the list is emptied before
    // the checks.
    list.Clear();
    list.Add("/a.uld");
    list.Add("/b.uld");
    list.Add("/a.uld");
    EXPECT_EQ(list.Items(), (TStringList{"/a.uld", "/b.uld"}));
    list.Add("/c.uld");
    list.Add("/d.uld");
    EXPECT_EQ(list.Items(), (TStringList{"/d.uld", "/c.uld", "/a.uld"}));
    list.Add("/A.uld");
    EXPECT_EQ(list.Items(), (TStringList{"/A.uld", "/d.uld", "/c.uld"}));
    list.Remove("/d.uld");
    EXPECT_EQ(list.Items(), (TStringList{"/A.uld", "/c.uld"}));
    // Another list object on the same key sees the same entries.
    EXPECT_EQ(TMruList("Software\\Dravenly\\Tarvelox\\TestRecent", 3).Items(), list.Items());
    // A list made without a key ignores Add and stays empty.
    TMruList unset;
    unset.Add("/x.uld");
    EXPECT_TRUE(unset.Items().IsEmpty());
}

} // namespace
