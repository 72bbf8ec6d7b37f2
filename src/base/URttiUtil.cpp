/*
 * Keeps a process-wide map from qualified class names to factories: RegisterType fills it,
 * CreateObject calls the factory found, and the free helpers compose such names from database kind
 * texts. The map is a function-local static, so it exists at the first registration, even one made
 * from another file's static initialiser.
 */
#include "URttiUtil.h"

#include "UBaseLog.h"
#include "UStringUtils.h"

#include <map>

namespace {

std::map<std::string, TRttiUtil::Factory> &registry()
{
    static std::map<std::string, TRttiUtil::Factory> types;
    return types;
}

} // namespace

void TRttiUtil::RegisterType(const std::string &qualifiedName, Factory factory)
{
    // A second registration of a name replaces the first factory.
    registry()[qualifiedName] = std::move(factory);
}

bool TRttiUtil::IsRegistered(const std::string &qualifiedName)
{
    return registry().count(qualifiedName) != 0;
}

void TRttiUtil::Unregister(const std::string &qualifiedName)
{
    registry().erase(qualifiedName);
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(const std::string &qualifiedName)
{
    auto found = registry().find(qualifiedName);
    if (found == registry().end()) {
        const std::string message = "Can not find class type: " + qualifiedName;
        TBaseLog::Error(message);
        throw Exception(message);
    }
    return found->second();
}

std::string TRttiUtil::CastErrorText(std::string_view expectedClassName,
                                     std::string_view realClassName)
{
    return "Cast Error: TObject to " + std::string(expectedClassName) + ", Real type: " +
           std::string(realClassName);
}

std::string NormalizeKindName(std::string_view kind)
{
    const std::string lower = LowerCase(kind);
    // The first matching substring wins: "Microsoft SQL Server" answers "MsSql", "MySQL 8" answers
    // "Mysql"; an unmatched kind is answered unchanged, in its own case.
    if (lower.find("postgres") != std::string::npos)
        return "Postgres";
    if (lower.find("sql server") != std::string::npos)
        return "MsSql";
    if (lower.find("mysql") != std::string::npos)
        return "Mysql";
    if (lower.find("sqlite") != std::string::npos)
        return "Sqlite";
    if (lower.find("dbf") != std::string::npos)
        return "DBF";
    return std::string(kind);
}

std::string MakeClassName(std::string_view kind, std::string_view suffix)
{
    const std::string name = NormalizeKindName(kind) + std::string(suffix);
    // MakeClassName("PostgreSQL", "DBHelper") answers "UPostgresDBHelper.TPostgresDBHelper".
    return "U" + name + ".T" + name;
}

std::string KindAlias(std::string_view shortKind)
{
    // Exact, case-sensitive match; std::less<> allows the lookup by string_view without making a
    // string.
    static const std::map<std::string, std::string, std::less<>> aliases = {
        {"My", "Mysql"}, {"Ora", "Oracle"}, {"PG", "Postgres"},
        {"Sql", "MsSql"}, {"Mdb", "Access"}};
    auto found = aliases.find(shortKind);
    return found == aliases.end() ? std::string(shortKind) : found->second;
}
