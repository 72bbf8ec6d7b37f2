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
#include "USessionObjectFactory.h"
#include "UShowDataSourceController.h"
#include "USourceSetController.h"
#include "USourceSetOptions.h"
#include "UTableSourceController.h"
#include "UUIPackage.h"
#include "UWizardDlg.h"
#include "UWizardPages.h"

namespace {

const char *const ShowDataSourceUIPackage = "TShowDataSourceUIPackage";
const char *const ShowDataSourceController = "TShowDataSourceController";

std::string itemTypeOf(const TConvertTypeOptions &options, const std::string &type)
{
    return options.Is1To1() ? type : TConvertTypeOptions::SetElementType(type);
}

std::unique_ptr<TPartUIPackage> newPackage(const std::string &className)
{
    return CreateWizardObject<TPartUIPackage>(className, "TPartUIPackage");
}

// The registry's failure for a page class the wizard does not have.
[[noreturn]] void throwNoPage(const std::string &className)
{
    const std::string name = className.substr(1);
    throw Exception("Can not find class type: U" + name + ".T" + name);
}

} // namespace

std::unique_ptr<TPartUIPackage> TWizardObjectFactory::NewSourceUIPackage(const std::string &type)
{
    const std::string className = m_factory.SourceUIPackageClassName(type);
    if (className != ShowDataSourceUIPackage)
        return newPackage(className);
    auto package = std::make_unique<TShowDataSourceUIPackage>();
    package->SetOrigin(*this, TConvertSessionObjectFactory::OriginType(type));
    return package;
}

std::unique_ptr<TSourceController>
TWizardObjectFactory::NewSourceController(const std::string &type)
{
    const std::string className = m_factory.SourceControllerClassName(type);
    if (className != ShowDataSourceController)
        return CreateWizardObject<TSourceController>(className, "TSourceController");
    auto controller = std::make_unique<TShowDataSourceController>();
    controller->SetOrigin(*this, TConvertSessionObjectFactory::OriginType(type));
    return controller;
}

std::unique_ptr<TPartUIPackage> TWizardObjectFactory::NewDestUIPackage(const std::string &type)
{
    return newPackage("T" + m_factory.GetDestTypeClass(type, "DestUIPackage"));
}

std::unique_ptr<TDestController> TWizardObjectFactory::NewDestController(const std::string &type)
{
    return CreateWizardObject<TDestController>(
        "T" + m_factory.GetDestTypeClass(type, "DestController"), "TDestController");
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewSourceSetChoiceUIPackage(const std::string &type)
{
    return newPackage("T" + m_factory.GetSourceTypeClass(type, "SourceSetChoiceUIPackage"));
}

std::unique_ptr<TDataConvertController>
TWizardObjectFactory::NewSourceSetChoiceController(const std::string &type)
{
    return CreateWizardObject<TDataConvertController>(
        "T" + m_factory.GetSourceTypeClass(type, "SourceSetChoiceController"),
        "TDataConvertController");
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewDestSetContainUIPackage(const std::string &type)
{
    return newPackage("T" + m_factory.GetDestTypeClass(type, "DestSetContainUIPackage"));
}

std::unique_ptr<TDataConvertController>
TWizardObjectFactory::NewDestSetContainController(const std::string &type)
{
    return CreateWizardObject<TDataConvertController>(
        "T" + m_factory.GetDestTypeClass(type, "DestSetContainController"),
        "TDataConvertController");
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewSourceAreaUIPackage(const TConvertTypeOptions &options)
{
    const std::string className = m_factory.SourceAreaUIPackageClassName(options);
    if (options.Is1To1())
        return NewSourceUIPackage(options.SourceType);
    auto package = CreateWizardObject<TNItemSourceSetUIPackage>(className, "TPartUIPackage");
    package->Setup(*this, TConvertTypeOptions::SetElementType(options.SourceType),
                   options.IsNTo1() ? SetTypeNTo1 : SetTypeNToN);
    return package;
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewDestAreaUIPackage(const TConvertTypeOptions &options)
{
    const std::string className = m_factory.DestAreaUIPackageClassName(options);
    if (!options.IsNToN())
        return NewDestUIPackage(options.DestType);
    auto package = CreateWizardObject<TNItemDestSetUIPackage>(className, "TPartUIPackage");
    package->Setup(*this, TConvertTypeOptions::SetElementType(options.DestType));
    return package;
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewItemMapUIPackage(const TConvertTypeOptions &options)
{
    return newPackage(m_factory.ItemMapUIPackageClassName(options));
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewFieldMapUIPackage(const TConvertTypeOptions &options)
{
    return newPackage(m_factory.FieldMapUIPackageClassName(options));
}

std::unique_ptr<TPartUIPackage>
TWizardObjectFactory::NewPreviewUIPackage(const TConvertTypeOptions &options)
{
    return newPackage(m_factory.PreviewUIPackageClassName(options));
}

std::unique_ptr<TConvertExecuteUIPackage>
TWizardObjectFactory::NewExecuteUIPackage(const TConvertTypeOptions &options)
{
    return CreateWizardObject<TConvertExecuteUIPackage>(
        m_factory.ExecuteUIPackageClassName(options), "TConvertExecuteUIPackage");
}

std::unique_ptr<TSourceSetController>
TWizardObjectFactory::NewSourceSetController(const TConvertTypeOptions &options)
{
    auto controller = CreateWizardObject<TSourceSetController>(
        m_factory.SourceSetControllerClassName(options), "TSourceSetController");
    const std::string setType =
        options.Is1To1() ? "SetType1To1" : (options.IsNTo1() ? "SetTypeNTo1" : "SetTypeNToN");
    controller->Setup(*this, itemTypeOf(options, options.SourceType), setType);
    return controller;
}

std::unique_ptr<TDestSetController>
TWizardObjectFactory::NewDestSetController(const TConvertTypeOptions &options)
{
    auto controller = CreateWizardObject<TDestSetController>(
        m_factory.DestSetControllerClassName(options), "TDestSetController");
    controller->Setup(*this, options.IsNToN()
                                 ? TConvertTypeOptions::SetElementType(options.DestType)
                                 : options.DestType);
    return controller;
}

std::unique_ptr<TItemMapController>
TWizardObjectFactory::NewItemMapController(const TConvertTypeOptions &options)
{
    const std::string className = m_factory.ItemMapControllerClassName(options);
    if (className.empty())
        throw Exception("TConvertSessionObjectFactory.NewItemMapController Error "
                        "ConvertTypeOptions: " +
                        options.DescribeTypes());
    auto controller = CreateWizardObject<TItemMapController>(className, "TItemMapController");
    controller->Setup(*this);
    return controller;
}

std::unique_ptr<TFieldMapController>
TWizardObjectFactory::NewFieldMapController(const TConvertTypeOptions &options)
{
    return CreateWizardObject<TFieldMapController>(m_factory.FieldMapControllerClassName(options),
                                                   "TFieldMapController");
}

std::unique_ptr<TPreviewController>
TWizardObjectFactory::NewPreviewController(const TConvertTypeOptions &options)
{
    return CreateWizardObject<TPreviewController>(m_factory.PreviewControllerClassName(options),
                                                  "TPreviewController");
}

std::unique_ptr<TConvertSessionExecuteController>
TWizardObjectFactory::NewExecuteController(const TConvertTypeOptions &options)
{
    return CreateWizardObject<TConvertSessionExecuteController>(
        m_factory.ExecuteControllerClassName(options), "TConvertSessionExecuteController");
}

std::unique_ptr<TWizardDlg> TWizardObjectFactory::NewWizardDlg(const std::string &itemType,
                                                               const std::string &dlgType,
                                                               QWidget *parent)
{
    auto page = CreateWizardObject<TWizardDlg>(m_factory.WizardDlgClassName(itemType, dlgType),
                                               "TWizardDlg");
    // Keeps the flags of a dialog: a plain setParent would make the page a child widget.
    page->setParent(parent, page->windowFlags());
    return page;
}

std::unique_ptr<TSummaryDlg> TWizardObjectFactory::NewSummaryDlg(const std::string &destType)
{
    const std::string className = m_factory.WizardDlgClassName(destType, "Summary");
    if (className == "TSimpleSummaryDlg")
        return std::make_unique<TSimpleSummaryDlg>();
    throwNoPage(className);
}

std::unique_ptr<TConvertDlg> TWizardObjectFactory::NewConvertDlg(const std::string &sourceType)
{
    const std::string className = m_factory.WizardDlgClassName(sourceType, "Convert");
    if (className == "TOutputAllDlg")
        return std::make_unique<TOutputAllDlg>();
    if (className == "TOutputDlg")
        return std::make_unique<TOutputDlg>();
    throwNoPage(className);
}

namespace {

template <typename T> void registerWizardClass(const char *name)
{
    const std::string qualified = std::string("U") + name + ".T" + name;
    if (!TRttiUtil::IsRegistered(qualified))
        TRttiUtil::RegisterType<T>(qualified);
}

// The parts of the two set kinds.
void registerSetWizardClasses()
{
    registerWizardClass<TBatchConvertUIPackage>("BatchConvertUIPackage");
    registerWizardClass<TNItemSourceSetUIPackage>("NItemSourceSetUIPackage");
    registerWizardClass<TNItemDestSetUIPackage>("NItemDestSetUIPackage");
    registerWizardClass<TSchemaChoiceUIPackage>("SchemaChoiceUIPackage");
    registerWizardClass<TMongoCollectionsContainUIPackage>("MongoCollectionsContainUIPackage");
    registerWizardClass<TItemMapUIPackage>("ItemMapUIPackage");
    registerWizardClass<TNItemConvertExecuteUIPackage>("NItemConvertExecuteUIPackage");
    registerWizardClass<TNItemSourceSetController>("NItemSourceSetController");
    registerWizardClass<TNItemDestSetController>("NItemDestSetController");
    registerWizardClass<TSchemaChoiceController>("SchemaChoiceController");
    registerWizardClass<TMongoCollectionsContainController>("MongoCollectionsContainController");
    registerWizardClass<TNToNItemMapController>("NToNItemMapController");
    registerWizardClass<TTableItemMapSourceColumnController>("TableItemMapSourceColumnController");
    registerWizardClass<TMongoCollectionItemMapDestColumnController>(
        "MongoCollectionItemMapDestColumnController");
    registerWizardClass<TMongoCollectionItemMapFieldsConfigColumnController>(
        "MongoCollectionItemMapFieldsConfigColumnController");
    registerWizardClass<TNullFieldMapController>("NullFieldMapController");
    registerWizardClass<TNItemConvertSessionExecuteController>(
        "NItemConvertSessionExecuteController");
    registerWizardClass<TSelectSourceDBSchemaDlg>("SelectSourceDBSchemaDlg");
    registerWizardClass<TDestMongoCollectionListDlg>("DestMongoCollectionListDlg");
    registerWizardClass<TOutputAllDlg>("OutputAllDlg");
}

} // namespace

void RegisterWizardClasses()
{
    registerWizardClass<TConvertUIPackage>("ConvertUIPackage");
    registerWizardClass<TPartUIPackage>("PartUIPackage");
    registerWizardClass<TNullItemMapUIPackage>("NullItemMapUIPackage");
    registerWizardClass<TConvertExecuteUIPackage>("ConvertExecuteUIPackage");
    registerWizardClass<TFieldMapUIPackage>("FieldMapUIPackage");
    registerWizardClass<TTableSourceUIPackage>("TableSourceUIPackage");
    registerWizardClass<TQuerySourceUIPackage>("QuerySourceUIPackage");
    registerWizardClass<TMongoCollectionDestUIPackage>("MongoCollectionDestUIPackage");
    registerWizardClass<T1ItemSourceSetController>("1ItemSourceSetController");
    registerWizardClass<T1ItemDestSetController>("1ItemDestSetController");
    registerWizardClass<TTableSourceController>("TableSourceController");
    registerWizardClass<TQuerySourceController>("QuerySourceController");
    registerWizardClass<TMongoCollectionDestController>("MongoCollectionDestController");
    registerWizardClass<TMongoCollectionFieldMapController>("MongoCollectionFieldMapController");
    registerWizardClass<TNullItemMapController>("NullItemMapController");
    registerWizardClass<TNullPreviewController>("NullPreviewController");
    registerWizardClass<TDocumentPreviewController>("DocumentPreviewController");
    registerWizardClass<TDocumentPreviewUIPackage>("DocumentPreviewUIPackage");
    registerWizardClass<TConvertSessionExecuteController>("ConvertSessionExecuteController");
    registerWizardClass<TOpenTableDlg>("OpenTableDlg");
    registerWizardClass<TOpenQueryDlg>("OpenQueryDlg");
    registerWizardClass<TSetMongoCollectionDlg>("SetMongoCollectionDlg");
    registerWizardClass<TSimpleSummaryDlg>("SimpleSummaryDlg");
    registerWizardClass<TOutputDlg>("OutputDlg");
    registerSetWizardClasses();
}
