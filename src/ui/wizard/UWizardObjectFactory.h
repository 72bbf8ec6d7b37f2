#pragma once

#include <memory>

class TConvertDlg;
class TConvertSessionExecuteController;
class TConvertTypeOptions;
class TConvertUIPackage;
class TDestSetController;
class TFieldMapController;
class TItemMapController;
class TPreviewController;
class TSourceSetController;
class TSummaryDlg;
class TWizardDlg;

// The controllers of a kind's page areas (the rows select and misc areas are every kind's).
struct TAreaControllers
{
    TAreaControllers();
    ~TAreaControllers();
    TAreaControllers(TAreaControllers &&) noexcept;
    TAreaControllers &operator=(TAreaControllers &&) noexcept;

    std::unique_ptr<TSourceSetController> SourceSet;
    std::unique_ptr<TDestSetController> DestSet;
    std::unique_ptr<TItemMapController> ItemMap;
    std::unique_ptr<TFieldMapController> FieldMap;
    std::unique_ptr<TPreviewController> Preview;
    std::unique_ptr<TConvertSessionExecuteController> Execute;
};

// What one convert kind shows, each part made as its class: its pages, the packages of their
// areas and the areas' controllers. A kind names an area's controller once and makes the area's
// package as the class that controller takes (its TTypedArea's TAreaPackage), so that a wrong
// pairing of a controller and a package does not compile.
class TWizardObjectFactory
{
public:
    virtual ~TWizardObjectFactory() = default;

    // The first page: the single source's, or the choice of a set's items.
    virtual std::unique_ptr<TWizardDlg> NewSourcePage() const = 0;
    virtual std::unique_ptr<TWizardDlg> NewDestPage() const = 0;
    // Every kind writes into MongoDB, whose summary page is the simple one.
    std::unique_ptr<TSummaryDlg> NewSummaryPage() const;
    virtual std::unique_ptr<TConvertDlg> NewConvertPage() const = 0;

    virtual std::unique_ptr<TConvertUIPackage> NewPackages() const = 0;
    // Made after the packages, once the session is there to be their models.
    virtual TAreaControllers NewControllers() const = 0;
};

// The factory of the kind; fails with "There is no wizard for " + the kind for a kind that has
// no wizard.
std::unique_ptr<TWizardObjectFactory> NewWizardObjectFactory(const TConvertTypeOptions &type);
