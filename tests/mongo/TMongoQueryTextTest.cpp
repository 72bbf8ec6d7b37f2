// Reading shell query texts into operations and command documents, before anything is sent.

#include "UBsonJson.h"
#include "UMongoQueryText.h"
#include "UMongoUtil.h"

#include <gtest/gtest.h>

namespace {

// The "?" return is reached only for a value outside the three kinds listed.
const char *kindName(TMongoQueryKind kind)
{
    switch (kind) {
    case TMongoQueryKind::Read:
        return "read";
    case TMongoQueryKind::Write:
        return "write";
    case TMongoQueryKind::Drop:
        return "drop";
    }
    return "?";
}

// The collection and what goes to the server: a find's settings or the command.
std::string summary(const TMongoQueryText &query)
{
    // The collection goes in brackets and is empty for database-level methods such as runCommand
    // or getCollectionNames.
    std::string text = query.Method + " [" + query.Collection + "] " + kindName(query.Kind());
    // Without a command the text is a find or findOne, whose settings are kept apart; Filter is
    // always set for those, while projection and sort appear only when given.
    if (!query.Command) {
        text += " filter " + BsonToJson(*query.Filter);
        if (query.Projection)
            text += " projection " + BsonToJson(*query.Projection);
        if (query.Sort)
            text += " sort " + BsonToJson(*query.Sort);
        // A limit of 0 means no limit was given.
        text += " skip " + std::to_string(query.Skip) + " limit " + std::to_string(query.Limit);
        return text;
    }
    return text + " " + BsonToJson(*query.Command);
}

// "(parsed)" never equals an expected message, so a text that parses by mistake fails its case.
std::string parseError(std::string_view text)
{
    try {
        ParseMongoQueryText(text);
    } catch (const EMongoQueryTextError &error) {
        return error.Message();
    }
    return "(parsed)";
}

} // namespace

TEST(TMongoQueryText, EachSupportedFormBecomesItsOperation)
{
    struct TCase
    {
        const char *Text;
        const char *Summary;
    };
    // Notable cases: limit(-3) becomes 3; pretty() and toArray() add nothing; count() drops the
    // skip and limit unless given true; aggregate always gets cursor: {}, and $out or $merge makes
    // it a write; runCommand('buildInfo') becomes {buildInfo: 1}; writeConcern moves to the
    // command level while upsert stays in the update; getCollection('a.b').c joins to a.b.c.
    const TCase cases[] = {
        {"db.orders.find()", "find [orders] read filter {} skip 0 limit 0"},
        {"db.orders.find({a:{b:1}}, {a:1})",
         "find [orders] read filter {\"a\":{\"b\":1}} projection {\"a\":1} skip 0 limit 0"},
        {"  db.orders\n   .find({status: 'A'}, {name: 1})\n   .sort({name: -1, _id: 1})\n"
         "   .skip(5)\n   .limit(10)\n   .pretty() ;\n",
         "find [orders] read filter {\"status\":\"A\"} projection {\"name\":1} sort "
         "{\"name\":-1,\"_id\":1} skip 5 limit 10"},
        {"db.orders.find({n: {$gt: NumberLong(5)}}).limit(-3).toArray()",
         "find [orders] read filter {\"n\":{\"$gt\":5}} skip 0 limit 3"},
        {"db.orders.findOne({_id: ObjectId(\"5f1d7a2b3c4d5e6f70819203\")})",
         "findOne [orders] read filter {\"_id\":\"ObjectID(\\\"5f1d7a2b3c4d5e6f70819203\\\")\"} "
         "skip 0 limit 0"},
        {"db.orders.find({a: 1}).skip(2).limit(3).count()",
         "count [orders] read {\"count\":\"orders\",\"query\":{\"a\":1}}"},
        {"db.orders.find().skip(2).limit(3).count(true)",
         "count [orders] read {\"count\":\"orders\",\"query\":{},\"skip\":2,\"limit\":3}"},
        {"db.orders.count({a: 1})",
         "count [orders] read {\"count\":\"orders\",\"query\":{\"a\":1}}"},
        {"db.orders.countDocuments({a: 1}, {limit: 5})",
         "countDocuments [orders] read {\"count\":\"orders\",\"query\":{\"a\":1},\"limit\":5}"},
        {"db.orders.estimatedDocumentCount()",
         "estimatedDocumentCount [orders] read {\"count\":\"orders\"}"},
        {"db.orders.distinct(\"status\", {a: 1})",
         "distinct [orders] read "
         "{\"distinct\":\"orders\",\"key\":\"status\",\"query\":{\"a\":1}}"},
        {"db.orders.aggregate([{$match: {a: 1}}, {$group: {_id: \"$s\", n: {$sum: 1}}}], "
         "{allowDiskUse: true})",
         "aggregate [orders] read {\"aggregate\":\"orders\",\"pipeline\":[{\"$match\":{\"a\":1}},"
         "{\"$group\":{\"_id\":\"$s\",\"n\":{\"$sum\":1}}}],\"cursor\":{},\"allowDiskUse\":true}"},
        {"db.orders.aggregate([{$match: {}}, {$out: 'copy'}]).pretty()",
         "aggregate [orders] write {\"aggregate\":\"orders\",\"pipeline\":[{\"$match\":{}},"
         "{\"$out\":\"copy\"}],\"cursor\":{}}"},
        {"db.getCollectionNames();",
         "getCollectionNames [] read {\"listCollections\":1,\"nameOnly\":true}"},
        {"db.orders.stats()", "stats [orders] read {\"collStats\":\"orders\"}"},
        {"db.stats(1024)", "stats [] read {\"dbStats\":1,\"scale\":1024}"},
        {"db.runCommand({ping: 1})", "runCommand [] read {\"ping\":1}"},
        {"db.runCommand('buildInfo')", "runCommand [] read {\"buildInfo\":1}"},
        {"db.runCommand({drop: 'x'})", "runCommand [] drop {\"drop\":\"x\"}"},
        {"db.runCommand({insert: 'x', documents: [{}]})",
         "runCommand [] write {\"insert\":\"x\",\"documents\":[{}]}"},
        {"db.runCommand({aggregate: 'x', pipeline: [{$merge: 'y'}], cursor: {}})",
         "runCommand [] write {\"aggregate\":\"x\",\"pipeline\":[{\"$merge\":\"y\"}],"
         "\"cursor\":{}}"},
        {"db.orders.insertOne({a: 1, when: ISODate(\"2021-06-01\")})",
         "insertOne [orders] write {\"insert\":\"orders\",\"documents\":[{\"a\":1,"
         "\"when\":\"2021-06-01T00:00:00.000\"}]}"},
        {"db.orders.insertMany([{a: 1}, {a: 2}], {ordered: false})",
         "insertMany [orders] write {\"insert\":\"orders\",\"documents\":[{\"a\":1},{\"a\":2}],"
         "\"ordered\":false}"},
        {"db.orders.updateOne({a: 1}, {$set: {b: 2}}, {upsert: true, writeConcern: {w: 1}})",
         "updateOne [orders] write {\"update\":\"orders\",\"writeConcern\":{\"w\":1},\"updates\":"
         "[{\"q\":{\"a\":1},\"u\":{\"$set\":{\"b\":2}},\"multi\":false,\"upsert\":true}]}"},
        {"db.orders.updateMany({}, [{$set: {c: '$b'}}])",
         "updateMany [orders] write {\"update\":\"orders\",\"updates\":[{\"q\":{},\"u\":"
         "[{\"$set\":{\"c\":\"$b\"}}],\"multi\":true}]}"},
        {"db.orders.deleteOne({a: 1})",
         "deleteOne [orders] write {\"delete\":\"orders\",\"deletes\":[{\"q\":{\"a\":1},"
         "\"limit\":1}]}"},
        {"db.orders.deleteMany({})",
         "deleteMany [orders] write {\"delete\":\"orders\",\"deletes\":[{\"q\":{},\"limit\":0}]}"},
        {"db.orders.drop()", "drop [orders] drop {\"drop\":\"orders\"}"},
        // Collection names: dotted, quoted with any characters, the shell's spacing.
        {"db.orders.archive.find()", "find [orders.archive] read filter {} skip 0 limit 0"},
        {"db.getCollection(\"we\\\"ird \\\\name\").find()",
         "find [we\"ird \\name] read filter {} skip 0 limit 0"},
        {"db['it\\'s'].drop()", "drop [it's] drop {\"drop\":\"it's\"}"},
        {"db . stats . find ( ) ", "find [stats] read filter {} skip 0 limit 0"},
        {"db.getCollection('a.b').c.count()",
         "count [a.b.c] read {\"count\":\"a.b.c\",\"query\":{}}"},
    };
    // Each case parses its text and compares its summary, naming the text on a mismatch.
    for (const TCase &test : cases)
        EXPECT_EQ(summary(ParseMongoQueryText(test.Text)), test.Summary) << test.Text;
}

TEST(TMongoQueryText, WritesAndDropsDescribeThemselvesForTheConfirmation)
{
    EXPECT_EQ(ParseMongoQueryText("db.orders.deleteMany({a: 1})").Describe(),
              "deleteMany on the collection \"orders\" with the filter {\"a\":1}");
    EXPECT_EQ(ParseMongoQueryText("db.orders.insertMany([{}, {}, {}])").Describe(),
              "insertMany of 3 documents into the collection \"orders\"");
    // The name's inner double quote is shown as it is, without an escape.
    EXPECT_EQ(ParseMongoQueryText("db.getCollection('x\"y').drop()").Describe(),
              "drop of the collection \"x\"y\"");
    // A runCommand is described by its command document alone.
    EXPECT_EQ(ParseMongoQueryText("db.runCommand({dropDatabase: 1})").Describe(),
              "runCommand {\"dropDatabase\":1}");
}

TEST(TMongoQueryText, UnreadableTextsSayWhatWasReadAndWhatIsSupported)
{
    struct TCase
    {
        const char *Text;
        const char *Problem;
    };
    // A JSON failure repeats the reader's own message, with its position and the marked text
    // around the place it failed.
    const TCase cases[] = {
        {"  \n ", "the text is empty."},
        {"show collections\ndb.x.find()", "\"show collections\" does not begin with \"db.\"."},
        {"db.orders", "\"db.orders\" names a collection but calls no method on it."},
        {"db.", "after \"db.\" a collection name or a method should follow."},
        {"db.orders.findAndModify({query: {}})",
         "after \"db.orders\" comes \"findAndModify(\": \"findAndModify\" is not a supported "
         "collection method."},
        {"db.getUsers()",
         "after \"db.\" comes \"getUsers(\": \"getUsers\" is not a supported database method."},
        {"db.orders.find().explain()",
         "after \"db.orders.find()\" comes .explain(): after find() only .sort(), .skip(), "
         ".limit(), .count(), .pretty() and .toArray() are supported."},
        {"db.orders.count().limit(1)",
         "after \"db.orders.count()\" comes .limit: nothing may follow count()."},
        {"db.orders.find({a: 1}); db.other.find()",
         "after \"db.orders.find({a: 1});\" the text goes on with \"db.other.find()\"; one "
         "statement is run at a time."},
        {"db.orders.find({a: x})",
         "the arguments of find() cannot be read: JSON Unrecognized value type\r\n"
         "(#20)\"...ind({a:  >>> x <<< })\""},
        {"db.orders.find(1)", "argument 1 of find() should be a query document ({...})."},
        {"db.orders.find({}, {}, {})", "find() takes 2 arguments, the text gives 3."},
        {"db.orders.find().limit('x')", ".limit() takes a whole number."},
        {"db.orders.find().skip(-1)", ".skip() takes a number from 0 to 2147483647."},
        {"db.orders.distinct()", "distinct() takes the field name in quotes first."},
        {"db.orders.aggregate({$match: {}})",
         "aggregate() takes the pipeline as an array of stage documents ([{...}, ...])."},
        {"db.orders.insertMany({a: 1})",
         "insertMany() takes the documents to insert as an array ([{...}, ...])."},
        {"db.orders.updateOne({a: 1}, {b: 2})",
         "updateOne() needs update operators such as {$set: {...}}; a document without them "
         "would replace whole documents."},
        {"db.orders.deleteMany()", "deleteMany() needs a query document."},
        {"db.runCommand({})", "runCommand() needs a command: the document is empty."},
        {"db.getCollection(orders).find()",
         "the arguments of getCollection() cannot be read: JSON Unrecognized value type\r\n"
         "(#18)\"...lection( >>> o <<< rders).f\""},
    };
    // This list of supported forms ends every refusal, whatever the problem.
    const std::string supported =
        "\r\nSupported: db.<collection>.find(query, projection) with .sort({...}), .skip(n), "
        ".limit(n) and .count(); findOne, count, countDocuments, estimatedDocumentCount, "
        "distinct, aggregate([...]), stats, insertOne, insertMany, updateOne, updateMany, "
        "deleteOne, deleteMany and drop on a collection; db.getCollectionNames(), db.stats() and "
        "db.runCommand({...}); db.getCollection(\"<name>\") or db[\"<name>\"] for any collection "
        "name.";
    // Each message is the fixed opening, then the problem, then the supported list.
    for (const TCase &test : cases)
        EXPECT_EQ(parseError(test.Text),
                  "Cannot run the query text: " + std::string(test.Problem) + supported)
            << test.Text;
}

TEST(TMongoQueryText, TextsBuiltFromACollectionNameReadBackAsThatName)
{
    struct TCase
    {
        std::string Name;
        std::string Text;
    };
    const TCase cases[] = {
        {"orders", "db.orders"},
        {"orders.archive_2020", "db.orders.archive_2020"},
        {"caf\xC3\xA9", "db.caf\xC3\xA9"},
        {"my-orders", "db.getCollection(\"my-orders\")"},
        {"2020", "db.getCollection(\"2020\")"},
        {"a..b", "db.getCollection(\"a..b\")"},
        {"a.", "db.getCollection(\"a.\")"},
        {"we\"ird \\ na/me", "db.getCollection(\"we\\\"ird \\\\ na\\/me\")"},
        {"it's", "db.getCollection(\"it's\")"},
    };
    for (const TCase &test : cases) {
        const std::string text = CollectionShellText(test.Name);
        EXPECT_EQ(text, test.Text);
        // Adding a method and reading the text back must give exactly the original name.
        EXPECT_EQ(ParseMongoQueryText(text + ".find().limit(20)").Collection, test.Name) << text;
    }
}
