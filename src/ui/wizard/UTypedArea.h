#pragma once

#include "UDataConvertController.h"
#include "UDataConvertModel.h"
#include "UExceptions.h"
#include "UUIPackage.h"

#include <string>
#include <type_traits>
#include <typeinfo>

// The one place where the wizard asks an object's class at run time. The framework hands an
// area its package (Init) and its model (SetModel) by their base classes: a kind makes each
// area's package as the class its controller names (TAreaPackage), but the session's models
// come as their roles, and tests bind an area to any package. An area's
// controller derives from TTypedArea, which checks both once, as they arrive, and keeps them
// typed in m_package and m_options; the controller's own code never casts. A package or model
// of another class fails with "Cast Error: <declared> to <wanted>, Real type: <actual>".
//
// TBase is the controller's role (TDataConvertController, TSourceController, ...); a TPackage
// of TUIPackage or a TOptions of TDataConvertModel asks nothing of that part.
template <typename TBase, typename TPackage, typename TOptions = TDataConvertModel>
class TTypedArea : public TBase
{
public:
    // The package and the model the area takes: a kind makes the area's package as this class
    // (UWizardObjectFactory.cpp), so that it cannot pair the area with another.
    using TAreaPackage = TPackage;
    using TAreaOptions = TOptions;

    void SetModel(TDataConvertModel *model) override
    {
        if constexpr (std::is_same_v<TOptions, TDataConvertModel>)
            m_options = model;
        else
            m_options = &checked<TOptions>(model, "TDataConvertModel");
        TBase::SetModel(model);
    }

protected:
    void PackageBound() override
    {
        TBase::PackageBound();
        // A single source's package is declared as a source's.
        if constexpr (std::is_same_v<TPackage, TUIPackage>)
            m_package = this->UIPackage();
        else if constexpr (std::is_base_of_v<TSourceController, TBase>)
            m_package = &checked<TPackage>(this->UIPackage(), "TSourceUIPackage");
        else
            m_package = &checked<TPackage>(this->UIPackage(), "TPartUIPackage");
    }

    TPackage *m_package = nullptr;
    TOptions *m_options = nullptr;

private:
    template <typename T, typename TFrom> static T &checked(TFrom *object, const char *declared)
    {
        static_assert(std::is_base_of_v<TFrom, T>, "an area's package or model class");
        if (auto *typed = dynamic_cast<T *>(object))
            return *typed;
        throw Exception(CastErrorText(declared, TObject::NameOf(typeid(T)),
                                      object ? object->ClassName() : "nil"));
    }
};
