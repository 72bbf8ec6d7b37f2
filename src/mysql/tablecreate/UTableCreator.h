#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <memory>
#include <string>
#include <vector>

class TDBHelper;
class TSqlExecutor;
class TTableInfo;

// The name itself when it is not used yet; otherwise the name with "_" and the smallest number
// from 2 that gives an unused name, the name cut so that the whole stays within maxLength
// characters. Names compare without letter case, as MySQL compares column and index names.
std::string MakeUniqueName(const std::string &name, const TStringList &usedNames, int maxLength);

// The column being written by Build.
struct TFieldInfo
{
    std::string Name;
    std::string DataType;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string DefaultValue;
};

// Turns a table structure into the statement that creates the table and the statements that
// create its indexes, and runs them. A database kind derives its own creator and makes it
// complete by calling Initialize from its constructor (the lists depend on the kind's answers).
class TTableCreator : public TObject
{
public:
    TTableCreator();
    ~TTableCreator() override;
    TTableCreator(const TTableCreator &) = delete;
    TTableCreator &operator=(const TTableCreator &) = delete;

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual std::unique_ptr<TDBHelper> CreateDialectHelper() const = 0;
    virtual std::string GetQualifiedTableName() const;
    virtual std::string GetTypeText(const std::string &type) const { return type; }
    // The clause for CurrentField's default, with a blank on each side.
    virtual std::string GetDefaultClause() const = 0;
    virtual std::string GetAutoIncrementClause() const = 0;
    virtual std::string GetTableOptions() const { return std::string(); }
    virtual bool IndexNamesPerTable() const { return true; }
    virtual void FillDataTypes() = 0;
    virtual void FillNoKeyTypes() = 0;
    virtual void SetSqlExecutor(TSqlExecutor *executor) { m_sqlExecutor = executor; }
    virtual int MaxTableNameLength() const { return 255; }
    virtual int MaxFieldNameLength() const { return 255; }
    virtual std::string NormalizeNameCase(const std::string &name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefault() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }
    // A table, column or index name as it goes into a statement.
    virtual std::string QuoteName(const std::string &name) const;

    // Not owned; it must outlive the next Build.
    void SetTableInfo(const TTableInfo *tableInfo) { m_tableInfo = tableInfo; }
    const TTableInfo *TableInfo() const { return m_tableInfo; }
    TSqlExecutor *SqlExecutor() const { return m_sqlExecutor; }
    const TDBHelper &DialectHelper() const { return *m_dialectHelper; }

    // Empty when the name is acceptable, else the message that says why not.
    std::string CheckTableName(const std::string &name) const;
    std::string CheckFieldName(const std::string &name) const;
    std::string CheckIndexName(const std::string &name) const;
    // A name made acceptable: quotes and brackets removed, separators turned into "_", cut to
    // the kind's length, in the kind's letter case.
    std::string NormalizeTableName(const std::string &name) const;
    std::string NormalizeFieldName(const std::string &name) const;
    // True when the type cannot be part of the primary key (letter case ignored).
    bool IsNoKeyType(const std::string &type) const;

    // Fills CreateTableSql and Statements from the table info.
    void Build();
    // Runs the last build: the table statement, then (when it answered true) each index
    // statement. A statement the server rejects raises the executor's error.
    bool Execute();
    bool BuildAndExecute();
    // CreateTableSql, a line break, then each index statement followed by a line break, then
    // each of SkippedIndexes as a "-- " comment line.
    std::string GetSqlText() const;

    // The index statements of the last build.
    TStringList Statements;
    // Why designed indexes of the last build have no statement (an index that is the primary
    // key's own); GetSqlText shows them as comments.
    std::vector<std::string> SkippedIndexes;
    TFieldInfo CurrentField;
    // The column names of the last build, in the statement's order.
    TStringList FieldNames;
    // The type given to a column without a type.
    std::string DefaultFieldType;
    // The types offered for a column.
    TStringList DataTypes;
    // The whole-table type choices offered by the designer (besides "Auto Detect").
    TStringList FieldTypeModes;
    TStringList NoKeyTypes;
    std::string CreateTableSql;

protected:
    // Fills the lists from the kind's answers; the derived constructor calls it.
    void Initialize();

private:
    std::string checkName(const std::string &name, const std::string &what, int maxLength) const;
    std::string replaceSeparators(std::string name) const;
    std::string removeQuotesAndBrackets(std::string name) const;
    std::string cutName(const std::string &name, int maxLength) const;
    void buildIndexStatements(const TStringList &primaryKey);

    TStringList m_quoteChars;
    TStringList m_removedChars;
    TStringList m_underscoreChars;
    TStringList m_wideChars;
    const TTableInfo *m_tableInfo = nullptr;
    TSqlExecutor *m_sqlExecutor = nullptr;
    std::unique_ptr<TDBHelper> m_dialectHelper;
};
