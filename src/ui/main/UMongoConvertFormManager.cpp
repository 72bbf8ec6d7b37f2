/*
 * Opens MongoDB query windows as tabs of the pager. addWindow hands the pager a factory that
 * builds each TMongoQueryForm on the shared target factory, dialogs and window-state store. The
 * two public calls differ only in the tab caption and in whether the query is filled in and run at
 * once.
 */
#include "UMongoConvertFormManager.h"

#include "UMDIPager.h"
#include "UMongoQueryForm.h"

TMongoConvertFormManager::TMongoConvertFormManager(TMDIPager &pager, TMongoObjectFactory &target,
                                                   IUserDialogs &dialogs,
                                                   TWindowStateStore &windowState)
    : m_pager(pager), m_target(target), m_dialogs(dialogs), m_windowState(windowState)
{}

TMongoQueryForm *TMongoConvertFormManager::addWindow(const QString &caption)
{
    // The cast relies on AddForm returning the widget the lambda built, or nullptr when it could
    // not make one; nullptr is passed on unchanged.
    return static_cast<TMongoQueryForm *>(m_pager.AddForm(
        [this](QWidget *parent) {
            return new TMongoQueryForm(m_target, m_dialogs, m_windowState, parent);
        },
        caption));
}

TMongoQueryForm *TMongoConvertFormManager::NewQueryWindow(const QString &prefix)
{
    return addWindow(prefix + " Query");
}

TMongoQueryForm *TMongoConvertFormManager::OpenQuery(const QString &queryText,
                                                     const QString &prefix)
{
    TMongoQueryForm *form = addWindow(prefix + " " + queryText);
    // With no window made, nothing is filled in or run, and the caller gets nullptr.
    if (form) {
        form->SetQueryText(queryText);
        form->RunQuery();
    }
    return form;
}
