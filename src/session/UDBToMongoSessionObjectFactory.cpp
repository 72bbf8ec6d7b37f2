/*
 * Fills the convert session factory's lookup tables for table and query sources going into MongoDB
 * collections. It maps file extensions to convert types, gives each convert type its file
 * settings, and gives each source or destination type the registry class names of its UI package,
 * options and controller. The item map's column options come from a concrete table class on the
 * source side and from the registry by name on the destination side.
 */
#include "UDBToMongoSessionObjectFactory.h"

#include "UConvertTypeOptions.h"
#include "UItemMapColumnOptions.h"
#include "URttiUtil.h"

TDBToMongoSessionObjectFactory::TDBToMongoSessionObjectFactory()
{
    // Because Initialize runs here, after the object has become this type, any Register call it
    // makes reaches these overrides, which a call from the base constructor would not.
    Initialize();
}

void TDBToMongoSessionObjectFactory::RegisterExtensions()
{
    // LoadContent uses these to fill a missing ConvertType, e.g. ".uls" gives
    // "TableSetToMongoCollection".
    AddExtension(".uld", "TableToMongoCollection");
    AddExtension(".ulq", "QueryToMongoCollection");
    AddExtension(".uls", "TableSetToMongoCollection");
    AddExtension(".ula", "TableSetToMongoCollectionSet");
}

void TDBToMongoSessionObjectFactory::RegisterFileSettings()
{
    // Each setting holds a name, a dialog filter in the form "description|pattern", the extension
    // without its dot, and "Convert", the kind GetSessionKind returns for a "[convert]" header.
    AddFileSetting("TableToMongoCollection",
                   {"TableToCollectionSessions", "Table To Collection Session(*.uld)|*.uld",
                    "uld", "Convert"});
    AddFileSetting("QueryToMongoCollection",
                   {"QueryToCollectionSessions", "Query To Collection Session(*.ulq)|*.ulq",
                    "ulq", "Convert"});
    AddFileSetting("TableSetToMongoCollectionSet",
                   {"TablesToCollectionsSessions",
                    "Tables To Collections Session(*.ula)|*.ula", "ula", "Convert"});
    AddFileSetting("TableSetToMongoCollection",
                   {"SimilarTablesToCollectionSessions",
                    "Similar Tables To 1 Collection Session(*.uls)|*.uls", "uls", "Convert"});
}

// The classes named here are registered with the class registry by the layers that define
// them (the database side, the MongoDB side, the wizards), each from its own registration.
void TDBToMongoSessionObjectFactory::RegisterTypeClasses()
{
    struct Row
    {
        const char *type;
        const char *package;
        const char *options;
        const char *controller;
    };
    static const Row sourceRows[] = {
        {"Table_Origin", "TableSourceUIPackage", "TableSourceOptions", "TableSourceController"},
        {"Query_Origin", "QuerySourceUIPackage", "QuerySourceOptions", "QuerySourceController"},
        {"Table", "ShowDataSourceUIPackage", "TableSourceOptions", "ShowDataSourceController"},
        {"Query", "ShowDataSourceUIPackage", "QuerySourceOptions", "ShowDataSourceController"},
    };
    // Each row yields three entries for its type. The "_Origin" types use their own pages and
    // controllers, while plain "Table" and "Query" share the ShowData ones but keep their origin's
    // options class.
    for (const Row &row : sourceRows) {
        AddSourceTypeClass(row.type, "SourceUIPackage", row.package);
        AddSourceTypeClass(row.type, "SourceOptions", row.options);
        AddSourceTypeClass(row.type, "SourceController", row.controller);
    }
    // Only "Table" gets set-choice classes, the schema choice ones; queries have no set choice.
    AddSourceTypeClass("Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage");
    AddSourceTypeClass("Table", "SourceSetChoiceOptions", "SchemaChoiceOptions");
    AddSourceTypeClass("Table", "SourceSetChoiceController", "SchemaChoiceController");

    // The one destination type gets classes for both a single collection and a container of
    // collections.
    AddDestTypeClass("MongoCollection", "DestUIPackage", "MongoCollectionDestUIPackage");
    AddDestTypeClass("MongoCollection", "DestOptions", "MongoCollectionDestOptions");
    AddDestTypeClass("MongoCollection", "DestController", "MongoCollectionDestController");
    AddDestTypeClass("MongoCollection", "DestSetContainUIPackage",
                     "MongoCollectionsContainUIPackage");
    AddDestTypeClass("MongoCollection", "DestSetContainOptions", "MongoCollectionsContainOptions");
    AddDestTypeClass("MongoCollection", "DestSetContainController",
                     "MongoCollectionsContainController");
}


std::unique_ptr<TItemMapSourceColumnOptions>
TDBToMongoSessionObjectFactory::NewItemMapSourceColumnOptions()
{
    // Every source gets the table column class, queries included.
    return std::make_unique<TTableItemMapSourceColumnOptions>();
}

std::unique_ptr<TItemMapDestColumnOptions>
TDBToMongoSessionObjectFactory::NewItemMapDestColumnOptions()
{
    // The object is made by name from the registry and cast to the base type, so this file needs
    // the class name but not its definition.
    return TRttiUtil::CreateObjectAs<TItemMapDestColumnOptions>(
        MongoCollectionItemMapDestColumnOptionsClassName, "TItemMapDestColumnOptions");
}
