#pragma once

#include <QString>

#include <functional>

class TMainContext;
class TMDIPager;
class TSqlForm;

// Opens the SQL windows of the main window as tabbed children, each connected on its own with
// the source logon's settings, in the schema the source tree shows.
class TDBConvertFormManager
{
public:
    TDBConvertFormManager(TMDIPager &pager, TMainContext &context,
                          std::function<QString()> currentSchema);

    // Tab caption: prefix + " Query".
    TSqlForm *NewSqlWindow(const QString &prefix);
    // Tab caption: prefix + " " + the file's name without its folder. A file that cannot be
    // read is reported and opens no window.
    TSqlForm *OpenSqlFile(const QString &fileName, const QString &prefix);
    // Tab caption: prefix + " " + the text; the window runs the text at once.
    TSqlForm *OpenSqlText(const QString &sqlText, const QString &prefix);

private:
    TSqlForm *addSqlForm(const QString &caption);

    TMDIPager &m_pager;
    TMainContext &m_context;
    std::function<QString()> m_currentSchema;
};
