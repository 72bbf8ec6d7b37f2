#include "UConvertWizard.h"

#include "UConvertSession.h"
#include "UConvertSessionExecuteController.h"
#include "UConvertSessionViewConfiguration.h"
#include "UConvertTypeOptions.h"
#include "UDataConvertController.h"
#include "UDestOptions.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UFieldMapController.h"
#include "ULog.h"
#include "UReplaceCheck.h"
#include "USessionObjectFactory.h"
#include "USourceSetController.h"
#include "USourceSetOptions.h"
#include "UUIPackage.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWizardDlg.h"
#include "UWizardEnvironment.h"
#include "UWizardObjectFactory.h"
#include "UWizardPages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>

TConvertWizard::TConvertWizard(TWizardEnvironment &environment,
                               std::unique_ptr<TConvertTypeOptions> convertType, QWidget *parent)
    : m_environment(environment), m_parent(parent), m_convertType(std::move(convertType)),
      m_objectFactory(std::make_unique<TWizardObjectFactory>(environment.Factory))
{}

// The configuration goes before the session and the packages it refers to, and the pages last:
// the controllers' views hold on to the pages' controls.
TConvertWizard::~TConvertWizard()
{
    m_configuration.reset();
    m_session.reset();
    m_package.reset();
}

void TConvertWizard::Build()
{
    const TConvertTypeOptions &type = *m_convertType;
    CreateSourceDialogs();
    m_destDialog = &AddDialog(type.DestType, type.IsNToN() ? "DestSet" : "Dest");
    CreateMiddleDialogs();
    m_summaryDialog = dynamic_cast<TSummaryDlg *>(&AddDialog(type.DestType, "Summary"));
    m_convertDialog = dynamic_cast<TConvertDlg *>(&AddDialog(type.SourceType, "Convert"));
    if (!m_summaryDialog || !m_convertDialog)
        throw Exception("The summary or convert page of " + type.ConvertType +
                        " is not a summary or convert page");
    m_destDialog->OnNext = [this](TWizardDlg &page) { DestNext(page); };
    m_summaryDialog->OnNext = [this](TWizardDlg &page) { startConvert(page); };
    for (const std::unique_ptr<TWizardDlg> &page : m_dialogs) {
        page->OnBack = [this](TWizardDlg &from) { goBack(from); };
        page->OnClose = [this](TWizardDlg &from) { closeAllPages(from); };
        page->OnCanClose = [this](TWizardDlg &from) { return canClose(from); };
    }
    m_convertDialog->OnStop = [this] { m_configuration->Stop(); };
    m_convertDialog->OnSaveSession = [this] { m_configuration->SaveSession(); };
    m_convertDialog->OnCloseQuery = [this] { return m_configuration->CanClose(); };
    m_convertDialog->OnView = [this] { m_configuration->ViewDestination(); };
    m_convertDialog->SetViewAvailable(static_cast<bool>(m_environment.ViewQuery));

    m_package = CreateWizardObject<TConvertUIPackage>(
        m_environment.Factory.ConvertUIPackageClassName(type), "TConvertUIPackage");
    m_package->Setup(*m_objectFactory, type);
    m_package->SetEnvironment(m_environment);
    AdjustUIPackage();
    BindUIPackages();

    TConvertSessionObjectFactory &factory = m_environment.Factory;
    m_environment.RunOnServer(nullptr, [this, &factory, &type] {
        m_session = factory.NewSession(TConvertTypeOptions::CreateCopy(type));
    });
    AdjustSession();
    m_configuration = std::make_unique<TConvertSessionViewConfiguration>(
        *m_session, *m_package, *m_objectFactory, m_environment);

    FillSteps();
    for (size_t index = 0; index < m_dialogs.size(); ++index)
        m_dialogs[index]->SetSteps(m_steps, int(index));
    m_environment.WindowState.RestoreGeometry(*m_dialogs.front());
}

TWizardDlg &TConvertWizard::AddDialog(const std::string &itemType, const std::string &dlgType)
{
    return AddDialog(m_objectFactory->NewWizardDlg(itemType, dlgType, m_parent));
}

TWizardDlg &TConvertWizard::AddDialog(std::unique_ptr<TWizardDlg> page)
{
    // Keeps the flags of a dialog: a plain setParent would make the page a child widget.
    page->setParent(m_parent, page->windowFlags());
    m_dialogs.push_back(std::move(page));
    return *m_dialogs.back();
}

void TConvertWizard::SetSteps(std::initializer_list<const char *> steps)
{
    m_steps.Clear();
    for (const char *step : steps)
        m_steps.Add(step);
}

void TConvertWizard::BindPagePackages(TWizardDlg &sourcePage)
{
    TConvertUIPackage &package = *m_package;
    package.SourceArea().Bind(sourcePage);
    package.DestArea().Bind(*m_destDialog);
    package.FieldMap().Bind(*m_destDialog);
    package.RowsSelect().Bind(*m_summaryDialog);
    package.Misc().Bind(*m_summaryDialog);
    package.Preview().Bind(*m_summaryDialog);
    package.Execute().Bind(*m_convertDialog);
}

TWizardDlg &TConvertWizard::AddSourceSetDialog()
{
    TWizardDlg &page = AddDialog(ConvertType().SourceType, "SourceSet");
    page.HideBack();
    page.OnNext = [this](TWizardDlg &from) { sourceSetNext(from); };
    return page;
}

// The ticks reach the session only here, so that ticking does not refresh the other pages
// row by row. The source options then stand on the first table.
void TConvertWizard::sourceSetNext(TWizardDlg &page)
{
    auto &sourceSet = dynamic_cast<TNItemSourceSetController &>(Configuration().SourceSet());
    try {
        sourceSet.Choice().SaveAndNotify();
        if (!sourceSet.IsValid())
            return;
        TSourceSetOptions &options = Session().SourceSetOptions();
        m_environment.RunOnServer(&page, [&options] { options.SelectItem(0); });
        sourceSet.SaveAndNotify();
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(&page, QString::fromStdString(error.what()));
        return;
    }
    ShowPage(*DestDialog(), &page);
}

bool TConvertWizard::AcceptDest()
{
    if (!Configuration().DestSet().IsValid() || !Configuration().FieldMap().IsValid())
        return false;
    Configuration().FieldMap().SaveAndNotify();
    return true;
}

void TConvertWizard::ShowSummaryPage(TWizardDlg &from)
{
    SummaryDialog()->ShowSummary(Session());
    ShowPage(*SummaryDialog(), &from);
}

void TConvertWizard::ShowFirstPage()
{
    OpenFirstPage();
    WaitUntilClosed();
}

void TConvertWizard::LoadSessionFile(const std::string &fileName)
{
    OpenSessionFile(fileName);
    WaitUntilClosed();
}

void TConvertWizard::OpenFirstPage()
{
    m_open = true;
    ShowPage(*m_dialogs.front(), nullptr);
}

void TConvertWizard::OpenSessionFile(const std::string &fileName)
{
    TLog::GetLogger("Global").Info("Load session file: " + fileName);
    m_configuration->LoadSession(fileName);
    ShowLoadedSession();
}

void TConvertWizard::ShowLoadedSession()
{
    m_summaryDialog->ShowSummary(*m_session);
    m_open = true;
    ShowPage(*m_summaryDialog, nullptr);
}

void TConvertWizard::WaitUntilClosed()
{
    if (!m_open)
        return;
    QEventLoop loop;
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
}

bool TConvertWizard::IsOpen() const
{
    return m_open;
}

TWizardDlg *TConvertWizard::CurrentPage() const
{
    for (const std::unique_ptr<TWizardDlg> &page : m_dialogs)
        if (page->isVisible())
            return page.get();
    return nullptr;
}

void TConvertWizard::ShowPage(TWizardDlg &page, TWizardDlg *from)
{
    // Every page stands where the wizard stands: the one left, or else the first page.
    const QWidget &anchor = from ? static_cast<QWidget &>(*from) : *m_dialogs.front();
    if (&anchor != &page)
        page.setGeometry(anchor.geometry());
    page.show();
    page.raise();
    page.activateWindow();
    if (from && from != &page)
        from->hide();
}

void TConvertWizard::goBack(TWizardDlg &page)
{
    for (size_t index = 1; index < m_dialogs.size(); ++index)
        if (m_dialogs[index].get() == &page) {
            ShowPage(*m_dialogs[index - 1], &page);
            return;
        }
}

bool TConvertWizard::canClose(TWizardDlg &page)
{
    if (m_environment.IsBusy())
        return false;
    if (&page != m_convertDialog || !m_configuration->ExecuteController().IsRunning())
        return true;
    if (m_environment.Dialogs.Confirm(
            &page, QCoreApplication::translate("TConvertWizard",
                                               "The conversion is still running. Stop it?")))
        if (auto *stop = page.findChild<QPushButton *>("btnStop"))
            stop->click();
    return false;
}

void TConvertWizard::closeAllPages(TWizardDlg &page)
{
    if (m_closing)
        return;
    m_closing = true;
    TWizardDlg &first = *m_dialogs.front();
    if (&first != &page)
        first.setGeometry(page.geometry());
    m_environment.WindowState.SaveGeometry(first);
    for (const std::unique_ptr<TWizardDlg> &other : m_dialogs)
        if (other.get() != &page)
            other->hide();
    m_closing = false;
    m_open = false;
    if (m_waiting)
        m_waiting->quit();
}

void TConvertWizard::startConvert(TWizardDlg &page)
{
    // Documents a Replace would remove are the user's to give up: No keeps the summary.
    if (!ConfirmReplace(m_environment, &page, *m_session))
        return;
    ShowPage(*m_convertDialog, &page);
    runConvert();
}

void TConvertWizard::runConvert()
{
    try {
        m_configuration->SaveAll();
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(m_convertDialog, QString::fromStdString(error.what()));
        return;
    }
    m_convertDialog->BeforeConvert();
    const auto finished = [this](bool) {
        m_convertDialog->AfterConvert();
        m_configuration->ItemMap().ConvertFinished();
    };
    bool started = false;
    try {
        started = m_configuration->Execute(finished);
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(m_convertDialog, QString::fromStdString(error.what()));
    }
    if (!started)
        finished(false);
}

void T1To1Wizard::CreateSourceDialogs()
{
    m_sourceDialog = &AddDialog(ConvertType().SourceType, "Source");
    m_sourceDialog->HideBack();
    m_sourceDialog->OnNext = [this](TWizardDlg &page) { sourceNext(page); };
}

void T1To1Wizard::FillSteps()
{
    SetSteps(
        {"Source=Config Source", "Target=Set Target", "Summary=Summary", "Convert=Convert Data"});
}

void T1To1Wizard::BindUIPackages()
{
    BindPagePackages(*m_sourceDialog);
}

void T1To1Wizard::sourceNext(TWizardDlg &page)
{
    if (Configuration().SourceSet().IsValid())
        ShowPage(*DestDialog(), &page);
}

void T1To1Wizard::DestNext(TWizardDlg &page)
{
    if (AcceptDest())
        ShowSummaryPage(page);
}

void TNTo1Wizard::CreateSourceDialogs()
{
    m_sourceSetDialog = &AddSourceSetDialog();
}

void TNTo1Wizard::FillSteps()
{
    SetSteps({"Open Source=Open Source Set", "Target=Set Target", "Summary=Summary",
              "Convert=Convert Data"});
}

void TNTo1Wizard::BindUIPackages()
{
    BindPagePackages(*m_sourceSetDialog);
}

// Every table goes into the one collection: the converter prepares it for the first table
// only and finishes it after the last.
void TNTo1Wizard::AdjustSession()
{
    Session().DestSetOptions().DestOptions().IsNTo1 = true;
}

void TNTo1Wizard::DestNext(TWizardDlg &page)
{
    if (AcceptDest())
        ShowSummaryPage(page);
}

void TNToNWizard::CreateSourceDialogs()
{
    m_sourceSetDialog = &AddSourceSetDialog();
}

void TNToNWizard::CreateMiddleDialogs()
{
    m_itemMapDialog = &AddDialog(std::make_unique<TItemMapDlg>());
    m_itemMapDialog->OnNext = [this](TWizardDlg &page) { itemMapNext(page); };
}

void TNToNWizard::FillSteps()
{
    SetSteps({"Open Source=Open Source Set", "Target=Set Target Set", "Map=Map Items",
              "Summary=Summary", "Convert=Convert Data"});
}

void TNToNWizard::AdjustUIPackage()
{
    CastOrFail<TConvertExecuteUIPackage>(&UIPackage().Execute(), "TPartUIPackage",
                                         "TConvertExecuteUIPackage")
        .ViewCaption = "View &Last";
}

void TNToNWizard::BindUIPackages()
{
    BindPagePackages(*m_sourceSetDialog);
    UIPackage().ItemMap().Bind(*m_itemMapDialog);
}

void TNToNWizard::DestNext(TWizardDlg &page)
{
    if (AcceptDest())
        ShowPage(*m_itemMapDialog, &page);
}

void TNToNWizard::itemMapNext(TWizardDlg &page)
{
    if (Configuration().ItemMap().IsValid())
        ShowSummaryPage(page);
}

std::unique_ptr<TConvertWizard> CreateConvertWizard(TWizardEnvironment &environment,
                                                    const std::string &convertType,
                                                    QWidget *parent)
{
    std::unique_ptr<TConvertTypeOptions> options =
        TConvertTypeOptions::CreateFromConvertType(convertType);
    std::unique_ptr<TConvertWizard> wizard;
    if (options->Is1To1())
        wizard = std::make_unique<T1To1Wizard>(environment, std::move(options), parent);
    else if (options->IsNTo1())
        wizard = std::make_unique<TNTo1Wizard>(environment, std::move(options), parent);
    else if (options->IsNToN())
        wizard = std::make_unique<TNToNWizard>(environment, std::move(options), parent);
    else
        throw Exception("There is no wizard for " + convertType);
    wizard->Build();
    return wizard;
}
