/*
 * Builds and runs a convert wizard: one window of pages shown one at a time, with the session,
 * packages and controllers made behind it on the workers. Build adds the pages through the kind's
 * object factory and wires each page's Next, Back and close callbacks to the wizard. It then binds
 * the packages to the pages and asks the source worker for the session, then the target worker for
 * the destination set, and only after both answer makes the controllers. Most page moves wait in
 * m_environment.Then, so earlier server work is answered first. T1To1Wizard, TNTo1Wizard and
 * TNToNWizard differ in their source and middle pages, their steps and where the destination
 * page's Next leads; CreateConvertWizard picks one by convert type and builds it.
 */
#include "UConvertWizard.h"

#include "UConvertSession.h"
#include "UConvertSessionControllers.h"
#include "UConvertSessionExecuteController.h"
#include "UConvertTypeOptions.h"
#include "UDBObjectFactory.h"
#include "UDataConvertController.h"
#include "UDestOptions.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UFieldMapController.h"
#include "ULog.h"
#include "UQuerySourceOptions.h"
#include "UReplaceCheck.h"
#include "USessionObjectFactory.h"
#include "USourceSetController.h"
#include "USourceSetOptions.h"
#include "UStringUtils.h"
#include "UUIPackage.h"
#include "UUniQuery.h"
#include "UUserDialogs.h"
#include "UWindowState.h"
#include "UWizardDlg.h"
#include "UWizardEnvironment.h"
#include "UWizardObjectFactory.h"
#include "UWizardPages.h"

#include <QCoreApplication>
#include <QPushButton>

// The object factory is made from *m_convertType, so m_convertType has to be declared before
// m_objectFactory. The window gets its parent here but receives no pages until Build.
TConvertWizard::TConvertWizard(TWizardEnvironment &environment,
                               std::unique_ptr<TConvertTypeOptions> convertType, QWidget *parent)
    : m_environment(environment), m_parent(parent), m_convertType(std::move(convertType)),
      m_objectFactory(NewWizardObjectFactory(*m_convertType)),
      m_window(std::make_unique<TConvertWizardWindow>(parent))
{}

// What is still asked of the workers is dropped (and the job under way awaited) first: its
// continuation would reach the pages. Then the controllers go before the session and the
// packages it refers to, and the pages last: the controllers hold on to their controls.
TConvertWizard::~TConvertWizard()
{
    m_environment.Cancel();
    // Cleared because the callback set in Build holds the window's raw pointer; a busy change
    // after this point would otherwise reach a window on its way out.
    m_environment.OnBusyChanged = nullptr;
    m_controllers.reset();
    m_session.reset();
    m_package.reset();
    m_dialogs.clear();
}

// Page order in m_dialogs is source pages, destination, middle pages, summary, convert. goBack and
// each page's step index both rely on this order.
void TConvertWizard::Build()
{
    const TConvertTypeOptions &type = *m_convertType;
    CreateSourceDialogs();
    // The destination page is made before the middle pages, so in N-to-N the item map page falls
    // between the destination and the summary.
    m_destDialog = &AddDialog(m_objectFactory->NewDestPage());
    CreateMiddleDialogs();
    std::unique_ptr<TSummaryDlg> summary = m_objectFactory->NewSummaryPage();
    m_summaryDialog = summary.get();
    AddDialog(std::move(summary));
    std::unique_ptr<TConvertDlg> convert = m_objectFactory->NewConvertPage();
    m_convertDialog = convert.get();
    AddDialog(std::move(convert));
    m_destDialog->OnNext = [this](TWizardDlg &page) { DestNext(page); };
    m_summaryDialog->OnNext = [this](TWizardDlg &page) { startConvert(page); };
    // Every page gets Back, including the first page, whose button AddSourceSetDialog or
    // CreateSourceDialogs hides.
    for (const std::unique_ptr<TWizardDlg> &page : m_dialogs)
        page->OnBack = [this](TWizardDlg &from) { goBack(from); };
    m_window->OnCanClose = [this](TWizardDlg &page) { return canClose(page); };
    m_window->OnClose = [this](TWizardDlg &page) { closeAllPages(page); };
    // The convert page's buttons act through the controllers, which exist only once both workers
    // have answered.
    m_convertDialog->OnStop = [this] { m_controllers->Stop(); };
    m_convertDialog->OnSaveSession = [this] { m_controllers->SaveSession(); };
    m_convertDialog->OnView = [this] { m_controllers->ViewDestination(); };
    m_convertDialog->OnResume = [this] { runConvert(true); };
    // View is offered only when the environment has a ViewQuery set.
    m_convertDialog->SetViewAvailable(static_cast<bool>(m_environment.ViewQuery));

    m_package = m_objectFactory->NewPackages();
    m_package->SetEnvironment(m_environment);
    // AdjustUIPackage runs before the packages are bound, so a caption it changes (N-to-N's "View
    // &Last") is in place when the convert page is bound.
    AdjustUIPackage();
    BindUIPackages();

    // Each page receives the whole step list and its own index. In N-to-N the five steps line up
    // with five pages, so the item map page gets index 2.
    FillSteps();
    for (size_t index = 0; index < m_dialogs.size(); ++index)
        m_dialogs[index]->SetSteps(m_steps, int(index));
    // Each kind keeps its own size and place.
    m_window->setObjectName(QString::fromStdString(type.ConvertType) + "Wizard");
    m_window->setWindowTitle(m_dialogs.front()->windowTitle());
    // The geometry is keyed by the object name set above, so each convert type restores its own
    // size and place.
    m_environment.WindowState.RestoreGeometry(*m_window);
    TConvertWizardWindow *window = m_window.get();
    // Only the window pointer is captured, not the wizard. The destructor clears this callback
    // before the window goes.
    m_environment.OnBusyChanged = [window](bool busy) { window->SetBusy(busy); };

    // The session's models ask the source's dictionary as they are made; the destination's
    // then read the target on its own worker.
    TConvertSessionObjectFactory &factory = m_environment.Factory;
    // A failure at either stage shows the error and closes the window with m_forceClose set, so
    // canClose asks no questions.
    const auto failed = [this](std::exception_ptr error) {
        m_environment.Dialogs.ShowError(m_window.get(), TWizardEnvironment::ErrorText(error));
        m_forceClose = true;
        m_window->close();
    };
    m_environment.Ask(
        nullptr, m_environment.SourceWorker,
        [this, &factory, &type] {
            // The session gets its own copy of the type options; the wizard keeps its own.
            m_session = factory.NewSession(TConvertTypeOptions::CreateCopy(type));
            // The destination is not prepared as part of the load; it is prepared separately
            // below, on the target worker.
            m_session->PrepareDestinationOnLoad = false;
        },
        [this, failed] {
            // This runs after the session exists. The reference to its destination set is captured
            // by the target worker's job.
            TDestSetOptions &destSet = m_session->DestSetOptions();
            m_environment.Ask(
                nullptr, m_environment.TargetWorker, [&destSet] { destSet.Prepare(); },
                [this] {
                    // AdjustSession runs before the controllers are made, so N-to-1's IsNTo1 flag
                    // is already in the session when they read it.
                    AdjustSession();
                    m_controllers = std::make_unique<TConvertSessionControllers>(
                        *m_session, *m_package, *m_objectFactory, m_environment);
                },
                failed);
        },
        failed);
}

// The window takes the page before the vector owns it. The returned reference stays valid as the
// vector grows, since only the unique_ptr objects move.
TWizardDlg &TConvertWizard::AddDialog(std::unique_ptr<TWizardDlg> page)
{
    m_window->AddPage(*page);
    m_dialogs.push_back(std::move(page));
    return *m_dialogs.back();
}

// The list is cleared first, so a second call replaces the steps rather than appending. For
// example, {"Source", "Config Source"} becomes the line "Source=Config Source".
void TConvertWizard::SetSteps(std::initializer_list<std::pair<const char *, const char *>> steps)
{
    m_steps.Clear();
    for (const auto &[name, comment] : steps)
        m_steps.Add(std::string(name) + "=" + comment);
}

// Needs m_destDialog, m_summaryDialog and m_convertDialog to be set, so it can only run after
// Build has added every page.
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
    TWizardDlg &page = AddDialog(m_objectFactory->NewSourcePage());
    page.HideBack();
    page.OnNext = [this](TWizardDlg &from) { sourceSetNext(from); };
    return page;
}

// The ticks reach the session only here, so that ticking does not refresh the other pages
// row by row. The source options then stand on the first table.
void TConvertWizard::sourceSetNext(TWizardDlg &page)
{
    TSourceSetController &sourceSet = Controllers().SourceSet();
    // A source set wizard without an item choice cannot go on, so this throws rather than showing
    // a message.
    if (!sourceSet.ItemChoice())
        throw EInvalidOperation("The source of " + m_convertType->ConvertType + " is no set");
    // A save failure is shown on the page, and the page stays.
    try {
        sourceSet.ItemChoice()->SaveAndNotify();
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(&page, QString::fromStdString(error.what()));
        return;
    }
    // Waits for the refresh that SaveAndNotify asked for before checking the source set.
    m_environment.Then([this, &sourceSet, &page] {
        if (!sourceSet.IsValid())
            return;
        TSourceSetOptions &options = Session().SourceSetOptions();
        // On the source worker, the first table (index 0) becomes the selected item of the source
        // options.
        m_environment.Ask(
            &page, m_environment.SourceWorker, [&options] { options.SelectItem(0); },
            [this, &sourceSet, &page] {
                // Only after the selection do the source set's own options reach the session; the
                // destination page is shown after that refresh is answered.
                sourceSet.SaveAndNotify();
                m_environment.Then([this, &page] { ShowPage(*DestDialog(), &page); });
            });
    });
}

bool TConvertWizard::AcceptDest()
{
    // The destination set is checked before the field map, and nothing is saved unless both pass.
    if (!Controllers().DestSet().IsValid() || !Controllers().FieldMap().IsValid())
        return false;
    Controllers().FieldMap().SaveAndNotify();
    return true;
}

void TConvertWizard::ShowSummaryPage(TWizardDlg &from)
{
    // The field map's change may still be asked of the servers: the summary reads it after.
    m_environment.Then([this, &from] {
        // The summary tells what the pages hold: a page may keep a choice (the collection
        // set's load type) in its form until the session is saved from it.
        if (!saveFromPages(from))
            return;
        SummaryDialog()->ShowSummary(Session());
        ShowPage(*SummaryDialog(), &from);
    });
}

void TConvertWizard::ShowFirstPage()
{
    OpenFirstPage();
    // The window's own modal run: the caller waits as for any dialog.
    if (m_open)
        m_window->exec();
}

void TConvertWizard::LoadSessionFile(const std::string &fileName)
{
    // The failure is kept here and rethrown after the modal run ends, so the caller receives the
    // load error as an exception.
    std::exception_ptr failure;
    m_open = true;
    openSessionFile(fileName, [this, &failure](std::exception_ptr error) {
        failure = error;
        m_forceClose = true;
        m_window->close();
    });
    // If the load has already failed before this point, no modal run is started.
    if (m_open && !failure)
        m_window->exec();
    if (failure)
        std::rethrow_exception(failure);
}

void TConvertWizard::OpenFirstPage()
{
    // Set before ShowPage, which ignores any page while the wizard is closed.
    m_open = true;
    ShowPage(*m_dialogs.front(), nullptr);
}

void TConvertWizard::OpenSessionFile(const std::string &fileName)
{
    m_open = true;
    // The window is shown before the load is asked, so a load error appears over the wizard and
    // then closes it.
    m_window->show();
    openSessionFile(fileName, [this](std::exception_ptr error) {
        m_environment.Dialogs.ShowError(m_window.get(), TWizardEnvironment::ErrorText(error));
        m_forceClose = true;
        m_window->close();
    });
}

void TConvertWizard::openSessionFile(const std::string &fileName,
                                     std::function<void(std::exception_ptr error)> failed)
{
    TLog::GetLogger("Global").Info("Load session file: " + fileName);
    // The controllers exist once the session has been made.
    m_environment.Then([this, fileName, failed] {
        // If making the session failed, there are no controllers and nothing is loaded.
        if (!m_controllers)
            return;
        m_controllers->LoadSession(
            fileName, [this] { ShowLoadedSession(); }, failed);
    });
}

void TConvertWizard::ShowLoadedSession()
{
    // The summary is filled from the loaded session before its page is shown.
    m_summaryDialog->ShowSummary(*m_session);
    m_open = true;
    ShowPage(*m_summaryDialog, nullptr);
}

bool TConvertWizard::IsOpen() const
{
    return m_open;
}

bool TConvertWizard::IsBusy() const
{
    return m_environment.IsBusy();
}

TWizardDlg *TConvertWizard::CurrentPage() const
{
    // A hidden window gives null, even if a page was the last one shown.
    return m_window->isVisible() ? m_window->CurrentPage() : nullptr;
}

void TConvertWizard::ShowPage(TWizardDlg &page, TWizardDlg *)
{
    // Once closeAllPages has run, page changes asked by late answers are ignored.
    if (!m_open)
        return;
    m_window->ShowPage(page);
}

void TConvertWizard::goBack(TWizardDlg &page)
{
    // The search starts at index 1, so the first page has no previous page, and a page not in
    // m_dialogs does nothing. In N-to-N, Back on the summary (index 3) shows the item map (index
    // 2).
    for (size_t index = 1; index < m_dialogs.size(); ++index)
        if (m_dialogs[index].get() == &page) {
            ShowPage(*m_dialogs[index - 1], &page);
            return;
        }
}

// Closing asks the run's controller to stop, never the page's buttons: the page only shows
// the run.
bool TConvertWizard::canClose(TWizardDlg &page)
{
    // Set by failures and by the CanClose answer below; it lets the window close at once.
    if (m_forceClose)
        return true;
    // While server work is unanswered, the window refuses to close.
    if (m_environment.IsBusy())
        return false;
    // Only the convert page asks anything more before closing.
    if (&page != m_convertDialog)
        return true;
    // While a run is in progress, the window stays open whether or not the user stops the run.
    if (m_controllers->ExecuteController().IsRunning()) {
        if (m_environment.Dialogs.Confirm(
                &page, QCoreApplication::translate("TConvertWizard",
                                                   "The conversion is still running. Stop it?"))) {
            m_controllers->Stop();
            m_convertDialog->ShowStopped();
        }
        return false;
    }
    // Whether the session needs saving is asked of the servers; the window closes in the
    // answer when it may.
    m_controllers->CanClose([this](bool mayClose) {
        if (!mayClose)
            return;
        m_forceClose = true;
        m_window->close();
    });
    // False for now. When the answer allows it, the callback closes again with m_forceClose set,
    // so this method then returns true.
    return false;
}

void TConvertWizard::closeAllPages(TWizardDlg &)
{
    // Reset so the next close asks its questions again.
    m_forceClose = false;
    m_environment.WindowState.SaveGeometry(*m_window);
    // From here on ShowPage ignores pages until the wizard is opened again.
    m_open = false;
}

bool TConvertWizard::saveFromPages(TWizardDlg &page)
{
    try {
        m_controllers->SaveAll();
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(&page, QString::fromStdString(error.what()));
        return false;
    }
    return true;
}

void TConvertWizard::startConvert(TWizardDlg &page)
{
    // The question is asked of what the pages hold now, not of what was saved before.
    if (!saveFromPages(page))
        return;
    // Documents a Replace would remove are the user's to give up: No keeps the summary.
    ConfirmReplace(m_environment, &page, *m_session, [this, &page] {
        // The convert page is shown before the run is asked.
        ShowPage(*m_convertDialog, &page);
        runConvert();
    });
}

void TConvertWizard::runConvert(bool resume)
{
    try {
        // Saved again here because Resume calls runConvert directly, without going through
        // startConvert.
        m_controllers->SaveAll();
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(m_convertDialog, QString::fromStdString(error.what()));
        return;
    }
    m_convertDialog->BeforeConvert();
    // The bool is ignored. The page leaves its running state, the item map hears the run ended,
    // and Resume is offered only if the execute controller can resume; an error there turns Resume
    // off.
    const auto finished = [this](bool) {
        m_convertDialog->AfterConvert();
        m_controllers->ItemMap().ConvertFinished();
        try {
            m_convertDialog->SetResumeAvailable(m_controllers->ExecuteController().CanResume());
        } catch (const std::exception &error) {
            m_convertDialog->SetResumeAvailable(false);
            m_environment.Dialogs.ShowError(m_convertDialog, QString::fromStdString(error.what()));
        }
    };
    // The resume request goes to the execute controller before Execute, so it applies to this run.
    if (resume)
        m_controllers->ExecuteController().ResumeNextRun();
    try {
        m_controllers->Execute(finished);
    } catch (const std::exception &error) {
        m_environment.Dialogs.ShowError(m_convertDialog, QString::fromStdString(error.what()));
        // A synchronous failure of Execute still calls finished, so the page does not stay in its
        // running state.
        finished(false);
    }
}

void T1To1Wizard::CreateSourceDialogs()
{
    m_sourceDialog = &AddDialog(ObjectFactory().NewSourcePage());
    m_sourceDialog->HideBack();
    m_sourceDialog->OnNext = [this](TWizardDlg &page) { sourceNext(page); };
}

// Four steps for the four pages: source, destination, summary, convert.
void T1To1Wizard::FillSteps()
{
    SetSteps({{QT_TRANSLATE_NOOP("TConvertWizard", "Source"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Config Source")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Target"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Set Target")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Summary"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Summary")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Convert"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Convert Data")}});
}

void T1To1Wizard::BindUIPackages()
{
    BindPagePackages(*m_sourceDialog);
}

void T1To1Wizard::sourceNext(TWizardDlg &page)
{
    if (!Controllers().SourceSet().IsValid())
        return;
    // Only a source whose type is exactly "Query" is checked on the server; any other source goes
    // straight to the destination page.
    if (ConvertType().SourceType == "Query") {
        checkQuery(page);
        return;
    }
    ShowPage(*DestDialog(), &page);
}

// The query as the editor holds it is prepared on the server (not run, and nothing reaches the
// session or the other pages); a query the server refuses keeps the page, its error on top. A
// statement the server cannot prepare is opened instead, for the server's own message.
void T1To1Wizard::checkQuery(TWizardDlg &page)
{
    auto *source = Session().SourceSetOptions().SourceAs<TQuerySourceOptions>();
    // Source options that are not query options move on without a check.
    if (!source) {
        ShowPage(*DestDialog(), &page);
        return;
    }
    try {
        // The editor's text into the query's options; the other pages are not told.
        Controllers().SourceSet().SaveSessionOptions();
    } catch (const std::exception &error) {
        Environment().Dialogs.ShowError(&page, QString::fromStdString(error.what()));
        return;
    }
    // Trimmed, then one trailing ';' is dropped: "SELECT a FROM t;" becomes "SELECT a FROM t",
    // while ";;" would keep one ';'.
    std::string statement = Trim(source->Sql());
    if (!statement.empty() && statement.back() == ';')
        statement.pop_back();
    // Shared, so the worker's job owns a copy of the pointer to the query.
    auto query = std::make_shared<TUniQuery>(&Environment().Source.GetConnection());
    Environment().Ask(
        &page, Environment().SourceWorker,
        [query, statement] {
            query->SQL = statement;
            if (query->DescribeOnly())
                return;
            query->Unidirectional = true;
            query->Open();
            query->Close();
        },
        [this, &page] { ShowPage(*DestDialog(), &page); },
        [this, &page](std::exception_ptr error) {
            Environment().Dialogs.ShowError(&page, TWizardEnvironment::ErrorText(error));
        });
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
    SetSteps({{QT_TRANSLATE_NOOP("TConvertWizard", "Open Source"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Open Source Set")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Target"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Set Target")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Summary"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Summary")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Convert"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Convert Data")}});
}

void TNTo1Wizard::BindUIPackages()
{
    BindPagePackages(*m_sourceSetDialog);
}

// Every table goes into the one collection: the converter prepares it for the first table
// only and finishes it after the last.
void TNTo1Wizard::AdjustSession()
{
    // Set at creation, before the controllers are made; see Build.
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

// Runs after the destination page is added, so the item map page follows it.
void TNToNWizard::CreateMiddleDialogs()
{
    m_itemMapDialog = &AddDialog(std::make_unique<TItemMapDlg>());
    m_itemMapDialog->OnNext = [this](TWizardDlg &page) { itemMapNext(page); };
}

void TNToNWizard::FillSteps()
{
    SetSteps({{QT_TRANSLATE_NOOP("TConvertWizard", "Open Source"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Open Source Set")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Target"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Set Target Set")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Map"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Map Items")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Summary"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Summary")},
              {QT_TRANSLATE_NOOP("TConvertWizard", "Convert"),
               QT_TRANSLATE_NOOP("TConvertWizard", "Convert Data")}});
}

void TNToNWizard::AdjustUIPackage()
{
    // Set before BindUIPackages in Build, so the execute package is bound with this caption.
    UIPackage().Execute().ViewCaption =
        QCoreApplication::translate("TConvertWizard", "View &Last");
}

void TNToNWizard::BindUIPackages()
{
    BindPagePackages(*m_sourceSetDialog);
    UIPackage().ItemMap().Bind(*m_itemMapDialog);
}

void TNToNWizard::DestNext(TWizardDlg &page)
{
    if (AcceptDest())
        Environment().Then([this, &page] { ShowPage(*m_itemMapDialog, &page); });
}

void TNToNWizard::itemMapNext(TWizardDlg &page)
{
    // The summary is reached only when the item map is valid.
    if (Controllers().ItemMap().IsValid())
        ShowSummaryPage(page);
}

// The kinds are checked in the order 1-to-1, N-to-1, N-to-N, and a convert type matching none
// throws. The returned wizard is built, but its session may still be coming from the workers.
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
