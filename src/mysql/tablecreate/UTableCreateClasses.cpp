/*
 * Registers the MySQL table creator and builds creators by kind through the object factory,
 * handing ownership over as a table creator.
 */
#include "UTableCreateClasses.h"

#include "UDBObjectFactory.h"
#include "UMysqlTableCreator.h"
#include "URttiUtil.h"

void registerTableCreateClasses()
{
    TRttiUtil::RegisterType<TMysqlTableCreator>("UMysqlTableCreator.TMysqlTableCreator");
}

std::unique_ptr<TTableCreator> MakeTableCreator(const std::string &kind, TSqlExecutor *executor)
{
    std::unique_ptr<TObject> object = TDBObjectFactory::CreateTableCreator(kind);
    auto *creator = dynamic_cast<TTableCreator *>(object.get());
    if (!creator)
        throw Exception(TRttiUtil::CastErrorText("TTableCreator", object->ClassName()));
    // Released only after the cast succeeded, so a throw above leaves object to destroy the
    // instance.
    object.release();
    std::unique_ptr<TTableCreator> owned(creator);
    owned->SetSqlExecutor(executor);
    return owned;
}
