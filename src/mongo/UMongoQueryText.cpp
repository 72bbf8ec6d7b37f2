/*
 * Parses one shell statement such as db.orders.find({...}).limit(5) into a TMongoQueryText. The
 * result holds the collection, the operation, and either the filter, projection, sort, skip and
 * limit of a find or a command document ready for the server. TShellTextParser moves a position
 * through the text once: parse checks the "db" start, readTarget reads the collection and the
 * method with its arguments, collectionMethod or databaseMethod builds the command, readModifiers
 * reads chained calls, and requireEnd allows nothing after but ";". Every problem throws
 * EMongoQueryTextError with the text read so far and the supported forms; Kind and Describe then
 * classify and name a parsed query for confirmation.
 */
#include "UMongoQueryText.h"

#include "UBsonJson.h"
#include "UMongoWire.h"
#include "UStringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr std::string_view SupportedForms =
    "Supported: db.<collection>.find(query, projection) with .sort({...}), .skip(n), .limit(n) "
    "and .count(); findOne, count, countDocuments, estimatedDocumentCount, distinct, "
    "aggregate([...]), stats, insertOne, insertMany, updateOne, updateMany, deleteOne, "
    "deleteMany and drop on a collection; db.getCollectionNames(), db.stats() and "
    "db.runCommand({...}); db.getCollection(\"<name>\") or db[\"<name>\"] for any collection "
    "name.";

// The shell's name of each operation, in the order of TMongoQueryOperation.
constexpr std::array<std::string_view, 18> OperationNames = {
    "find",
    "findOne",
    "count",
    "countDocuments",
    "estimatedDocumentCount",
    "distinct",
    "aggregate",
    "getCollectionNames",
    "stats",
    "stats",
    "runCommand",
    "insertOne",
    "insertMany",
    "updateOne",
    "updateMany",
    "deleteOne",
    "deleteMany",
    "drop",
};

// Commands that only read, for runCommand: every other command counts as a write.
constexpr std::array<std::string_view, 28> ReadCommands = {
    "find",
    "count",
    "distinct",
    "aggregate",
    "listCollections",
    "listIndexes",
    "listDatabases",
    "collStats",
    "dbStats",
    "dataSize",
    "ping",
    "hello",
    "isMaster",
    "buildInfo",
    "serverStatus",
    "hostInfo",
    "connectionStatus",
    "getParameter",
    "getCmdLineOpts",
    "explain",
    "listCommands",
    "whatsmyuri",
    "usersInfo",
    "rolesInfo",
    "currentOp",
    "top",
    "getLog",
    "getMore",
};

// Bytes of 0x80 and above count as identifier characters, so a name written in UTF-8 reads as one
// identifier.
bool isIdentifierCharacter(char character)
{
    const auto code = static_cast<unsigned char>(character);
    return std::isalnum(code) || character == '_' || character == '$' || code >= 0x80;
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

bool isDocument(const TVariant &value)
{
    return value.IsObjectKind() && value.DocumentValue() != nullptr;
}

// An array whose elements are all documents: a pipeline, the documents of insertMany.
bool isDocumentArray(const TVariant &value)
{
    // Byte arrays are not element arrays; an empty array passes all_of, so callers that need
    // elements check for that themselves, as insertMany does.
    return value.IsArray() && value.ArrayValue() && !value.ArrayValue()->IsBytes() &&
           std::all_of(value.ArrayValue()->Items().begin(), value.ArrayValue()->Items().end(),
                       isDocument);
}

// A pipeline with $out or $merge writes into a collection.
bool pipelineWrites(const TVariant &pipeline)
{
    if (!pipeline.IsArray() || !pipeline.ArrayValue() || pipeline.ArrayValue()->IsBytes())
        return false;
    // Any $out or $merge stage counts, wherever it stands; elements that are no documents are
    // skipped.
    for (const TVariant &stage : pipeline.ArrayValue()->Items()) {
        const PBSONDocument document = stage.DocumentValue();
        if (!document)
            continue;
        const std::string name = CommandName(*document);
        if (name == "$out" || name == "$merge")
            return true;
    }
    return false;
}

TVariant arrayOf(std::vector<TVariant> items)
{
    // Elements are moved into an array of variants, so each keeps its own type.
    auto array = TVariantArray::Create(varVariant, static_cast<int>(items.size()));
    for (size_t index = 0; index < items.size(); ++index)
        array->Items()[index] = std::move(items[index]);
    return TVariant::FromArray(std::move(array));
}

class TShellTextParser
{
public:
    explicit TShellTextParser(std::string_view text) : m_text(text) {}

    TMongoQueryText parse();

private:
    [[noreturn]] void fail(const std::string &problem) const;
    // What was read up to the position, for messages.
    std::string readSoFar() const;
    void skipBlanks()
    {
        // Every byte up to 32 counts as blank: spaces, tabs, line breaks and other control
        // characters.
        while (m_position < m_text.size() && static_cast<unsigned char>(m_text[m_position]) <= 32)
            ++m_position;
    }
    char peek() const { return m_position < m_text.size() ? m_text[m_position] : '\0'; }
    std::string readIdentifier();
    TVariant readValue(const std::string &where);
    std::vector<TVariant> readArguments(const std::string &method);

    // After "db": the collection (db.name.name..., db["name"] or db.getCollection("name"),
    // none for a database method) and the method with its arguments; true when a collection
    // was named (an empty name in quotes too).
    bool readTarget(TMongoQueryText &query, std::vector<TVariant> &arguments);
    // Nothing but an optional ";" may follow the statement.
    void requireEnd();
    void collectionMethod(TMongoQueryText &query, const std::string &method,
                          const std::vector<TVariant> &arguments);
    // The reading methods (find, count, distinct, aggregate, stats ...); false for another.
    bool readingMethod(TMongoQueryText &query, const std::string &method,
                       const std::vector<TVariant> &arguments, IBSONDocument &command);
    void insertMethod(TMongoQueryText &query, const std::string &method,
                      const std::vector<TVariant> &arguments, IBSONDocument &command);
    void updateMethod(TMongoQueryText &query, const std::string &method,
                      const std::vector<TVariant> &arguments, IBSONDocument &command);
    void deleteMethod(TMongoQueryText &query, const std::string &method,
                      const std::vector<TVariant> &arguments, IBSONDocument &command);
    void databaseMethod(TMongoQueryText &query, const std::string &method,
                        const std::vector<TVariant> &arguments);
    // find's .sort(), .skip(), .limit(), .count(); .pretty() and .toArray() after find and
    // aggregate.
    void readModifiers(TMongoQueryText &query);

    // Argument checks: the message names the method and the argument's place.
    void atMost(const std::string &method, const std::vector<TVariant> &arguments,
                size_t count) const;
    PBSONDocument documentArgument(const std::string &method,
                                   const std::vector<TVariant> &arguments, size_t index,
                                   const char *role, bool required) const;
    // An optional query document; an empty one when the text gives none.
    TVariant filterArgument(const std::string &method, const std::vector<TVariant> &arguments,
                            size_t index) const
    {
        const PBSONDocument filter =
            documentArgument(method, arguments, index, "a query document", false);
        return TVariant::FromDocument(filter ? filter : NewBSONDocument());
    }
    int64_t integerArgument(const std::string &method, const TVariant &value) const;
    // Copies the members of an options document into the command.
    static void addOptions(IBSONDocument &command, const PBSONDocument &options);
    // The options of an update or delete: those the command takes (commandKeys) go to it, the
    // others to its one statement.
    static void splitOptions(const PBSONDocument &options,
                             std::initializer_list<std::string_view> commandKeys,
                             IBSONDocument &command, IBSONDocument &statement);

    std::string_view m_text;
    size_t m_position = 0;
};

void TShellTextParser::fail(const std::string &problem) const
{
    throw EMongoQueryTextError("Cannot run the query text: " + problem + "\r\n" +
                               std::string(SupportedForms));
}

std::string TShellTextParser::readSoFar() const
{
    // The text is trimmed and cut at 60 characters, counted as UTF-8 characters rather than bytes,
    // with "..." after.
    const std::string text = Trim(m_text.substr(0, m_position));
    constexpr size_t shown = 60;
    if (Utf8Length(text) <= shown)
        return quoted(text);
    return quoted(Utf8Left(text, shown) + "...");
}

std::string TShellTextParser::readIdentifier()
{
    const size_t start = m_position;
    while (m_position < m_text.size() && isIdentifierCharacter(m_text[m_position]))
        ++m_position;
    return std::string(m_text.substr(start, m_position - start));
}

TVariant TShellTextParser::readValue(const std::string &where)
{
    try {
        // ReadShellValue moves m_position past the value; its decoding and conversion errors
        // become the parser's message, naming the call.
        return ReadShellValue(m_text, m_position);
    } catch (const EJsonDecodeException &error) {
        fail("the arguments of " + where + " cannot be read: " + error.Message());
    } catch (const EConvertError &error) {
        fail("the arguments of " + where + " cannot be read: " + error.Message());
    }
}

std::vector<TVariant> TShellTextParser::readArguments(const std::string &method)
{
    // At the opening parenthesis.
    ++m_position;
    std::vector<TVariant> arguments;
    // Arguments are values separated by commas up to ")"; a comma just before ")" is accepted, so
    // f(1,) gives one argument.
    for (;;) {
        skipBlanks();
        if (peek() == ')') {
            ++m_position;
            return arguments;
        }
        arguments.push_back(readValue(method + "()"));
        skipBlanks();
        if (peek() == ',') {
            ++m_position;
            continue;
        }
        // At the end of the text peek gives '\0', so an unclosed call fails here.
        if (peek() != ')')
            fail("after " + readSoFar() + " a comma or \")\" should follow.");
    }
}

void TShellTextParser::atMost(const std::string &method, const std::vector<TVariant> &arguments,
                              size_t count) const
{
    if (arguments.size() <= count)
        return;
    // With a count of 0 and one argument given, the message reads "drop() takes no arguments, the
    // text gives 1.".
    fail(method + "() takes " + (count == 0 ? std::string("no") : std::to_string(count)) +
         " argument" + (count == 1 ? "" : "s") + ", the text gives " +
         std::to_string(arguments.size()) + ".");
}

PBSONDocument TShellTextParser::documentArgument(const std::string &method,
                                                 const std::vector<TVariant> &arguments,
                                                 size_t index, const char *role,
                                                 bool required) const
{
    // A missing argument, or null in place of an optional one, counts as not given: find(null, {a:
    // 1}) has no filter but a projection.
    if (index >= arguments.size() || (!required && arguments[index].IsNull())) {
        if (required)
            fail(method + "() needs " + role + ".");
        return nullptr;
    }
    if (!isDocument(arguments[index]))
        fail("argument " + std::to_string(index + 1) + " of " + method + "() should be " + role +
             " ({...}).");
    return arguments[index].DocumentValue();
}

int64_t TShellTextParser::integerArgument(const std::string &method, const TVariant &value) const
{
    if (value.IsIntegerKind())
        return value.IntegerValue();
    // Whole-valued doubles such as 5.0 are taken as integers; fractions, infinities and NaN fail.
    if (value.IsFloatKind() && std::isfinite(value.FloatValue()) &&
        value.FloatValue() == std::trunc(value.FloatValue()) &&
        std::fabs(value.FloatValue()) < 9.0e15)
        return static_cast<int64_t>(value.FloatValue());
    fail("." + method + "() takes a whole number.");
}

void TShellTextParser::addOptions(IBSONDocument &command, const PBSONDocument &options)
{
    if (!options)
        return;
    // The loop reads entries 2i and 2i+1 of the pair array as each option's key and value.
    const auto pairs = options->ToPairArray();
    for (int index = 0; index < pairs->Count(0); ++index)
        command.SetElement(pairs->Items()[static_cast<size_t>(index) * 2].StringValue(),
                           pairs->Items()[static_cast<size_t>(index) * 2 + 1]);
}

void TShellTextParser::splitOptions(const PBSONDocument &options,
                                    std::initializer_list<std::string_view> commandKeys,
                                    IBSONDocument &command, IBSONDocument &statement)
{
    if (!options)
        return;
    // {upsert: true, writeConcern: {...}} with writeConcern among the command keys puts
    // writeConcern in the command and upsert in the statement.
    for (const std::string &key : options->Keys()) {
        const bool commandKey =
            std::find(commandKeys.begin(), commandKeys.end(), key) != commandKeys.end();
        (commandKey ? command : statement).SetElement(key, options->GetElement(key));
    }
}

TMongoQueryText TShellTextParser::parse()
{
    TMongoQueryText query;
    query.Text = std::string(m_text);
    skipBlanks();
    if (m_position >= m_text.size())
        fail("the text is empty.");
    const size_t start = m_position;
    // Either "." or "[" must follow db; the comma operator skips blanks before peeking.
    if (readIdentifier() != "db" || (skipBlanks(), peek() != '.' && peek() != '[')) {
        // The message shows the text up to the end of its first line.
        m_position = m_text.find_first_of("\r\n", start);
        if (m_position == std::string_view::npos)
            m_position = m_text.size();
        fail(readSoFar() + " does not begin with \"db.\".");
    }
    std::vector<TVariant> arguments;
    // A named collection leads to collection methods and no collection to database methods:
    // db.orders.stats() sends collStats, db.stats() sends dbStats.
    if (readTarget(query, arguments))
        collectionMethod(query, query.Method, arguments);
    else
        databaseMethod(query, query.Method, arguments);
    readModifiers(query);
    requireEnd();
    return query;
}

bool TShellTextParser::readTarget(TMongoQueryText &query, std::vector<TVariant> &arguments)
{
    bool haveCollection = false;
    for (;;) {
        skipBlanks();
        // The bracket form counts only right after db: db["a b"] works, while db.x["y"] fails
        // below, since "[" is no ".".
        if (peek() == '[' && !haveCollection && query.Collection.empty()) {
            ++m_position;
            skipBlanks();
            const TVariant name = readValue("db[...]");
            skipBlanks();
            // The name in brackets must be a string, so db[5] fails.
            if (!name.IsString() || peek() != ']')
                fail("after " + readSoFar() +
                     " a collection name in quotes and \"]\" should follow.");
            ++m_position;
            query.Collection = name.StringValue();
            haveCollection = true;
            continue;
        }
        if (peek() != '.') {
            fail(readSoFar() + (haveCollection || !query.Collection.empty()
                                    ? " names a collection but calls no method on it."
                                    : " should go on with a collection name or a method."));
        }
        ++m_position;
        skipBlanks();
        const std::string name = readIdentifier();
        if (name.empty())
            fail("after " + readSoFar() + " a collection name or a method should follow.");
        skipBlanks();
        // An identifier without "(" after it is one more part of a dotted name:
        // db.app.events.find() names the collection app.events.
        if (peek() != '(') {
            query.Collection += (query.Collection.empty() ? "" : ".") + name;
            continue;
        }
        // getCollection is taken as the target only right after db; db.x.getCollection(...)
        // becomes the method and fails as unsupported.
        if (name == "getCollection" && !haveCollection && query.Collection.empty()) {
            const std::vector<TVariant> names = readArguments(name);
            if (names.size() != 1 || !names[0].IsString())
                fail("getCollection() takes the collection name in quotes.");
            query.Collection = names[0].StringValue();
            haveCollection = true;
            continue;
        }
        query.Method = name;
        arguments = readArguments(name);
        // haveCollection covers an empty name in quotes: db[""].find() still goes to the
        // collection methods.
        return haveCollection || !query.Collection.empty();
    }
}

void TShellTextParser::requireEnd()
{
    skipBlanks();
    // One optional ";" and then only blanks may remain.
    if (peek() == ';') {
        ++m_position;
        skipBlanks();
    }
    if (m_position < m_text.size()) {
        const size_t read = m_position;
        m_position = m_text.size();
        // The rest is shown cut at 40 characters.
        const std::string rest = Trim(m_text.substr(read));
        fail("after " + quoted(Trim(m_text.substr(0, read))) + " the text goes on with " +
             quoted(Utf8Left(rest, 40) + (Utf8Length(rest) > 40 ? "..." : "")) +
             "; one statement is run at a time.");
    }
}

void TShellTextParser::collectionMethod(TMongoQueryText &query, const std::string &method,
                                        const std::vector<TVariant> &arguments)
{
    const PBSONDocument command = NewBSONDocument();
    // The command is set up front for the builders to fill; find and findOne clear it again.
    query.Command = command;
    if (readingMethod(query, method, arguments, *command))
        return;
    if (method == "insertOne" || method == "insertMany") {
        insertMethod(query, method, arguments, *command);
        return;
    }
    if (method == "updateOne" || method == "updateMany") {
        updateMethod(query, method, arguments, *command);
        return;
    }
    if (method == "deleteOne" || method == "deleteMany") {
        deleteMethod(query, method, arguments, *command);
        return;
    }
    if (method == "drop") {
        atMost(method, arguments, 0);
        query.Operation = TMongoQueryOperation::Drop;
        command->SetElement("drop", TVariant::FromString(query.Collection));
        return;
    }
    fail("after " + quoted("db." + query.Collection) + " comes " + quoted(method + "(") + ": " +
         quoted(method) + " is not a supported collection method.");
}

bool TShellTextParser::readingMethod(TMongoQueryText &query, const std::string &method,
                                     const std::vector<TVariant> &arguments,
                                     IBSONDocument &command)
{
    const TVariant collectionName = TVariant::FromString(query.Collection);
    if (method == "find" || method == "findOne") {
        atMost(method, arguments, 2);
        query.Operation =
            method == "find" ? TMongoQueryOperation::Find : TMongoQueryOperation::FindOne;
        // filterArgument gives an empty document when there is no query, so Filter is set for
        // every find.
        query.Filter = filterArgument(method, arguments, 0).DocumentValue();
        query.Projection = documentArgument(method, arguments, 1, "a projection document", false);
        // Find and FindOne carry their parts in Filter and Projection, and the runner builds the
        // find from them.
        query.Command = nullptr;
        return true;
    }
    if (method == "count" || method == "countDocuments") {
        atMost(method, arguments, 2);
        query.Operation =
            method == "count" ? TMongoQueryOperation::Count : TMongoQueryOperation::CountDocuments;
        // count and countDocuments both send the count command with the filter as query; any
        // options become top-level keys of the command.
        command.SetElement("count", collectionName);
        command.SetElement("query", filterArgument(method, arguments, 0));
        addOptions(command, documentArgument(method, arguments, 1, "an options document", false));
        return true;
    }
    if (method == "estimatedDocumentCount") {
        atMost(method, arguments, 1);
        query.Operation = TMongoQueryOperation::EstimatedDocumentCount;
        command.SetElement("count", collectionName);
        addOptions(command, documentArgument(method, arguments, 0, "an options document", false));
        return true;
    }
    if (method == "distinct") {
        atMost(method, arguments, 3);
        // The field name must be a string; the filter is argument 2 and the options argument 3.
        if (arguments.empty() || !arguments[0].IsString())
            fail("distinct() takes the field name in quotes first.");
        query.Operation = TMongoQueryOperation::Distinct;
        command.SetElement("distinct", collectionName);
        command.SetElement("key", arguments[0]);
        command.SetElement("query", filterArgument(method, arguments, 1));
        addOptions(command, documentArgument(method, arguments, 2, "an options document", false));
        return true;
    }
    if (method == "aggregate") {
        atMost(method, arguments, 2);
        if (arguments.empty() || !isDocumentArray(arguments[0]))
            fail("aggregate() takes the pipeline as an array of stage documents ([{...}, ...]).");
        query.Operation = TMongoQueryOperation::Aggregate;
        command.SetElement("aggregate", collectionName);
        command.SetElement("pipeline", arguments[0]);
        // An empty cursor document asks for a reply with a cursor; the runner sets its own batch
        // size there.
        command.SetElement("cursor", TVariant::FromDocument(NewBSONDocument()));
        addOptions(command, documentArgument(method, arguments, 1, "an options document", false));
        return true;
    }
    if (method == "stats") {
        atMost(method, arguments, 1);
        query.Operation = TMongoQueryOperation::CollectionStats;
        command.SetElement("collStats", collectionName);
        // An integer argument is the scale and anything else must be an options document:
        // stats(1024) sends scale 1024.
        if (!arguments.empty() && arguments[0].IsIntegerKind())
            command.SetElement("scale", arguments[0]);
        else
            addOptions(command, documentArgument(method, arguments, 0,
                                                 "a scale or an options document", false));
        return true;
    }
    return false;
}

void TShellTextParser::insertMethod(TMongoQueryText &query, const std::string &method,
                                    const std::vector<TVariant> &arguments, IBSONDocument &command)
{
    const TVariant collectionName = TVariant::FromString(query.Collection);
    atMost(method, arguments, 2);
    std::vector<TVariant> documents;
    if (method == "insertOne") {
        query.Operation = TMongoQueryOperation::InsertOne;
        documents.push_back(TVariant::FromDocument(
            documentArgument(method, arguments, 0, "the document to insert", true)));
    } else {
        query.Operation = TMongoQueryOperation::InsertMany;
        // An empty array is refused here, since isDocumentArray alone accepts it.
        if (arguments.empty() || !isDocumentArray(arguments[0]) ||
            arguments[0].ArrayValue()->Count() == 0)
            fail("insertMany() takes the documents to insert as an array ([{...}, ...]).");
        documents = arguments[0].ArrayValue()->Items();
    }
    command.SetElement("insert", collectionName);
    command.SetElement("documents", arrayOf(std::move(documents)));
    // insertMany's options, like insertOne's, go to the command itself.
    addOptions(command, documentArgument(method, arguments, 1, "an options document", false));
}

void TShellTextParser::updateMethod(TMongoQueryText &query, const std::string &method,
                                    const std::vector<TVariant> &arguments, IBSONDocument &command)
{
    const TVariant collectionName = TVariant::FromString(query.Collection);
    atMost(method, arguments, 3);
    query.Operation =
        method == "updateOne" ? TMongoQueryOperation::UpdateOne : TMongoQueryOperation::UpdateMany;
    const PBSONDocument filter = documentArgument(method, arguments, 0, "a query document", true);
    if (arguments.size() < 2)
        fail(method + "() needs the update ({$set: {...}} or a pipeline [...]).");
    const TVariant &update = arguments[1];
    // Without operators the server would replace whole documents: the shell refuses that
    // here, and so do we.
    if (isDocument(update)) {
        const std::vector<std::string> keys = update.DocumentValue()->Keys();
        // An empty update document fails too, as does any key without "$": {$set: {a: 1}, b: 2} is
        // refused.
        if (keys.empty() || !std::all_of(keys.begin(), keys.end(), [](const std::string &key) {
                return !key.empty() && key[0] == '$';
            }))
            fail(method + "() needs update operators such as {$set: {...}}; a document "
                          "without them would replace whole documents.");
    } else if (!update.IsArray() || !update.ArrayValue() || update.ArrayValue()->IsBytes()) {
        fail("argument 2 of " + method +
             "() should be an update document ({$set: {...}}) "
             "or a pipeline ([...]).");
    }
    const PBSONDocument statement = NewBSONDocument();
    statement->SetElement("q", TVariant::FromDocument(filter));
    statement->SetElement("u", update);
    statement->SetElement("multi", TVariant::FromBoolean(method == "updateMany"));
    command.SetElement("update", collectionName);
    // Of the options, writeConcern, bypassDocumentValidation, comment and let go to the command;
    // every other key, such as upsert or arrayFilters, goes into the statement.
    splitOptions(documentArgument(method, arguments, 2, "an options document", false),
                 {"writeConcern", "bypassDocumentValidation", "comment", "let"}, command,
                 *statement);
    // A single statement, which the runner's statement count check always lets through.
    command.SetElement("updates", arrayOf({TVariant::FromDocument(statement)}));
}

void TShellTextParser::deleteMethod(TMongoQueryText &query, const std::string &method,
                                    const std::vector<TVariant> &arguments, IBSONDocument &command)
{
    const TVariant collectionName = TVariant::FromString(query.Collection);
    atMost(method, arguments, 2);
    query.Operation =
        method == "deleteOne" ? TMongoQueryOperation::DeleteOne : TMongoQueryOperation::DeleteMany;
    const PBSONDocument statement = NewBSONDocument();
    statement->SetElement("q", TVariant::FromDocument(documentArgument(method, arguments, 0,
                                                                       "a query document", true)));
    // A limit of 1 deletes one matching document, 0 deletes all of them.
    statement->SetElement("limit", TVariant::FromInt32(method == "deleteOne" ? 1 : 0));
    command.SetElement("delete", collectionName);
    splitOptions(documentArgument(method, arguments, 1, "an options document", false),
                 {"writeConcern", "comment", "let"}, command, *statement);
    command.SetElement("deletes", arrayOf({TVariant::FromDocument(statement)}));
}

void TShellTextParser::databaseMethod(TMongoQueryText &query, const std::string &method,
                                      const std::vector<TVariant> &arguments)
{
    const PBSONDocument command = NewBSONDocument();
    query.Command = command;
    if (method == "getCollectionNames") {
        atMost(method, arguments, 0);
        query.Operation = TMongoQueryOperation::GetCollectionNames;
        // The runner reads the listCollections cursor and sorts the names before it shows them.
        command->SetElement("listCollections", TVariant::FromInt32(1));
        command->SetElement("nameOnly", TVariant::FromBoolean(true));
        return;
    }
    if (method == "stats") {
        atMost(method, arguments, 1);
        query.Operation = TMongoQueryOperation::DatabaseStats;
        command->SetElement("dbStats", TVariant::FromInt32(1));
        if (!arguments.empty() && arguments[0].IsIntegerKind())
            command->SetElement("scale", arguments[0]);
        else
            addOptions(*command, documentArgument(method, arguments, 0,
                                                  "a scale or an options document", false));
        return;
    }
    if (method == "runCommand") {
        atMost(method, arguments, 1);
        query.Operation = TMongoQueryOperation::RunCommand;
        // The shell's short form: runCommand("ping") is runCommand({ping: 1}).
        if (arguments.size() == 1 && arguments[0].IsString() &&
            !arguments[0].StringValue().empty()) {
            command->SetElement(arguments[0].StringValue(), TVariant::FromInt32(1));
            return;
        }
        // The parsed document is sent as it stands, in place of the empty command made above.
        query.Command = documentArgument(method, arguments, 0, "the command document", true);
        if (query.Command->Keys().empty())
            fail("runCommand() needs a command: the document is empty.");
        return;
    }
    fail("after \"db.\" comes " + quoted(method + "(") + ": " + quoted(method) +
         " is not a supported database method.");
}

void TShellTextParser::readModifiers(TMongoQueryText &query)
{
    for (;;) {
        skipBlanks();
        if (peek() != '.')
            return;
        // dot is kept so that messages show the text up to the offending modifier, not including
        // it.
        const size_t dot = m_position;
        ++m_position;
        skipBlanks();
        const std::string modifier = readIdentifier();
        skipBlanks();
        const bool passive = modifier == "pretty" || modifier == "toArray";
        const bool aggregate = query.Operation == TMongoQueryOperation::Aggregate;
        // Only find takes modifiers, and aggregate only .pretty() and .toArray(), which change
        // nothing; after .count() the operation is Count, so any further modifier fails here.
        if (query.Operation != TMongoQueryOperation::Find && !(aggregate && passive)) {
            m_position = dot;
            fail("after " + readSoFar() + " comes ." + modifier + ": nothing may follow " +
                 query.Method + "()" +
                 (aggregate ? std::string(" but .pretty() or .toArray()") : std::string()) + ".");
        }
        // A modifier name without "(" after it fails.
        if (peek() != '(') {
            m_position = dot;
            fail("after " + readSoFar() + " a call such as .limit(n) should follow.");
        }
        const std::vector<TVariant> arguments = readArguments(modifier);
        if (passive) {
            atMost(modifier, arguments, 0);
        } else if (modifier == "limit" || modifier == "skip") {
            if (arguments.size() != 1)
                fail("." + modifier + "() takes one number.");
            const int64_t number = integerArgument(modifier, arguments[0]);
            if (modifier == "skip") {
                // skip must fit a 32-bit signed integer.
                if (number < 0 || number > INT32_MAX)
                    fail(".skip() takes a number from 0 to 2147483647.");
                query.Skip = number;
            } else {
                // The shell reads a negative limit as one batch of that many.
                query.Limit = number < 0 ? -number : number;
            }
        } else if (modifier == "sort") {
            if (arguments.size() != 1 || !isDocument(arguments[0]))
                fail(".sort() takes a sort document such as {name: 1}.");
            query.Sort = arguments[0].DocumentValue();
        } else if (modifier == "count") {
            // .count() turns the find into a count command built from the filter read so far; sort
            // and projection are not sent.
            atMost(modifier, arguments, 1);
            if (!arguments.empty() && arguments[0].Kind() != varBoolean)
                fail(".count() takes true or false.");
            // As in the shell, skip and limit count only when asked to.
            const bool applySkipLimit = !arguments.empty() && arguments[0].BooleanValue();
            const PBSONDocument command = NewBSONDocument();
            command->SetElement("count", TVariant::FromString(query.Collection));
            command->SetElement("query", TVariant::FromDocument(query.Filter));
            // find({}).skip(10).limit(5).count(true) sends skip 10 and limit 5; .count() without
            // true sends neither.
            if (applySkipLimit && query.Skip > 0)
                command->SetElement("skip", TVariant::FromInt64(query.Skip));
            if (applySkipLimit && query.Limit > 0)
                command->SetElement("limit", TVariant::FromInt64(query.Limit));
            query.Operation = TMongoQueryOperation::Count;
            query.Method = "count";
            query.Command = command;
        } else {
            fail("after " + quoted(Trim(m_text.substr(0, dot))) + " comes ." + modifier +
                 "(): after find() only .sort(), .skip(), .limit(), .count(), .pretty() and "
                 ".toArray() are supported.");
        }
    }
}

} // namespace

TMongoQueryKind TMongoQueryText::Kind() const
{
    switch (Operation) {
    case TMongoQueryOperation::Aggregate:
        // An aggregate reads unless one of its stages writes.
        return pipelineWrites(Command->GetElement("pipeline")) ? TMongoQueryKind::Write
                                                               : TMongoQueryKind::Read;
    case TMongoQueryOperation::RunCommand: {
        const std::string name = CommandName(*Command);
        // Command names are compared without regard to case; drop and dropDatabase are drops, the
        // names in ReadCommands are reads, and all others are writes.
        if (SameText(name, "drop") || SameText(name, "dropDatabase"))
            return TMongoQueryKind::Drop;
        const bool reads =
            std::any_of(ReadCommands.begin(), ReadCommands.end(),
                        [&](std::string_view read) { return SameText(name, read); });
        // runCommand({aggregate: ..., pipeline: [{$out: ...}]}) is a write even though aggregate
        // is listed among the reads.
        if (reads && SameText(name, "aggregate") &&
            pipelineWrites(Command->GetElement("pipeline")))
            return TMongoQueryKind::Write;
        return reads ? TMongoQueryKind::Read : TMongoQueryKind::Write;
    }
    case TMongoQueryOperation::InsertOne:
    case TMongoQueryOperation::InsertMany:
    case TMongoQueryOperation::UpdateOne:
    case TMongoQueryOperation::UpdateMany:
    case TMongoQueryOperation::DeleteOne:
    case TMongoQueryOperation::DeleteMany:
        return TMongoQueryKind::Write;
    case TMongoQueryOperation::Drop:
        return TMongoQueryKind::Drop;
    default:
        return TMongoQueryKind::Read;
    }
}

std::string TMongoQueryText::Describe() const
{
    // OperationNames follows the order of TMongoQueryOperation, so both stats operations map to
    // "stats".
    const std::string name(OperationNames[static_cast<size_t>(Operation)]);
    const std::string on = " on the collection " + quoted(Collection);
    switch (Operation) {
    case TMongoQueryOperation::InsertOne:
        return name + " into the collection " + quoted(Collection);
    case TMongoQueryOperation::InsertMany: {
        const TVariant &documents = Command->GetElement("documents");
        const int count = documents.ArrayValue() ? documents.ArrayValue()->Count() : 0;
        return name + " of " + CountText(count, "documents") + " into the collection " +
               quoted(Collection);
    }
    case TMongoQueryOperation::UpdateOne:
    case TMongoQueryOperation::UpdateMany:
    case TMongoQueryOperation::DeleteOne:
    case TMongoQueryOperation::DeleteMany: {
        const char *statements = Operation == TMongoQueryOperation::UpdateOne ||
                                         Operation == TMongoQueryOperation::UpdateMany
                                     ? "updates"
                                     : "deletes";
        // The statement is the first element of the updates or deletes array, where the parser
        // puts its one statement; its q is shown as JSON.
        const PBSONDocument statement =
            Command->GetElement(statements).ArrayValue()->Items()[0].DocumentValue();
        return name + on + " with the filter " +
               BsonToJson(*statement->GetElement("q").DocumentValue());
    }
    case TMongoQueryOperation::Drop:
        return name + " of the collection " + quoted(Collection);
    case TMongoQueryOperation::Aggregate:
        // Only a writing pipeline makes an aggregate need confirmation, so that is what this text
        // says.
        return name + on + " that writes its results ($out or $merge)";
    case TMongoQueryOperation::RunCommand:
        return name + " " + BsonToJson(*Command);
    default:
        // Other operations name the collection only when there is one: db.stats() gives just
        // "stats".
        return name + (Collection.empty() ? std::string() : on);
    }
}

TMongoQueryText ParseMongoQueryText(std::string_view text)
{
    // A fresh parser for each text, since the parser keeps a read position.
    return TShellTextParser(text).parse();
}
