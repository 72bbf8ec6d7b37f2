#pragma once

#include "UDataConvertController.h"

// The source side of the single-source kinds: one source controller for the source type.
class T1ItemSourceSetController : public TSourceSetController
{
public:
    void Setup(TWizardObjectFactory &factory, const std::string &itemType,
               const std::string &setType) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    TSourceController &Source() const { return *m_source; }

private:
    std::unique_ptr<TSourceController> m_source;
};

// The destination side of the one-collection kinds: one destination controller.
class T1ItemDestSetController : public TDestSetController
{
public:
    void Setup(TWizardObjectFactory &factory, const std::string &itemType) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    void SetSourceSetOptions(TSourceSetOptions *options) override;
    void SourceChanged() override;
    void ViewDestination() override;
    TDestController &Dest() const { return *m_dest; }

private:
    std::unique_ptr<TDestController> m_dest;
};
