#pragma once

#include "UConvertSessionSaveLoadAgent.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TConvertMiscController;
class TConvertRowsSelectController;
class TConvertSession;
class TConvertSessionExecuteController;
class TConvertUIPackage;
class TDataConvertController;
class TDestSetController;
class TFieldMapController;
class TItemMapController;
class TPreviewController;
class TReplicationLoadTypeController;
class TReplicationLoadTypeUIPackage;
class TSourceSetController;
class TWizardEnvironment;
class TWizardObjectFactory;

// Runs load, save and validation over the controllers of a session, in the order added.
class TConvertSessionFormMapper : public ISessionFormMapper
{
public:
    void Add(TDataConvertController *controller) { m_controllers.push_back(controller); }
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    // Stops at the first controller that is not valid.
    bool IsValid() override;

private:
    std::vector<TDataConvertController *> m_controllers;
};

// The controllers of one session, bound to its models and to the packages of its pages, and
// the paths of a change between them: a new source refreshes the destination, the item map,
// the field map and the preview; a new destination the item map and the field map; a new
// field map the preview.
class TConvertSessionControllers
{
public:
    TConvertSessionControllers(TConvertSession &session, TConvertUIPackage &package,
                               const TWizardObjectFactory &factory,
                               TWizardEnvironment &environment);
    ~TConvertSessionControllers();
    TConvertSessionControllers(const TConvertSessionControllers &) = delete;
    TConvertSessionControllers &operator=(const TConvertSessionControllers &) = delete;

    TSourceSetController &SourceSet() const { return *m_sourceSet; }
    TDestSetController &DestSet() const { return *m_destSet; }
    TItemMapController &ItemMap() const { return *m_itemMap; }
    TFieldMapController &FieldMap() const { return *m_fieldMap; }
    TPreviewController &Preview() const { return *m_preview; }
    TConvertRowsSelectController &RowsSelect() const { return *m_rowsSelect; }
    TConvertSessionExecuteController &ExecuteController() const { return *m_execute; }
    TConvertMiscController &Misc() const { return *m_misc; }
    TConvertSessionFormMapper &FormMapper() { return m_formMapper; }

    void ViewDestination();
    // The question on closing, answered in decided (true: the wizard may close). Whether the
    // session differs from its file is asked of the servers first.
    void CanClose(std::function<void(bool mayClose)> decided);
    // Validates every page, then asks for the file; true when the session file exists.
    bool SaveSession();
    // The session reads the file (on the source worker: its models ask the servers), then
    // every controller fills its page, then loaded runs. A file the session or a page cannot
    // take calls failed instead.
    void LoadSession(const std::string &fileName, std::function<void()> loaded,
                     std::function<void(std::exception_ptr error)> failed);
    void SaveAll();
    // Finished comes once the run has ended, or with false when it could not start.
    void Execute(std::function<void(bool result)> finished);
    void Stop();

private:
    void sourceChanged();
    void destChanged();
    void fieldMapChanged();

    TConvertSession &m_session;
    TConvertUIPackage &m_package;
    TWizardEnvironment &m_environment;
    TConvertSessionFormMapper m_formMapper;
    std::unique_ptr<TConvertSessionSaveLoadAgent> m_agent;
    std::unique_ptr<TSourceSetController> m_sourceSet;
    std::unique_ptr<TDestSetController> m_destSet;
    std::unique_ptr<TItemMapController> m_itemMap;
    std::unique_ptr<TFieldMapController> m_fieldMap;
    std::unique_ptr<TPreviewController> m_preview;
    std::unique_ptr<TConvertRowsSelectController> m_rowsSelect;
    std::unique_ptr<TConvertSessionExecuteController> m_execute;
    std::unique_ptr<TConvertMiscController> m_misc;
    // The summary page's Load Type; saved after the target pages, whose load type it may
    // turn into Replicate.
    std::unique_ptr<TReplicationLoadTypeUIPackage> m_loadTypePackage;
    std::unique_ptr<TReplicationLoadTypeController> m_loadType;
};
