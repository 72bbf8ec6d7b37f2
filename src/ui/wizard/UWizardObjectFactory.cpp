/*
 * Builds, for each convert kind, the pages, area packages and area controllers a wizard shows.
 * NewWizardObjectFactory picks one of three factory classes from the source and destination type
 * strings; one of them is a template covering both the table and the query source. Each kind
 * assembles its parts from the TArea helpers, so an area's controller class decides the package
 * class made for it. The MongoDB areas (preview, single collection, collection field map, empty
 * item map) are shared aliases. NewPackages and NewControllers fill the same six areas in the same
 * order, returned as separate objects.
 */
#include "UWizardObjectFactory.h"

#include "UConvertSessionExecuteController.h"
#include "UConvertTypeOptions.h"
#include "UDataConvertController.h"
#include "UDocumentPreviewController.h"
#include "UExceptions.h"
#include "UFieldMapController.h"
#include "UItemMapController.h"
#include "UMongoCollectionDestController.h"
#include "UMongoCollectionFieldMapController.h"
#include "UMongoCollectionsContainController.h"
#include "UNItemConvertSessionExecuteController.h"
#include "UQuerySourceController.h"
#include "USchemaChoiceController.h"
#include "UShowDataSourceController.h"
#include "USourceSetController.h"
#include "UTableSourceController.h"
#include "UUIPackage.h"
#include "UWizardDlg.h"
#include "UWizardPages.h"

#include <string>
#include <utility>

// Defined here, where the controller classes are complete, since destroying the unique_ptr members
// needs their full types.
TAreaControllers::TAreaControllers() = default;
TAreaControllers::~TAreaControllers() = default;
TAreaControllers::TAreaControllers(TAreaControllers &&) noexcept = default;
TAreaControllers &TAreaControllers::operator=(TAreaControllers &&) noexcept = default;

std::unique_ptr<TSummaryDlg> TWizardObjectFactory::NewSummaryPage() const
{
    // One summary page for every kind, returned as its TSummaryDlg base.
    return std::make_unique<TSimpleSummaryDlg>();
}

namespace {

// One area as its controller's class, and its package as the class the controller takes. An
// area whose controller checks no package (the empty item map and field map) names its package.
template <typename TController, typename TPackage = typename TController::TAreaPackage>
struct TArea
{
    // The default TPackage is TController::TAreaPackage, so a controller without that type
    // compiles only when its package is named explicitly.
    static std::unique_ptr<TPackage> NewPackage() { return std::make_unique<TPackage>(); }
    static std::unique_ptr<TController> NewController() { return std::make_unique<TController>(); }
};

// The areas every kind writing into MongoDB shows alike.
using TPreviewArea = TArea<TDocumentPreviewController>;
using TCollectionArea = TArea<TMongoCollectionDestController>;
using TCollectionFieldMapArea = TArea<TMongoCollectionFieldMapController>;
using TNoItemMapArea = TArea<TNullItemMapController, TNullItemMapUIPackage>;
// A set's items are tables of a schema, ticked on the first page.
using TTableChoiceArea = TArea<TSchemaChoiceController>;
using TSetExecuteArea = TArea<TNItemConvertSessionExecuteController>;

// One destination collection for every item.
std::unique_ptr<TDestSetController> newCollectionDestSet()
{
    // A one-item destination set whose single destination is the collection area's controller.
    auto destSet = std::make_unique<T1ItemDestSetController>();
    destSet->SetDest(TCollectionArea::NewController());
    return destSet;
}

std::unique_ptr<TPartUIPackage> newTableSetPackage(const char *setType)
{
    // The set type string goes to the choice package; the two table-set kinds pass SetTypeNTo1 and
    // SetTypeNToN.
    auto package = std::make_unique<TNItemSourceSetUIPackage>();
    package->SetChoice(TTableChoiceArea::NewPackage(), setType);
    return package;
}

std::unique_ptr<TSourceSetController> newTableSetController()
{
    // Shared by both table-set kinds: an N-item source set whose choice is the schema table choice
    // controller.
    auto sourceSet = std::make_unique<TNItemSourceSetController>();
    sourceSet->SetChoice(TTableChoiceArea::NewController());
    return sourceSet;
}

// A table or a query into one collection: the origin's area (TOrigin, a source controller)
// on its page (TPage), with the sample rows beside it.
template <typename TPage, typename TOrigin> class TSingleSourceKind final : public TWizardObjectFactory
{
public:
    using TOriginArea = TArea<TOrigin>;
    using TExecuteArea = TArea<TConvertSessionExecuteController>;

    std::unique_ptr<TWizardDlg> NewSourcePage() const override
    {
        return std::make_unique<TPage>();
    }
    std::unique_ptr<TWizardDlg> NewDestPage() const override
    {
        return std::make_unique<TSetMongoCollectionDlg>();
    }
    std::unique_ptr<TConvertDlg> NewConvertPage() const override
    {
        return std::make_unique<TOutputDlg>();
    }

    // The source package wraps the origin's package, mirroring the controller wrapping in
    // NewControllers.
    std::unique_ptr<TConvertUIPackage> NewPackages() const override
    {
        auto source = TArea<TShowDataSourceController>::NewPackage();
        source->SetOrigin(TOriginArea::NewPackage());
        auto packages = std::make_unique<TConvertUIPackage>();
        // Areas are passed in a fixed order: source, destination, item map, field map, preview,
        // execute.
        packages->SetAreas(std::move(source), TCollectionArea::NewPackage(),
                           TNoItemMapArea::NewPackage(), TCollectionFieldMapArea::NewPackage(),
                           TPreviewArea::NewPackage(), TExecuteArea::NewPackage());
        return packages;
    }

    TAreaControllers NewControllers() const override
    {
        auto source = TArea<TShowDataSourceController>::NewController();
        // The origin controller is the template's TOrigin, the only part that differs between the
        // table and the query kinds apart from the page.
        source->SetOrigin(TOriginArea::NewController());
        auto sourceSet = std::make_unique<T1ItemSourceSetController>();
        // The single source is placed in a one-item source set, so SourceSet is filled here just
        // as in the set kinds.
        sourceSet->SetSource(std::move(source), "SetType1To1");
        TAreaControllers areas;
        areas.SourceSet = std::move(sourceSet);
        areas.DestSet = newCollectionDestSet();
        areas.ItemMap = TNoItemMapArea::NewController();
        areas.FieldMap = TCollectionFieldMapArea::NewController();
        areas.Preview = TPreviewArea::NewController();
        areas.Execute = TExecuteArea::NewController();
        return areas;
    }
};

// Several similar tables into one collection.
class TTablesToCollectionKind final : public TWizardObjectFactory
{
public:
    std::unique_ptr<TWizardDlg> NewSourcePage() const override
    {
        return std::make_unique<TSelectSourceDBSchemaDlg>();
    }
    std::unique_ptr<TWizardDlg> NewDestPage() const override
    {
        return std::make_unique<TSetMongoCollectionDlg>();
    }
    std::unique_ptr<TConvertDlg> NewConvertPage() const override
    {
        // Both set kinds use TOutputAllDlg, which adds the batch form above the progress output.
        return std::make_unique<TOutputAllDlg>();
    }

    std::unique_ptr<TConvertUIPackage> NewPackages() const override
    {
        auto packages = std::make_unique<TConvertUIPackage>();
        // Like the single kind except for the table-choice source package and the N-item execute
        // package.
        packages->SetAreas(newTableSetPackage("SetTypeNTo1"), TCollectionArea::NewPackage(),
                           TNoItemMapArea::NewPackage(), TCollectionFieldMapArea::NewPackage(),
                           TPreviewArea::NewPackage(), TSetExecuteArea::NewPackage());
        return packages;
    }

    TAreaControllers NewControllers() const override
    {
        TAreaControllers areas;
        areas.SourceSet = newTableSetController();
        areas.DestSet = newCollectionDestSet();
        areas.ItemMap = TNoItemMapArea::NewController();
        areas.FieldMap = TCollectionFieldMapArea::NewController();
        areas.Preview = TPreviewArea::NewController();
        areas.Execute = TSetExecuteArea::NewController();
        return areas;
    }
};

// Several tables into as many collections, paired on the item map page; the field maps are
// the item map's, so the target page has none.
class TTablesToCollectionsKind final : public TWizardObjectFactory
{
public:
    using TContainArea = TArea<TMongoCollectionsContainController>;
    using TItemMapArea = TArea<TNToNItemMapController>;
    using TNoFieldMapArea = TArea<TNullFieldMapController, TPartUIPackage>;

    std::unique_ptr<TWizardDlg> NewSourcePage() const override
    {
        return std::make_unique<TSelectSourceDBSchemaDlg>();
    }
    std::unique_ptr<TWizardDlg> NewDestPage() const override
    {
        // A list of destination collections instead of the single collection page.
        return std::make_unique<TDestMongoCollectionListDlg>();
    }
    std::unique_ptr<TConvertDlg> NewConvertPage() const override
    {
        return std::make_unique<TOutputAllDlg>();
    }

    std::unique_ptr<TConvertUIPackage> NewPackages() const override
    {
        auto dest = std::make_unique<TNItemDestSetUIPackage>();
        dest->SetContain(TContainArea::NewPackage());
        // A TBatchConvertUIPackage here, returned through its TConvertUIPackage base.
        auto packages = std::make_unique<TBatchConvertUIPackage>();
        // The field map package is a plain TPartUIPackage, named by hand in TNoFieldMapArea.
        packages->SetAreas(newTableSetPackage("SetTypeNToN"), std::move(dest),
                           TItemMapArea::NewPackage(), TNoFieldMapArea::NewPackage(),
                           TPreviewArea::NewPackage(), TSetExecuteArea::NewPackage());
        return packages;
    }

    TAreaControllers NewControllers() const override
    {
        // An N-item destination set holding the collections contain controller.
        auto destSet = std::make_unique<TNItemDestSetController>();
        destSet->SetContain(TContainArea::NewController());
        TAreaControllers areas;
        areas.SourceSet = newTableSetController();
        areas.DestSet = std::move(destSet);
        areas.ItemMap = TItemMapArea::NewController();
        areas.FieldMap = TNoFieldMapArea::NewController();
        areas.Preview = TPreviewArea::NewController();
        areas.Execute = TSetExecuteArea::NewController();
        return areas;
    }
};

} // namespace

// Both type strings must match: SourceType "TableSet" with DestType "MongoCollectionSet" gives
// TTablesToCollectionsKind. Any other pair, such as "Query" into "MongoCollectionSet", throws, and
// the message names ConvertType rather than the two strings.
std::unique_ptr<TWizardObjectFactory> NewWizardObjectFactory(const TConvertTypeOptions &type)
{
    const std::string &source = type.SourceType;
    const std::string &dest = type.DestType;
    if (source == "Table" && dest == "MongoCollection")
        return std::make_unique<TSingleSourceKind<TOpenTableDlg, TTableSourceController>>();
    if (source == "Query" && dest == "MongoCollection")
        return std::make_unique<TSingleSourceKind<TOpenQueryDlg, TQuerySourceController>>();
    if (source == "TableSet" && dest == "MongoCollection")
        return std::make_unique<TTablesToCollectionKind>();
    if (source == "TableSet" && dest == "MongoCollectionSet")
        return std::make_unique<TTablesToCollectionsKind>();
    throw Exception("There is no wizard for " + type.ConvertType);
}
