#pragma once

#include "UDataConvertController.h"
#include "UItemMapOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

#include <functional>
#include <map>
#include <memory>

class TEmbedGridController;
class TFieldsMapper;
class TItemMapDlg;
class TStringList;
class TItemMapModel;
class TItemRunRecorder;
class TMongoCollectionFieldMapController;
class TMongoCollectionItemMapDestColumnOptions;
class TNItemDestSetOptions;
class TNItemSourceSetOptions;
struct TItemMapRow;

// The item map page: which collection each table goes into, and the fields of each.
class TItemMapUIPackage : public TPageUIPackage<TItemMapDlg>
{
};

// Base of the three column controllers: each works on its own column of the grid that the
// item map's controller binds, so they bind no controls of their own.
class TItemMapColumnController
    : public TTypedArea<TDataConvertController, TItemMapUIPackage, TNToNItemMapOptions>
{
public:
    void InitUI() override;
    TItemMapModel &GridModel() const { return *m_grid; }

protected:
    // The page's controls of the area.
    const auto &controls() const { return m_package->Controls(); }
    TNToNItemMapOptions &ItemMap() const { return *m_options; }
    TNItemSourceSetOptions &SourceSet() const;
    TNItemDestSetOptions &DestSet() const;
    // Hooks the column's own events on the grid's model.
    virtual void ConnectColumn(TItemMapModel &model) = 0;

private:
    TItemMapModel *m_grid = nullptr;
};

// The source tables, one row each; "..." shows the table's data.
class TTableItemMapSourceColumnController : public TItemMapColumnController
{
public:
    // One included row per chosen table, in the chosen order.
    std::vector<TItemMapRow> NewRows() const;
    // The schema of the chosen tables.
    std::string Schema() const;
    void ViewData(int row);

protected:
    void ConnectColumn(TItemMapModel &model) override;
};

// The collection of each table: an existing one, or one to be created.
class TMongoCollectionItemMapDestColumnController : public TItemMapColumnController
{
public:
    // The collections of the target database and "To Be Created".
    void FillChoices();
    // The collection named like the table (without folder part and extension), else "To Be
    // Created".
    QString Propose(const QString &table) const;
    std::function<void(int row)> OnDestChosen;

protected:
    void ConnectColumn(TItemMapModel &model) override;
};

// The Fields button of each table whose collection exists: the "Map Fields" dialog, and the
// automatic maps of tables nobody mapped.
class TMongoCollectionItemMapFieldsConfigColumnController : public TItemMapColumnController
{
public:
    TMongoCollectionItemMapFieldsConfigColumnController();
    ~TMongoCollectionItemMapFieldsConfigColumnController() override;

    void InitUI() override;
    // The "Map Fields" dialog for the row, once the session stands on its table and collection
    // (asked of the workers); false when the row has no collection to map into.
    bool EditFields(int row);
    // An automatic map for every row into an existing collection that has none stored, one
    // row after another as the workers answer.
    void ConfigureUnmapped();
    TFieldsMapper &Mapper() const { return *m_mapper; }

protected:
    void ConnectColumn(TItemMapModel &model) override;

private:
    TMongoCollectionItemMapDestColumnOptions &destColumns() const;
    // The session's source and destination options are put on the row's table (source worker)
    // and collection (target worker); then runs once both stand. A failure is shown.
    void position(int row, std::function<void()> then);
    // ConfigureUnmapped from the row on.
    void configureFrom(int row);
    // The dialog first: the field map controller works on its grid and goes before it.
    std::unique_ptr<TFieldsMapper> m_mapper;
    std::unique_ptr<TMongoCollectionFieldMapController> m_fieldMap;
};

// The item map of the tables-to-collections kind.
class TNToNItemMapController
    : public TTypedArea<TItemMapController, TItemMapUIPackage, TNToNItemMapOptions>
{
public:
    TNToNItemMapController();
    ~TNToNItemMapController() override;

    void InitUI() override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    void SaveOptions() override;
    void LoadOptions() override;
    bool ValidateOptions() override;
    void SourceChanged() override;
    void DestChanged() override;
    void ConvertFinished() override;
    // Where the outcome of each item of a run is kept; not owned, may stay unset.
    void SetRunRecorder(const TItemRunRecorder *recorder) override { m_recorder = recorder; }

    // The item grid's rows; each column controller works on its own column of it.
    TItemMapModel &GridModel() const { return *m_grid; }
    TMongoCollectionItemMapFieldsConfigColumnController &FieldsColumn() const { return *m_fields; }

private:
    // The page's controls of the area.
    const auto &controls() const { return m_package->Controls(); }
    void selectRow(int row);
    // Selects the row and shows the text as a refused check does.
    bool rejectRow(int row, const QString &text);
    // The Result and Rows columns are shown once a run has given them.
    void showResults(bool shown);
    // "To Be Created" becomes the collection named like the table when there is one, and so
    // does no destination at all when proposeEmpty is set; a destination that is not offered
    // (a collection dropped since the session was saved) is offered as it stands.
    void offerDestinations(std::vector<TItemMapRow> &rows, bool proposeEmpty) const;
    bool validateFieldMaps(int row);
    // Under Load Type Upsert every included table going to an existing collection sends a
    // column to _id; refuses naming those that do not.
    bool validateUpsertKeys();
    TStringList &fieldsMaps() const;
    void destChosen(int row);
    void showRunResults();
    // The Embed grid shows the embeddings of the selected row's table.
    void showEmbeddings(int row);
    // The candidates of the listed tables are asked for once the rows are listed.
    void listEmbeddingCandidates();

    TItemMapModel *m_grid = nullptr;
    std::unique_ptr<TTableItemMapSourceColumnController> m_source;
    std::unique_ptr<TMongoCollectionItemMapDestColumnController> m_dest;
    std::unique_ptr<TMongoCollectionItemMapFieldsConfigColumnController> m_fields;
    std::unique_ptr<TEmbedGridController> m_embeds;
    const TItemRunRecorder *m_recorder = nullptr;
    // The schema the rows were listed from: another schema's tables keep no maps.
    std::string m_schema;
};
