#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class TEmbedGridModel;
class TEmbeddings;
class TStringList;
class TTableSourceOptions;
class TWizardEnvironment;
struct TEmbedding;

// The Embed grid of the target page: the tables whose rows a source table's documents may
// embed (its foreign keys, both ways, asked of the source worker, and joins named by hand),
// ticked where the table's options embed them. A tick, a new kind or field, a field map (the
// Map Fields dialog over the embedded table's columns) or a join by hand is written into the
// options' embeddings at once and told through OnChanged. Embeddings one level down are kept
// as a session holds them; the grid shows the first level.
class TEmbedGridController
{
    Q_DECLARE_TR_FUNCTIONS(TEmbedGridController)

public:
    struct TControls
    {
        QLabel *Label = nullptr;
        QTableView *Grid = nullptr;
        QPushButton *Fields = nullptr;
        QPushButton *JoinByHand = nullptr;
    };

    TEmbedGridController(TWizardEnvironment &environment, const TControls &controls);
    ~TEmbedGridController();
    TEmbedGridController(const TEmbedGridController &) = delete;
    TEmbedGridController &operator=(const TEmbedGridController &) = delete;

    // The table whose embeddings the grid shows; null hides the grid (a source that is no
    // table, or a kind that keeps embeddings per table).
    void SetSource(TTableSourceOptions *source);
    // The kinds of several tables: the grid shows the embeddings the options keep for the
    // table of the set (EmbeddingsOf), and lists them at once; an empty name empties it.
    void SetItemTable(const std::string &table);
    // Asks the source worker for the candidates of every table of the set at once, so that
    // choosing a table shows its own without waiting for the server.
    void ListItemCandidates(const std::string &schema, const std::vector<std::string> &tables);
    // Lists the candidates of the source's table once the source worker has read them, the
    // embeddings of the options ticked first, in their order. Another table than the one
    // listed before drops the embeddings of that one (and tells OnChanged).
    void Refresh();
    // The ticked rows become the options' embeddings, in the grid's order.
    void Save();
    // Why the ticked rows cannot be run (the row is selected), or empty. ownColumns: the
    // table's own columns, which an embedded field may not be named like.
    QString Problem(const TStringList &ownColumns);
    // Opens the Map Fields dialog for the selected row, or the row given.
    void EditFields(int row = -1);
    void JoinByHand();

    TEmbedGridModel &Model() const { return *m_model; }
    QTableView &Grid() const { return *m_controls.Grid; }
    std::function<void()> OnChanged;

private:
    void fill(const std::vector<TEmbedding> &candidates);
    // The options' embeddings the grid edits: the table's own, or those kept for the item.
    TEmbeddings &embeddings() const;
    void edited();
    // A user's edit or click: applied once the wizard is not waiting (TWizardEnvironment).
    void userEdit(std::function<void()> apply);
    void showFields(int row, const TStringList &columns);
    void selectRow(int row);

    TWizardEnvironment &m_environment;
    TControls m_controls;
    TTableSourceOptions *m_source = nullptr;
    TEmbedGridModel *m_model = nullptr;
    // "schema.table" of the rows listed.
    std::string m_listed;
    // The rows show the embeddings of the table listed: until then (or when its candidates
    // could not be read) Save leaves the options' embeddings as they are.
    bool m_filled = false;
    // Set for the kinds of several tables.
    bool m_perTable = false;
    std::string m_itemTable;
    std::string m_itemSchema;
    std::map<std::string, std::vector<TEmbedding>> m_itemCandidates;
    QPointer<QObject> m_guard;
};
