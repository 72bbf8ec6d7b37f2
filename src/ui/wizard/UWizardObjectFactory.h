#pragma once

#include "URttiUtil.h"

#include <memory>
#include <string>

class QWidget;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TConvertExecuteUIPackage;
class TConvertSessionExecuteController;
class TDataConvertController;
class TFieldMapController;
class TDestController;
class TDestSetController;
class TItemMapController;
class TPartUIPackage;
class TPreviewController;
class TSourceController;
class TSourceSetController;
class TWizardDlg;
class TSummaryDlg;
class TConvertDlg;

// The wizard's side of the session object factory: the factory names the class of every page
// part for a kind, this makes it through the class registry (where RegisterWizardClasses put
// the wizard's classes) and gives it what its constructor would have taken.
class TWizardObjectFactory
{
public:
    explicit TWizardObjectFactory(TConvertSessionObjectFactory &factory) : m_factory(factory) {}

    TConvertSessionObjectFactory &SessionFactory() const { return m_factory; }

    // By role and type.
    std::unique_ptr<TPartUIPackage> NewSourceUIPackage(const std::string &type);
    std::unique_ptr<TSourceController> NewSourceController(const std::string &type);
    std::unique_ptr<TPartUIPackage> NewDestUIPackage(const std::string &type);
    std::unique_ptr<TDestController> NewDestController(const std::string &type);
    // The choice of several items of a source type, and the container of several
    // destinations of a destination type.
    std::unique_ptr<TPartUIPackage> NewSourceSetChoiceUIPackage(const std::string &type);
    std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const std::string &type);
    std::unique_ptr<TPartUIPackage> NewDestSetContainUIPackage(const std::string &type);
    std::unique_ptr<TDataConvertController> NewDestSetContainController(const std::string &type);

    // By the shape of the convert type.
    std::unique_ptr<TPartUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions &options);
    std::unique_ptr<TPartUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions &options);
    std::unique_ptr<TPartUIPackage> NewItemMapUIPackage(const TConvertTypeOptions &options);
    std::unique_ptr<TPartUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions &options);
    std::unique_ptr<TPartUIPackage> NewPreviewUIPackage(const TConvertTypeOptions &options);
    std::unique_ptr<TConvertExecuteUIPackage>
    NewExecuteUIPackage(const TConvertTypeOptions &options);
    std::unique_ptr<TSourceSetController>
    NewSourceSetController(const TConvertTypeOptions &options);
    std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions &options);
    std::unique_ptr<TItemMapController> NewItemMapController(const TConvertTypeOptions &options);
    std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions &options);
    std::unique_ptr<TPreviewController> NewPreviewController(const TConvertTypeOptions &options);
    std::unique_ptr<TConvertSessionExecuteController>
    NewExecuteController(const TConvertTypeOptions &options);

    // The page form of an item type and a page kind ("Source", "Dest", "Summary", "Convert").
    std::unique_ptr<TWizardDlg> NewWizardDlg(const std::string &itemType,
                                             const std::string &dlgType, QWidget *parent);
    // The summary page of a destination type and the convert page of a source type, as the
    // classes the wizard drives.
    std::unique_ptr<TSummaryDlg> NewSummaryDlg(const std::string &destType);
    std::unique_ptr<TConvertDlg> NewConvertDlg(const std::string &sourceType);

private:
    TConvertSessionObjectFactory &m_factory;
};

// An object of a wizard class named as the session object factory names it ("T" + name),
// checked against the class its caller expects.
template <typename T>
std::unique_ptr<T> CreateWizardObject(const std::string &className, const char *expectedClass)
{
    const std::string name =
        className.size() > 1 && className[0] == 'T' ? className.substr(1) : className;
    return TRttiUtil::CreateObjectAs<T>("U" + name + ".T" + name, expectedClass);
}

// Puts the wizard's classes into the class registry; safe to call again.
void RegisterWizardClasses();
