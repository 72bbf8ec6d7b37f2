#pragma once

#include "UObject.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;
class TConvertSession;
class TDataConvertModel;
class TDestOptions;
class TItemRunRecorder;
class TSourceOptions;
class TSourceSetOptions;
class TServerWorker;
class TUIPackage;
class TWizardEnvironment;

// The page side of one area: holds the area's typed controls (through its UI package), fills
// them from its options object (the model), copies them back, checks them, and owns the
// controllers of nested areas. A user's change travels: control, ControlChanged, ViewChanged
// (the controls are saved into the model), DoChange (the model re-reads what it derives from
// the databases, then the owner hears of it). Filling from code happens inside a
// TFillingControls guard, so that it never reports a change. A user's change made while the
// wizard waits on a server is held until the wait is over (TWizardEnvironment::Edit).
class TDataConvertController : public TObject
{
public:
    TDataConvertController();
    ~TDataConvertController() override;
    TDataConvertController(const TDataConvertController &) = delete;
    TDataConvertController &operator=(const TDataConvertController &) = delete;

    std::function<void(QObject *sender)> OnChange;
    // Told as the model starts to re-read what it derives from the databases, so that the
    // part of the page that shows it can show the wait.
    std::function<void()> OnRefreshing;
    // The part of the page that waits while the model is re-read (its cursor shows it); the
    // page when none is set.
    void SetWaitingPart(QWidget *part) { m_waitingPart = part; }

    TUIPackage *UIPackage() const { return m_package; }
    TDataConvertModel *Model() const { return m_model; }
    const std::vector<TDataConvertController *> &SubControllers() const { return m_subs; }

    virtual void SaveOptions() {}
    virtual void LoadOptions() {}
    // Binds the controls of the package (typed by TTypedArea) and fills what they offer.
    virtual void InitUI() {}
    // Inits each sub-controller with its part of the package; a controller with
    // sub-controllers must override it.
    virtual void InitUIForSubControllers();
    virtual bool ValidateOptions() { return true; }
    virtual void SetModel(TDataConvertModel *model) { m_model = model; }

    void Init(TUIPackage *package);
    void ViewChanged(QObject *sender);
    void DoChange(QObject *sender);
    // This controller, then its sub-controllers; a failure is logged with the class name and
    // becomes "Can not load session".
    void LoadSessionOptions();
    // The sub-controllers, then this one; a failure becomes "Can not save session".
    void SaveSessionOptions();
    // Stops at the first failure, so that one message is shown.
    bool IsValid();
    void SaveAndNotify();

    // The control's signals are held back while the controls are filled from code.
    void RegisterEventControl(QObject *control);
    // Nested calls are counted; the outermost EnableEvents restores every control as it was.
    void DisableEvents();
    void EnableEvents();
    bool EventsDisabled() const { return m_disabled > 0; }
    // A registered control's signal: the user's change, saved and told once the area is
    // initialised, and never while the controls are filled from code.
    void ControlChanged(QObject *sender);
    // A user's edit of the area that acts on its model or asks a server: applied at once, or
    // held while the wizard waits (a newer edit of the area replaces it).
    void UserEdit(std::function<void()> apply);

protected:
    // Told as Init takes the package, before InitUI: TTypedArea checks and keeps it typed.
    virtual void PackageBound() {}
    // The area's own check of its controls, before ValidateOptions: a missing or bad entry is
    // shown (Reject) and answers false.
    virtual bool ValidateControls() { return true; }
    // Shows the text as a notice, puts the focus on the control and answers false.
    bool Reject(QWidget *control, const QString &text) const;
    // Not owned: the controller that makes a sub-controller keeps it.
    void AddSubController(TDataConvertController *controller);
    // The model re-reads what it derives from the databases: asked of the worker of its side;
    // a failure is shown and the change goes on with what the model has.
    virtual void RefreshModel();
    // The worker whose connection the model reads: the source's, or the target's for the
    // destination side.
    virtual TServerWorker &ModelWorker() const;
    TWizardEnvironment &Environment() const;
    // The form the package was bound to (the page), or null.
    QWidget *Page() const;
    QWidget *WaitingPart() const;

private:
    TUIPackage *m_package = nullptr;
    TDataConvertModel *m_model = nullptr;
    std::vector<TDataConvertController *> m_subs;
    std::vector<QPointer<QObject>> m_eventControls;
    std::vector<bool> m_wereBlocked;
    int m_disabled = 0;
    bool m_initialised = false;
    QPointer<QWidget> m_waitingPart;
};

// The controls of the area are filled from code for the guard's lifetime.
class TFillingControls
{
public:
    explicit TFillingControls(TDataConvertController &area) : m_area(area)
    {
        m_area.DisableEvents();
    }
    ~TFillingControls() { m_area.EnableEvents(); }
    TFillingControls(const TFillingControls &) = delete;
    TFillingControls &operator=(const TFillingControls &) = delete;

private:
    TDataConvertController &m_area;
};

// A single source of a page (a table, a query).
class TSourceController : public TDataConvertController
{
public:
    std::string SetType = "SetType1To1";
    virtual void SetSetType(const std::string &setType) { SetType = setType; }
    // Selects the named item, as a set source does for its first item.
    virtual void SetSourceItem(const std::string &name) = 0;
};

// The source side of a session: one source, or a set.
class TSourceSetController : public TDataConvertController
{
public:
    // The controller of the choice of items of a set source; null for a single source.
    virtual TDataConvertController *ItemChoice() const { return nullptr; }
};

// One destination of a page.
class TDestController : public TDataConvertController
{
public:
    void SetSourceOptions(TSourceOptions *options) { m_sourceOptions = options; }
    TSourceOptions *SourceOptions() const { return m_sourceOptions; }
    // A destination proposes its name from the new source.
    virtual void SourceChanged() {}
    // Shows what the destination holds (the convert page's "View").
    virtual void ViewDestination() = 0;

protected:
    TServerWorker &ModelWorker() const override;

private:
    TSourceOptions *m_sourceOptions = nullptr;
};

// The destination side of a session: one destination, or a set.
class TDestSetController : public TDataConvertController
{
public:
    virtual void SetSourceSetOptions(TSourceSetOptions *options) { m_sourceSet = options; }
    TSourceSetOptions *SourceSetOptions() const { return m_sourceSet; }
    virtual void SourceChanged() = 0;
    virtual void ViewDestination() = 0;

protected:
    TServerWorker &ModelWorker() const override;

private:
    TSourceSetOptions *m_sourceSet = nullptr;
};

class TItemMapController : public TDataConvertController
{
public:
    // Where the outcome of each item of a run is kept (not owned; null for none).
    virtual void SetRunRecorder(const TItemRunRecorder *) {}
    virtual void SourceChanged() = 0;
    virtual void DestChanged() = 0;
    virtual void ConvertFinished() = 0;
};

// The item map of the kinds with one item per session: nothing to map.
class TNullItemMapController : public TItemMapController
{
public:
    void SourceChanged() override {}
    void DestChanged() override {}
    void ConvertFinished() override {}
};

class TPreviewController : public TDataConvertController
{
public:
    TSourceOptions *SourceOptions = nullptr;
    TDestOptions *DestOptions = nullptr;
    // Puts what every page holds into the session, for a preview of what a run would do.
    std::function<void()> SaveSession;
    virtual void SelectColumn(int column) = 0;
    virtual void SourceChanged() = 0;
    virtual void FieldMapChanged() = 0;
    // The session whose rows a preview reads; a preview that reads none ignores it.
    virtual void SetSession(TConvertSession *session) { (void)session; }
};

// The program shows no converted-data preview.
class TNullPreviewController : public TPreviewController
{
public:
    void SelectColumn(int) override {}
    void SourceChanged() override {}
    void FieldMapChanged() override {}
};
