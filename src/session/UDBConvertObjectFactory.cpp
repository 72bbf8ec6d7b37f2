#include "UDBConvertObjectFactory.h"

#include "UExceptions.h"
#include "URttiUtil.h"

std::string TDBConvertObjectFactory::ConnectionKind() const
{
    if (!Connection)
        throw EInvalidOperation("TDBConvertObjectFactory: no source connection");
    return NormalizeKindName(Connection->ProviderName());
}

std::unique_ptr<TObject> TDBConvertObjectFactory::NewReader() const
{
    // The kind is checked first so that a missing connection fails before a reader is made.
    (void)ConnectionKind();
    std::unique_ptr<TObject> reader = TRttiUtil::CreateObject(UniDBReaderClassName);
    auto *connectionReader = dynamic_cast<IConnectionReader *>(reader.get());
    if (!connectionReader)
        throw Exception(TRttiUtil::CastErrorText("IConnectionReader", reader->ClassName()));
    connectionReader->SetConnection(*Connection);
    return reader;
}
