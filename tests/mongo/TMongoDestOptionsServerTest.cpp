// The destination options where they ask the server: the fields of a collection and the
// collections of the database, through the process-wide MongoDB object factory.

#include "UMongoAccessPoints.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMongoConvertObjectFactory.h"
#include "UMongoObjectFactory.h"
#include "UMongoWriter.h"

#include "TMongoWriterTestSupport.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Points the process-wide factories at a connected factory while the test runs.
class TMongoDestOptionsServerTest : public testing::Test
{
protected:
    void connectFactories(const TTestServer &server)
    {
        m_factory = std::make_unique<TMongoObjectFactory>();
        TMongoConnection &connection = m_factory->GetConnection();
        connectTo(connection, server);
        m_convertFactory.SetConnection(&connection);
        TMongoAccessPoints::MongoObjectFactory = m_factory.get();
        TMongoAccessPoints::MongoConvertObjectFactory = &m_convertFactory;
    }

    void TearDown() override
    {
        TMongoAccessPoints::MongoObjectFactory = nullptr;
        TMongoAccessPoints::MongoConvertObjectFactory = nullptr;
    }

    std::unique_ptr<TMongoObjectFactory> m_factory;
    TMongoConvertObjectFactory m_convertFactory;
};

} // namespace

TEST_F(TMongoDestOptionsServerTest, PrepareListsTheFieldsOfTheCollectionsFirstDocument)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    connectFactories(server);
    const std::string filled = freshCollection(server, "fields");
    runPython(server, "db['" + filled +
                          "'].insert_one({'b': 1, 'a': 2, 'C': 3})\n"
                          "db['" +
                          filled + "'].insert_one({'z': 1})\n");
    const std::string empty = freshCollection(server, "nofields");

    TMongoCollectionDestOptions options;
    options.Collection = filled;
    options.Prepare();
    EXPECT_EQ(options.FieldNames.Text(), "C\r\n_id\r\na\r\nb\r\n");
    options.Collection = empty;
    options.Prepare();
    EXPECT_TRUE(options.FieldNames.IsEmpty());
}

TEST_F(TMongoDestOptionsServerTest, TheWriterComesBoundToTheOneConnection)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    connectFactories(server);
    TMongoCollectionDestOptions options;
    EXPECT_EQ(options.Writer()->Connection(), &m_factory->GetConnection());
}

TEST_F(TMongoDestOptionsServerTest, TheContainerKnowsTheDatabasesCollections)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    connectFactories(server);
    const std::string orders = freshCollection(server, "orders");
    runPython(server, "db['" + orders + "'].insert_one({'n': 1})\n");

    TMongoCollectionsContainOptions contain;
    EXPECT_GE(contain.CollectionNames.IndexOf(orders), 0);
    EXPECT_FALSE(contain.IsNewItem("ORDERS" + orders.substr(6)));
    EXPECT_TRUE(contain.IsNewItem(orders + "_x"));
    EXPECT_EQ(contain.GetShortDescription(), server.Database);

    // A collection made later is known after the next Prepare.
    const std::string later = freshCollection(server, "later");
    runPython(server, "db['" + later + "'].insert_one({'n': 1})\n");
    EXPECT_TRUE(contain.IsNewItem(later));
    contain.Prepare();
    EXPECT_FALSE(contain.IsNewItem(later));
}
