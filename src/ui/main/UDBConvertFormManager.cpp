/*
 * Adds SQL windows to the pager, each built by a factory lambda that gives a new TSqlForm the
 * context's dialogs, window state, source factory and source worker, and the schema read once from
 * the current-schema callback when the window is added. The three public methods differ only in
 * the caption and in what is done with the form afterwards.
 */
#include "UDBConvertFormManager.h"

#include "UMDIPager.h"
#include "UMainContext.h"
#include "USqlForm.h"

#include <QFileInfo>

TDBConvertFormManager::TDBConvertFormManager(TMDIPager &pager, TMainContext &context,
                                             std::function<QString()> currentSchema)
    : m_pager(pager), m_context(context), m_currentSchema(std::move(currentSchema))
{}

TSqlForm *TDBConvertFormManager::addSqlForm(const QString &caption)
{
    TMainContext &context = m_context;
    const QString schema = m_currentSchema();
    QWidget *form = m_pager.AddForm(
        [&context, &schema](QWidget *parent) {
            auto *sqlForm = new TSqlForm(context.Dialogs, context.WindowState, parent);
            sqlForm->SetFactory(context.Source, context.SourceWorker, schema);
            return sqlForm;
        },
        caption);
    // Null when the pager returns no form or one that is not a TSqlForm; callers check for it.
    return qobject_cast<TSqlForm *>(form);
}

TSqlForm *TDBConvertFormManager::NewSqlWindow(const QString &prefix)
{
    return addSqlForm(prefix + " Query");
}

TSqlForm *TDBConvertFormManager::OpenSqlFile(const QString &fileName, const QString &prefix)
{
    TSqlForm *form = addSqlForm(prefix + " " + QFileInfo(fileName).fileName());
    if (form && !form->LoadSqlFile(fileName)) {
        // Closing the parent closes the tab that holds the form, so a failed load leaves no empty
        // window.
        form->parentWidget()->close();
        return nullptr;
    }
    return form;
}

TSqlForm *TDBConvertFormManager::OpenSqlText(const QString &sqlText, const QString &prefix)
{
    // The whole SQL text goes into the caption.
    TSqlForm *form = addSqlForm(prefix + " " + sqlText);
    if (form) {
        form->SetSqlText(sqlText);
        form->RunSql();
    }
    return form;
}
