/*
 * Set controllers for the wizard's source and destination sides. The one-item areas each wrap a
 * single source or destination controller, while the set areas wrap a choice of items or a
 * container. Every area registers its inner controller as a sub-controller, inits it with a
 * package in InitUIForSubControllers, and in SetModel hands it its part of the area's options. The
 * setters (SetSource, SetDest, SetChoice, SetContain) must run before Init and SetModel, because
 * those dereference the inner controller unchecked.
 */
#include "USourceSetController.h"

#include "UDestOptions.h"
#include "UDestSetContainOptions.h"
#include "UDestSetOptions.h"
#include "UMongoCollectionDestController.h"
#include "UMongoCollectionDestOptions.h"
#include "USourceOptions.h"
#include "USourceSetChoiceOptions.h"
#include "USourceSetOptions.h"
#include "UUIPackage.h"

void T1ItemSourceSetController::SetSource(std::unique_ptr<TSourceController> source,
                                          const std::string &setType)
{
    m_source = std::move(source);
    // The set type goes to the source only after the move, so source must not be null.
    m_source->SetSetType(setType);
    // Only a raw pointer is registered; ownership stays in m_source for the area's lifetime.
    AddSubController(m_source.get());
    // The inner source's changes are reported with the source's own sender, as changes of this
    // area.
    m_source->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

void T1ItemSourceSetController::InitUIForSubControllers()
{
    // A single-source area's package is declared as TUIPackage, and the source is initialised with
    // that same package rather than with a part of it.
    m_source->Init(UIPackage());
}

void T1ItemSourceSetController::SetModel(TDataConvertModel *model)
{
    // The base call comes first: it checks the model's class and sets m_options, which the next
    // line dereferences.
    TTypedArea::SetModel(model);
    m_source->SetModel(&m_options->SourceOptions());
}

void T1ItemDestSetController::SetDest(std::unique_ptr<TDestController> dest)
{
    m_dest = std::move(dest);
    AddSubController(m_dest.get());
    m_dest->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

void T1ItemDestSetController::InitUIForSubControllers()
{
    m_dest->Init(UIPackage());
}

void T1ItemDestSetController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    m_dest->SetModel(&m_options->DestOptions());
}

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions *options)
{
    TDestSetController::SetSourceSetOptions(options);
    // options must not be null; the destination gets the source options nested in the set options.
    m_dest->SetSourceOptions(&options->SourceOptions());
}

void T1ItemDestSetController::SourceChanged()
{
    // The area adds nothing of its own to a source change; the one destination handles it.
    m_dest->SourceChanged();
}

void T1ItemDestSetController::ViewDestination()
{
    m_dest->ViewDestination();
}

void TNItemSourceSetUIPackage::SetChoice(std::unique_ptr<TPartUIPackage> choice,
                                         const std::string &setType)
{
    // SetType is kept on the package alongside the choice it was made for.
    SetType = setType;
    m_choice = std::move(choice);
}

void TNItemSourceSetUIPackage::Bind(QWidget &form)
{
    // The source part binds first, then the choice binds to the same form.
    TSourceUIPackage::Bind(form);
    m_choice->Bind(form);
}

void TNItemSourceSetUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TSourceUIPackage::SetEnvironment(environment);
    m_choice->SetEnvironment(environment);
}

void TNItemSourceSetController::SetChoice(std::unique_ptr<TDataConvertController> choice)
{
    m_choice = std::move(choice);
    AddSubController(m_choice.get());
}

void TNItemSourceSetController::InitUIForSubControllers()
{
    // m_package is the typed package TTypedArea checked on binding, and its Choice must have been
    // given through SetChoice, else the dereference fails.
    m_choice->Init(&m_package->Choice());
}

void TNItemSourceSetController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    // The choice controller is fed the choice part of the set options, not the whole model.
    m_choice->SetModel(&m_options->Choice());
}

void TNItemDestSetUIPackage::SetContain(std::unique_ptr<TPartUIPackage> contain)
{
    m_contain = std::move(contain);
}

void TNItemDestSetUIPackage::Bind(QWidget &form)
{
    // The base binds the form, and the container package then binds its own controls on the same
    // form.
    TPartUIPackage::Bind(form);
    m_contain->Bind(form);
}

void TNItemDestSetUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TPartUIPackage::SetEnvironment(environment);
    m_contain->SetEnvironment(environment);
}

void TNItemDestSetController::SetContain(std::unique_ptr<TDataConvertController> contain)
{
    m_contain = std::move(contain);
    AddSubController(m_contain.get());
    // Container changes are forwarded as this area's changes, keeping the container's sender.
    m_contain->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

void TNItemDestSetController::InitUIForSubControllers()
{
    m_contain->Init(&m_package->Contain());
}

void TNItemDestSetController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    m_contain->SetModel(&m_options->Contain());
}

void TNItemDestSetController::ViewDestination()
{
    // DestAs yields null when the current destination options are not Mongo collection options,
    // and then nothing is shown.
    if (const auto *collection = m_options->DestAs<const TMongoCollectionDestOptions>())
        ViewCollection(Environment(), Page(), collection->Collection);
}
