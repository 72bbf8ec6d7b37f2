#pragma once

#include "UDataConvertController.h"
#include "UDestSetOptions.h"
#include "USourceSetOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"

// The source side of the single-source kinds: one source controller for the source type.
class T1ItemSourceSetController
    : public TTypedArea<TSourceSetController, TUIPackage, TSourceSetOptions>
{
public:
    // The source controller of the kind's source type, used as setType says.
    void SetSource(std::unique_ptr<TSourceController> source, const std::string &setType);
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    TSourceController &Source() const { return *m_source; }

private:
    std::unique_ptr<TSourceController> m_source;
};

// The destination side of the one-collection kinds: one destination controller.
class T1ItemDestSetController : public TTypedArea<TDestSetController, TUIPackage, TDestSetOptions>
{
public:
    void SetDest(std::unique_ptr<TDestController> dest);
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    void SetSourceSetOptions(TSourceSetOptions *options) override;
    void SourceChanged() override;
    void ViewDestination() override;
    TDestController &Dest() const { return *m_dest; }

private:
    std::unique_ptr<TDestController> m_dest;
};

// The source area of the set kinds: the package of the choice of items (for tables, the
// schema and its ticked tables), made for the element type.
class TNItemSourceSetUIPackage : public TSourceUIPackage
{
public:
    void SetChoice(std::unique_ptr<TPartUIPackage> choice, const std::string &setType);
    void Bind(QWidget &form) override;
    void SetEnvironment(TWizardEnvironment &environment) override;
    TPartUIPackage &Choice() const { return *m_choice; }

private:
    std::unique_ptr<TPartUIPackage> m_choice;
};

// The source side of the set kinds: the choice of items; the session's source options stand
// for one chosen item at a time.
class TNItemSourceSetController
    : public TTypedArea<TSourceSetController, TNItemSourceSetUIPackage, TNItemSourceSetOptions>
{
public:
    void SetChoice(std::unique_ptr<TDataConvertController> choice);
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    TDataConvertController &Choice() const { return *m_choice; }
    TDataConvertController *ItemChoice() const override { return m_choice.get(); }

private:
    std::unique_ptr<TDataConvertController> m_choice;
};

// The destination area of the tables-to-collections kind: the package of the container.
class TNItemDestSetUIPackage : public TPartUIPackage
{
public:
    void SetContain(std::unique_ptr<TPartUIPackage> contain);
    void Bind(QWidget &form) override;
    void SetEnvironment(TWizardEnvironment &environment) override;
    TPartUIPackage &Contain() const { return *m_contain; }

private:
    std::unique_ptr<TPartUIPackage> m_contain;
};

// The destination side of the tables-to-collections kind: the container of collections. The
// current destination options stand for the collection of the item converted last.
class TNItemDestSetController
    : public TTypedArea<TDestSetController, TNItemDestSetUIPackage, TNItemDestSetOptions>
{
public:
    void SetContain(std::unique_ptr<TDataConvertController> contain);
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    // The collections are chosen per table on the item map page.
    void SourceChanged() override {}
    // The collection of the item converted last ("View Last").
    void ViewDestination() override;

private:
    std::unique_ptr<TDataConvertController> m_contain;
};
