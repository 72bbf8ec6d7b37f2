#pragma once

#include <QString>

class IUserDialogs;
class TMDIPager;
class TMongoObjectFactory;
class TMongoQueryForm;
class TWindowStateStore;

// Opens query windows as tabbed children of the main window.
class TMongoConvertFormManager
{
public:
    TMongoConvertFormManager(TMDIPager &pager, TMongoObjectFactory &target, IUserDialogs &dialogs,
                             TWindowStateStore &windowState);

    // An empty query window; its tab reads prefix + " Query". Nullptr when it could not be
    // made (the pager has said so).
    TMongoQueryForm *NewQueryWindow(const QString &prefix);
    // A query window that runs the query at once; its tab reads prefix + " " + query.
    TMongoQueryForm *OpenQuery(const QString &queryText, const QString &prefix);

private:
    TMongoQueryForm *addWindow(const QString &caption);

    TMDIPager &m_pager;
    TMongoObjectFactory &m_target;
    IUserDialogs &m_dialogs;
    TWindowStateStore &m_windowState;
};
