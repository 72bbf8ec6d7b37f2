// The destination options where they ask the server: the fields of a collection and the
// collections of the database, through the process-wide MongoDB object factory.

#include "UDestSetOptions.h"
#include "UMongoAccessPoints.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMongoConvertObjectFactory.h"
#include "UMongoObjectFactory.h"
#include "UMongoRunConnection.h"
#include "UMongoWire.h"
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
    // Made on any thread, the options ask no server: Prepare does, on the connection's thread.
    EXPECT_TRUE(contain.CollectionNames.IsEmpty());
    contain.Prepare();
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

// A run from the window writes over a connection of its own: while it lives, the session's
// destination writes and asks through it; afterwards the options are as they were, and the
// window's connection has sent nothing.
TEST_F(TMongoDestOptionsServerTest, ARunConnectionServesTheDestinationForItsLength)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    connectFactories(server);
    const std::string filled = freshCollection(server, "runfields");
    runPython(server, "db['" + filled + "'].insert_one({'b': 1})\n");
    auto destOwned = std::make_unique<TMongoCollectionDestOptions>();
    TMongoCollectionDestOptions &dest = *destOwned;
    auto containOwned = std::make_unique<TMongoCollectionsContainOptions>();
    TMongoCollectionsContainOptions &contain = *containOwned;
    TNItemDestSetOptions set("Collection", std::move(destOwned), std::move(containOwned));
    TMongoConnection &window = m_factory->GetConnection();
    ASSERT_EQ(dest.Writer()->Connection(), &window);
    const int32_t windowRequests = window.Wire()->NextRequestID();
    {
        TMongoRunConnection run(window, true, set);
        ASSERT_NE(run.Connection().Wire(), nullptr);
        EXPECT_NE(run.Connection().Wire(), window.Wire());
        EXPECT_EQ(dest.Writer()->Connection(), &run.Connection());
        dest.Collection = filled;
        dest.Prepare();
        contain.Prepare();
    }
    EXPECT_EQ(dest.FieldNames.Text(), "_id\r\nb\r\n");
    EXPECT_GE(contain.CollectionNames.IndexOf(filled), 0);
    EXPECT_EQ(window.Wire()->NextRequestID(), windowRequests);
    EXPECT_EQ(dest.Writer()->Connection(), &window);
    EXPECT_EQ(dest.Dictionary, nullptr);
    EXPECT_EQ(contain.Dictionary, nullptr);
}
