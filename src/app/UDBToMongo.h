#pragma once

#include "UConvertApp.h"

class TDBConvertObjectFactory;
class TDBObjectFactory;
class TMongoObjectFactory;
class TMongoConvertObjectFactory;

// The MySQL-to-MongoDB pairing: the source object factory for "Mysql", the MongoDB object
// factory and the two convert object factories that make readers and writers.
class TDBToMongo : public TConvertApp
{
public:
    TDBToMongo();
    ~TDBToMongo() override;

    bool ProcessCommandLine() override;
    void RunGUI() override;

    TDBObjectFactory *SourceObjectFactory() const { return m_sourceObjectFactory.get(); }
    TMongoObjectFactory *MongoObjectFactory() const { return m_mongoObjectFactory.get(); }
    TDBConvertObjectFactory *DBConvertObjectFactory() const
    {
        return m_dbConvertObjectFactory.get();
    }
    TMongoConvertObjectFactory *MongoConvertObjectFactory() const
    {
        return m_mongoConvertObjectFactory.get();
    }

    // Fails with "TDBToMongo not create." when there is none.
    static TDBToMongo &AsDBToMongo();

protected:
    void CreateObjectFactories() override;
    void FreeObjectFactories() override;
    std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;
    TLogonOption *GetSourceLogonOption() const override;
    TLogonOption *GetDestLogonOption() const override;

private:
    std::unique_ptr<TDBObjectFactory> m_sourceObjectFactory;
    std::unique_ptr<TMongoObjectFactory> m_mongoObjectFactory;
    std::unique_ptr<TDBConvertObjectFactory> m_dbConvertObjectFactory;
    std::unique_ptr<TMongoConvertObjectFactory> m_mongoConvertObjectFactory;
};
