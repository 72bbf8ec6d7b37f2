#include "WizardTestSupport.h"

#include "UConvertSessionExecuteController.h"
#include "UConvertSessionViewConfiguration.h"
#include "UDBLogon.h"
#include "UEngineClasses.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoAccessPoints.h"
#include "UMongoDestClasses.h"
#include "UMongoLogon.h"
#include "USourceAccessPoints.h"
#include "UStringList.h"
#include "UUniConnection.h"
#include "UWizardDlg.h"
#include "UWizardObjectFactory.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

bool TScriptedSessionDialogs::ConfirmYesNo(const std::string &text)
{
    Questions.push_back(text);
    return YesNoAnswer;
}

bool TScriptedSessionDialogs::ShowSaveSessionDialog(TSessionSaveRequest &request)
{
    SaveRequests.push_back(request);
    if (SaveAs.empty())
        return false;
    request.FileName = SaveAs;
    return true;
}

void TWizardTest::SetUp()
{
    TEndToEndTest::SetUp();
    if (!m_ready)
        return;
    registerSessionClasses();
    registerEngineClasses();
    registerMongoDestClasses();
    RegisterWizardClasses();
    m_ui = std::make_unique<TUiTestContext>();
    TStringList parameters;
    for (const std::string &parameter : PrefixedLogonParameters())
        parameters.Add(parameter);
    ASSERT_TRUE(m_ui->Source.GetLogon().LogonFromParams(parameters));
    ASSERT_TRUE(m_ui->Target.GetLogon().LogonFromParams(parameters));
    m_dbConvert.Connection = &m_ui->Source.GetConnection();
    m_mongoConvert.SetConnection(&m_ui->Target.GetConnection());
    TSourceAccessPoints::SourceObjectFactory = &m_ui->Source;
    TMongoAccessPoints::MongoObjectFactory = &m_ui->Target;
    TSourceAccessPoints::DBConvertObjectFactory = &m_dbConvert;
    TMongoAccessPoints::MongoConvertObjectFactory = &m_mongoConvert;
    m_sessions = std::make_unique<TSessionManager>(m_sessionDialogs, nullptr);
    m_environment = std::make_unique<TWizardEnvironment>(
        m_ui->Dialogs, m_ui->Context->SourceWorker, *m_sessions, m_factory, m_ui->Source,
        m_ui->Target, m_ui->WindowState);
    m_environment->ViewQuery = [this](QWidget *, const QString &query) {
        m_viewedQueries.push_back(query);
    };
}

void TWizardTest::TearDown()
{
    m_environment.reset();
    m_ui.reset();
    TSourceAccessPoints::SourceObjectFactory = nullptr;
    TMongoAccessPoints::MongoObjectFactory = nullptr;
    TSourceAccessPoints::DBConvertObjectFactory = nullptr;
    TMongoAccessPoints::MongoConvertObjectFactory = nullptr;
    TEndToEndTest::TearDown();
}

std::unique_ptr<TConvertWizard> TWizardTest::NewWizard(const char *convertType)
{
    return CreateConvertWizard(*m_environment, convertType, nullptr);
}

TWizardDlg *TWizardTest::Page(TConvertWizard &wizard, const char *name)
{
    TWizardDlg *page = wizard.CurrentPage();
    EXPECT_NE(page, nullptr) << "no page is shown";
    if (page) {
        EXPECT_EQ(page->objectName(), name);
    }
    return page;
}

void TWizardTest::Click(TWizardDlg *page, const char *button)
{
    auto *found = Child<QPushButton>(page, button);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isEnabled()) << button << " is disabled";
    QTest::mouseClick(found, Qt::LeftButton);
}

void TWizardTest::Choose(QComboBox *combo, const QString &text)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not listed";
    combo->setFocus();
    combo->setCurrentIndex(index);
}

bool TWizardTest::WaitForRunEnd(TConvertWizard &wizard, int milliseconds)
{
    TWizardDlg *page = wizard.ConvertDialog();
    auto *close = page->findChild<QPushButton *>("btnClose");
    auto *stop = page->findChild<QPushButton *>("btnStop");
    return QTest::qWaitFor(
        [&] {
            return close->isEnabled() && !stop->isEnabled() &&
                   !wizard.Configuration().ExecuteController().IsRunning();
        },
        milliseconds);
}

QStringList TWizardTest::NewMessages()
{
    const QStringList all = m_ui->Dialogs.Texts("message");
    const QStringList fresh = all.mid(m_messagesSeen);
    m_messagesSeen = int(all.size());
    return fresh;
}

QStringList TWizardTest::OutputLines(TWizardDlg *page)
{
    return Child<QPlainTextEdit>(page, "memOutput")->toPlainText().split('\n');
}

std::vector<TStoredDocument> TWizardTest::DocumentsWithoutId(const std::string &collection,
                                                             const std::string &sortField)
{
    std::vector<TStoredDocument> documents = Documents(collection, sortField);
    for (TStoredDocument &document : documents)
        document.erase("_id");
    return documents;
}

QStringList TWizardTest::ColumnTexts(QTableView *grid, int column)
{
    QStringList texts;
    for (int row = 0; grid && row < grid->model()->rowCount(); ++row)
        texts.append(grid->model()->index(row, column).data().toString());
    return texts;
}
