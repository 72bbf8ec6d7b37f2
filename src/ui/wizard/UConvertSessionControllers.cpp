/*
 * Builds the page controllers of one convert session and wires them together. The constructor
 * takes most controllers from the factory and makes the rows-select and misc controllers itself.
 * It binds each controller to its part of the session model and to its page package, then
 * registers them with the form mapper, so that loading, saving and validation walk them in one
 * fixed order. Change callbacks from the source, destination and field-map controllers fan out to
 * the pages that depend on them. Closing and loading do their server work on the environment's
 * workers and answer through callbacks, never by return value.
 */
#include "UConvertSessionControllers.h"

#include "UConvertMiscController.h"
#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectController.h"
#include "UConvertRowsSelectOptions.h"
#include "UConvertSession.h"
#include "UConvertSessionExecuteController.h"
#include "UConvertTypeOptions.h"
#include "UDataConvertController.h"
#include "UDestSetOptions.h"
#include "UFieldMapController.h"
#include "UItemMapOptions.h"
#include "ULog.h"
#include "UMongoCollectionFieldMapController.h"
#include "UReplicationLoadTypeController.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"
#include "UUIPackage.h"
#include "UWizardEnvironment.h"
#include "UWizardObjectFactory.h"

#include <array>

void TConvertSessionFormMapper::LoadSessionOptions()
{
    // Each controller fills its page from the session models in registration order; an exception
    // from one stops the loop and reaches the caller, and LoadSession turns it into failed.
    for (TDataConvertController *controller : m_controllers)
        controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveSessionOptions()
{
    // Pages are written back in registration order, so the load-type controller, added last when
    // present, saves after the target pages.
    for (TDataConvertController *controller : m_controllers)
        controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::IsValid()
{
    for (TDataConvertController *controller : m_controllers)
        if (!controller->IsValid())
            return false;
    return true;
}

TConvertSessionControllers::TConvertSessionControllers(TConvertSession &session,
                                                       TConvertUIPackage &package,
                                                       const TWizardObjectFactory &factory,
                                                       TWizardEnvironment &environment)
    : m_session(session), m_package(package), m_environment(environment),
      m_agent(
          std::make_unique<TConvertSessionSaveLoadAgent>(environment.SessionManager, m_formMapper))
{
    // Read only to decide below whether the field map offers embeddings.
    const TConvertTypeOptions &type = session.ConvertTypeOptions();
    TAreaControllers areas = factory.NewControllers();
    m_sourceSet = std::move(areas.SourceSet);
    m_destSet = std::move(areas.DestSet);
    m_itemMap = std::move(areas.ItemMap);
    m_fieldMap = std::move(areas.FieldMap);
    m_preview = std::move(areas.Preview);
    m_rowsSelect = std::make_unique<TConvertRowsSelectController>();
    m_execute = std::move(areas.Execute);
    m_misc = std::make_unique<TConvertMiscController>();
    // The change callbacks capture this, so a controller's change is routed through the private
    // methods below rather than straight to other controllers.
    m_sourceSet->OnChange = [this](QObject *) { sourceChanged(); };
    m_destSet->OnChange = [this](QObject *) { destChanged(); };
    m_fieldMap->OnChange = [this](QObject *) { fieldMapChanged(); };
    // This order is the order in which the form mapper loads, saves and validates the pages.
    const std::array<TDataConvertController *, 8> controllers = {
        m_sourceSet.get(), m_destSet.get(),    m_itemMap.get(), m_fieldMap.get(),
        m_preview.get(),   m_rowsSelect.get(), m_execute.get(), m_misc.get()};
    for (TDataConvertController *controller : controllers)
        m_formMapper.Add(controller);

    // Every model and cross-link is set before the first Init call below.
    m_agent->SetSession(&session);
    m_sourceSet->SetModel(&session.SourceSetOptions());
    m_destSet->SetModel(&session.DestSetOptions());
    m_destSet->SetSourceSetOptions(&session.SourceSetOptions());
    m_itemMap->SetModel(&session.ItemMapOptions());
    m_fieldMap->SetSourceOptions(&session.SourceSetOptions().SourceOptions());
    m_fieldMap->SetDestOptions(&session.DestSetOptions().DestOptions());
    m_preview->SourceOptions = &session.SourceSetOptions().SourceOptions();
    m_preview->DestOptions = &session.DestSetOptions().DestOptions();
    m_preview->SetSession(&session);
    // The preview can have every page written back into the session through the form mapper.
    m_preview->SaveSession = [this] { m_formMapper.SaveSessionOptions(); };
    m_rowsSelect->SetModel(&session.RowsSelectOptions());
    m_rowsSelect->SetSourceOptions(&session.SourceSetOptions().SourceOptions());
    m_execute->SetSession(&session);
    m_misc->SetModel(&session.MiscOptions());

    m_sourceSet->Init(&package.SourceArea());
    m_destSet->Init(&package.DestArea());
    m_itemMap->Init(&package.ItemMap());
    m_fieldMap->Init(&package.FieldMap());
    // The kinds of several tables keep embeddings per table, which the target page's grid
    // does not edit.
    m_fieldMap->OfferEmbeddings(type.Is1To1() && type.SourceType == "Table");
    m_preview->Init(&package.Preview());
    m_rowsSelect->Init(&package.RowsSelect());
    m_execute->Init(&package.Execute());
    // The recorder is taken after the execute page is initialised; the base execute controller
    // returns null here.
    m_itemMap->SetRunRecorder(m_execute->RunRecorder());
    m_misc->Init(&package.Misc());
    // The load-type controls are bound onto the rows-select page's form; without that form no
    // load-type controller exists and the mapper holds eight controllers.
    if (QWidget *summary = package.RowsSelect().Form()) {
        m_loadTypePackage = std::make_unique<TReplicationLoadTypeUIPackage>();
        m_loadTypePackage->Bind(*summary);
        m_loadTypePackage->SetEnvironment(environment);
        m_loadType = std::make_unique<TReplicationLoadTypeController>();
        m_loadType->SetSession(&session);
        m_loadType->Init(m_loadTypePackage.get());
        m_formMapper.Add(m_loadType.get());
    }
}

TConvertSessionControllers::~TConvertSessionControllers() = default;

void TConvertSessionControllers::sourceChanged()
{
    // A new source refreshes each dependent page, the rows-select page included.
    m_destSet->SourceChanged();
    m_itemMap->SourceChanged();
    m_fieldMap->SourceChanged();
    m_preview->SourceChanged();
    m_rowsSelect->SourceChanged();
}

void TConvertSessionControllers::destChanged()
{
    m_itemMap->DestChanged();
    m_fieldMap->DestChanged();
}

void TConvertSessionControllers::fieldMapChanged()
{
    m_preview->FieldMapChanged();
}

void TConvertSessionControllers::ViewDestination()
{
    m_destSet->ViewDestination();
}

void TConvertSessionControllers::CanClose(std::function<void(bool mayClose)> decided)
{
    // Whether the session differs from its file is asked on the worker (a copy of the session
    // reads the file and asks the servers); only a session that may need saving goes on to
    // the question.
    auto mayNeedSaving = std::make_shared<bool>(true);
    // ask reads the flag only when it runs: with the flag false, for a blank or unchanged session,
    // decided gets true without a question; otherwise the agent decides. The flag starts true, so
    // a failed check still leads to the agent's question.
    const auto ask = [this, mayNeedSaving, decided] {
        decided(!*mayNeedSaving || m_agent->CanClose());
    };
    try {
        // Pages are written into the session before it is compared with its file; if that throws,
        // the worker check is skipped and the agent asks with the flag still true.
        m_formMapper.SaveSessionOptions();
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Debug(std::string("CanClose: ") + error.what());
        ask();
        return;
    }
    // The worker job captures the session by reference, not this.
    TConvertSession &session = m_session;
    m_environment.Ask(
        m_package.Execute().Form(), m_environment.SourceWorker,
        [&session, mayNeedSaving] { *mayNeedSaving = !session.IsBlank() && session.HasChanged(); },
        ask,
        [ask](std::exception_ptr error) {
            TLog::GetLogger("Global").Debug("CanClose: " +
                                            TWizardEnvironment::ErrorText(error).toStdString());
            ask();
        });
}

bool TConvertSessionControllers::SaveSession()
{
    // Validation and the file question are left to the agent, which was given the form mapper.
    return m_agent->Save();
}

void TConvertSessionControllers::LoadSession(const std::string &fileName,
                                             std::function<void()> loaded,
                                             std::function<void(std::exception_ptr error)> failed)
{
    // Three steps on two workers: the session loads on the source worker, the destination prepares
    // on the target worker, then the pages fill on the window thread. An error at any step goes to
    // failed, and the later steps do not run.
    TConvertSession &session = m_session;
    TSourceOptions &source = session.SourceSetOptions().SourceOptions();
    m_environment.Ask(
        nullptr, m_environment.SourceWorker,
        [&session, &source, fileName] {
            // The flag is held true only while the file is read, and it is reset on both paths, so
            // a throwing Load does not leave it set.
            source.KeepLoadingWithoutPreview = true;
            try {
                session.Load(fileName);
            } catch (...) {
                source.KeepLoadingWithoutPreview = false;
                throw;
            }
            source.KeepLoadingWithoutPreview = false;
        },
        [this, loaded, failed] {
            // The destination reads the target on the worker that owns its connection.
            TDestSetOptions &destSet = m_session.DestSetOptions();
            m_environment.Ask(
                nullptr, m_environment.TargetWorker, [&destSet] { destSet.Prepare(); },
                [this, loaded, failed] {
                    try {
                        // An exception while filling the pages goes to failed, and loaded does not
                        // run.
                        m_formMapper.LoadSessionOptions();
                    } catch (...) {
                        failed(std::current_exception());
                        return;
                    }
                    // The pages' own server work, asked while they filled, comes first.
                    m_environment.Then(loaded);
                },
                failed);
        },
        failed);
}

void TConvertSessionControllers::SaveAll()
{
    m_formMapper.SaveSessionOptions();
}

void TConvertSessionControllers::Execute(std::function<void(bool result)> finished)
{
    m_execute->Execute(std::move(finished));
}

void TConvertSessionControllers::Stop()
{
    m_execute->Stop();
}
