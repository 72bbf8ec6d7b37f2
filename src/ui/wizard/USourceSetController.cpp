#include "USourceSetController.h"

#include "UDestOptions.h"
#include "UDestSetOptions.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"
#include "UUIPackage.h"
#include "UWizardObjectFactory.h"

void T1ItemSourceSetController::Setup(TWizardObjectFactory &factory, const std::string &itemType,
                                      const std::string &setType)
{
    m_source = factory.NewSourceController(itemType);
    m_source->SetSetType(setType);
    AddSubController(m_source.get());
    m_source->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

void T1ItemSourceSetController::InitUIForSubControllers()
{
    m_source->Init(UIPackage());
}

void T1ItemSourceSetController::SetModel(TDataConvertModel *model)
{
    TSourceSetController::SetModel(model);
    m_source->SetModel(&SourceSetOptions()->SourceOptions());
}

void T1ItemDestSetController::Setup(TWizardObjectFactory &factory, const std::string &itemType)
{
    m_dest = factory.NewDestController(itemType);
    AddSubController(m_dest.get());
    m_dest->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

void T1ItemDestSetController::InitUIForSubControllers()
{
    m_dest->Init(UIPackage());
}

void T1ItemDestSetController::SetModel(TDataConvertModel *model)
{
    auto &destSet = CastOrFail<TDestSetOptions>(model, "TDataConvertModel", "TDestSetOptions");
    TDestSetController::SetModel(model);
    m_dest->SetModel(&destSet.DestOptions());
}

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions *options)
{
    TDestSetController::SetSourceSetOptions(options);
    m_dest->SetSourceOptions(&options->SourceOptions());
}

void T1ItemDestSetController::SourceChanged()
{
    m_dest->SourceChanged();
}

void T1ItemDestSetController::ViewDestination()
{
    m_dest->ViewDestination();
}
