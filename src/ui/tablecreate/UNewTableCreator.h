#pragma once

#include "UCreateTableDlg.h"

#include <QString>

#include <functional>

class QWidget;
class TDBObjectFactory;

// "Create Table" of the source: the creator of the source's kind running its statements with
// the source's executor, the schemas read on the worker, then the designer for a new table,
// window-modal over the window.
class TNewTableCreator
{
public:
    // Answers the name of the table created, or an empty text when none was.
    using TFinished = std::function<void(const QString &createdTable)>;

    TNewTableCreator(TDBObjectFactory &factory, const TDesignerServices &services,
                     QWidget &window);

    // Opens the designer with the schema (when the source has it) selected and answers at once;
    // finished runs when the designer has closed, or when it could not open (its reason shown).
    void Run(const QString &schema, TFinished finished);

private:
    TDBObjectFactory &m_factory;
    TDesignerServices m_services;
    QWidget &m_window;
};

// "View Table Struct" of the source: the table's columns, keys and indexes read on the worker,
// then shown in the designer, read-only.
class TTableStructViewer
{
public:
    TTableStructViewer(TDBObjectFactory &factory, const TDesignerServices &services,
                       QWidget &window);

    // Answers at once; the designer opens once the structure is read (or its error is shown).
    void Show(const QString &schema, const QString &table);

private:
    TDBObjectFactory &m_factory;
    TDesignerServices m_services;
    QWidget &m_window;
};
