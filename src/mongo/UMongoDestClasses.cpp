/*
 * Registers the three destination option types with TRttiUtil under their class-name constants, so
 * the session object factory can create each of them from its name.
 */
#include "UMongoDestClasses.h"

#include "UDBToMongoSessionObjectFactory.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionItemMapDestColumnOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "URttiUtil.h"

void registerMongoDestClasses()
{
    TRttiUtil::RegisterType<TMongoCollectionDestOptions>(MongoCollectionDestOptionsClassName);
    TRttiUtil::RegisterType<TMongoCollectionsContainOptions>(
        MongoCollectionsContainOptionsClassName);
    TRttiUtil::RegisterType<TMongoCollectionItemMapDestColumnOptions>(
        MongoCollectionItemMapDestColumnOptionsClassName);
}
