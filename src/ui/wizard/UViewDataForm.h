#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TUniQuery;
class TWizardEnvironment;

namespace Ui {
class TViewDataForm;
}

// The rows read so far of a statement; a NULL is a null QVariant. Asks for more rows through
// MoreWanted (queued, so that no server work runs while the grid paints).
class TViewDataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void SetColumns(const QStringList &columns);
    void AddRows(std::vector<std::vector<QVariant>> rows, bool atEnd);
    bool AtEnd() const { return m_atEnd; }

signals:
    void MoreWanted();

private:
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    bool m_atEnd = true;
    bool m_asked = false;
};

// "View Data": the rows of a statement on the source connection, read FetchRows at a time as
// the user scrolls or moves on, with the number of records when it can be asked for. The
// query stays open on the source connection until the form closes.
class TViewDataForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FetchRows = 50;
    static constexpr int MaxColumnWidth = 200;

    TViewDataForm(TWizardEnvironment &environment, QWidget *parent = nullptr);
    ~TViewDataForm() override;

    // Asks the source worker to open the statement and read the first rows (and, when asked,
    // the number of records); the form shows them when answered. An error of the server is
    // shown and closes the form.
    void Open(const std::string &statement, bool countRecords);
    // Asks for the next rows; then runs once they are shown. Nothing happens at the end or
    // while rows are being read.
    void FetchMore(std::function<void()> then = {});
    TViewDataModel &Model() const { return *m_model; }

    // Shows the data of the table modally; a table that cannot be read is reported instead.
    static void ShowTableData(TWizardEnvironment &environment, QWidget *parent,
                              const std::string &schema, const std::string &table);

    void done(int result) override;

private:
    void moveTo(int row);
    void closeQuery();
    void narrowColumns();
    // While the worker reads, the grid and the moves take no input.
    void setBusy(bool busy);

    TWizardEnvironment &m_environment;
    std::unique_ptr<Ui::TViewDataForm> m_ui;
    TViewDataModel *m_model;
    // Used on the worker only; its jobs share it, so that it outlives the form's close.
    std::shared_ptr<TUniQuery> m_query;
    bool m_fetching = false;
};
