#pragma once

#include "UStringList.h"
#include "UTableDesign.h"

#include <QDialog>

#include <memory>

class IUserDialogs;
class QAbstractItemView;
class QMenu;
class TDBDictionary;
class TColumnsModel;
class TComboDelegate;
class TIndexesModel;
class TServerWorker;
class TSqlMessageForm;
class TTableCreator;
class TWindowStateStore;

namespace Ui {
class TCreateTableDlg;
}

// What the designer works with besides its creator: the source connection's worker (the
// statements run there), the user's dialogs and the store of window places.
struct TDesignerServices
{
    TServerWorker &Worker;
    IUserDialogs &Dialogs;
    TWindowStateStore &WindowState;
};

// The schemas the designer offers and the one it shows first. Not Visible for a database kind
// without schemas.
struct TSchemaChoice
{
    TStringList Schemas;
    std::string Selected;
    bool Visible = true;
};

// Registers the designer's icons (":/icons/row_insert.svg", "table_create", "table_drop",
// "table_struct", ...); the dialog does it itself, the source tree before it shows its items.
void InitTableDesignerResources();

// Asks the dictionary (on its connection's worker): its schemas, the preferred one selected
// when the list has it, else the connection's default schema.
TSchemaChoice ReadSchemaChoice(TDBDictionary &dictionary, const std::string &preferred);

// The table designer: a new table's columns and indexes in two grids, the statements they give
// ("View SQL"), and "OK", which checks the design and creates the table on the worker. In
// read-only mode it shows an existing table's structure and "OK" only closes it.
class TCreateTableDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TCreateTableDlg(const TDesignerServices &services, QWidget *parent = nullptr);
    ~TCreateTableDlg() override;

    // The creator decides the types offered, the columns shown and the "Field Type " entries.
    // It is shared with the statements still running when the dialog goes.
    void SetCreator(std::shared_ptr<TTableCreator> creator);
    void SetSchemas(const TSchemaChoice &choice);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    // Fills the name and both grids; "Field Type " returns to "Auto Detect".
    void LoadTableDesign(const TTableDesign &design);
    // What the dialog shows, as typed.
    TTableDesign Design() const;
    QString GetTableName() const;
    // Whether the last "OK" created the table.
    bool Created() const { return m_created; }
    // True while the statements run.
    bool IsBusy() const { return m_busy; }

public slots:
    void OKBtnClick();
    void ViewSql();
    void ViewForm();
    void InsertColumn();
    void DeleteColumn();
    void InsertIndex();
    void DeleteIndex();

    void reject() override;
    void done(int result) override;

protected:
    // Return in a grid opens the current cell for typing instead of pressing "OK".
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpGrids();
    void createChangeViewMenu();
    void connectControls();
    void fieldTypeModeChanged(int index);
    void showProblem(const TDesignProblem &problem);
    void focusCell(QAbstractItemView &grid, int row, int column);
    void insertRow(QAbstractItemView &grid, int column);
    void deleteRow(QAbstractItemView &grid, const QString &message);
    void startCreate(const TTableDesign &design);
    void createFinished(bool created, const QString &sqlText);
    void setBusy(bool busy);
    void commitEdits();

    TDesignerServices m_services;
    std::unique_ptr<Ui::TCreateTableDlg> m_ui;
    TTableDesign m_design;
    std::unique_ptr<TColumnsModel> m_columnsModel;
    std::unique_ptr<TIndexesModel> m_indexesModel;
    TComboDelegate *m_dataTypeDelegate = nullptr;
    std::unique_ptr<QMenu> m_pmChangeView;
    std::unique_ptr<TSqlMessageForm> m_messageForm;
    std::shared_ptr<TTableCreator> m_creator;
    bool m_readOnly = false;
    bool m_created = false;
    bool m_busy = false;
};
