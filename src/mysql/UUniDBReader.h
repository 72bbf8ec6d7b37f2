#pragma once

#include "UDBConvertObjectFactory.h"
#include "UDBReader.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDBHelper;
class TUniConnection;
class TUniScript;

// The MySQL source reader: streams the result forward-only and hands out each value as UTF-8
// text without allocating per value (CHAR padding, hexadecimal binaries and date texts are
// written into buffers kept per column).
//
// Values: NULL and empty text are both empty; CHAR keeps its padding; BINARY, VARBINARY,
// BLOB, GEOMETRY and BIT wider than 1 are upper-case hexadecimal of their bytes; numbers keep
// the server's text ("." decimal separator); BIT(1) is "True"/"False"; DATETIME and TIMESTAMP
// become yyyy-mm-ddThh:mm:ss with .fff when the value has a fraction, DATE
// yyyy-mm-ddT00:00:00, TIME hh:mm:ss; a zero date (month or day 0) is empty text; text, JSON,
// ENUM and SET columns pass through as they are.
class TUniDBReader : public TDBReader, public IConnectionReader
{
public:
    TUniDBReader();
    ~TUniDBReader() override;

    TUniQuery *DataSet() const override { return m_query.get(); }

    void Open() override;
    void Close() override;
    void OpenFirst(int rowCount) override;
    void GotoIndex(int index) override;
    bool HasData() override;
    void Next() override;
    std::string_view Value(int index) override;
    std::string_view FilteredValue(int index) override;

    virtual void CalcRecordCount();
    void SetConnection(IProviderConnection &connection) override;
    void SetConnection(TUniConnection *connection);

    // A failing statement of the script in Open, once logged; by default it goes to the
    // program's error display and the script goes on.
    std::function<void(const std::string &message)> OnUnhandledError;

private:
    enum class TValueKind
    {
        Plain,
        FixedChar,
        Binary,
        DateTime,
        Date,
        Time,
        Boolean
    };

    // What Value and FilteredValue give: most values as the server sent them, the others
    // by convertedValue. Not virtual: it is asked for every value of every row.
    std::string_view valueOf(int index);
    std::string_view convertedValue(size_t column, std::string_view raw);
    void newQuery();
    void prepareColumns();
    void fillFieldNames();
    std::optional<int> countWithStatement(bool mayEndStream);

    TUniConnection *m_connection = nullptr;
    std::unique_ptr<TUniQuery> m_query;
    std::unique_ptr<TUniScript> m_script;
    std::unique_ptr<TDBHelper> m_helper;
    bool m_recordCountOption = true;
    // A count taken before the rows began to stream, for the statement it was taken for.
    std::optional<int> m_precount;
    std::string m_precountStatement;
    std::vector<TValueKind> m_kinds;
    std::vector<size_t> m_widths;
    std::vector<std::string> m_buffers;
};
