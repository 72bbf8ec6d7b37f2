#pragma once

#include "UDataConvertController.h"
#include "UTableSourceOptions.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

#include <QStringList>

#include <functional>

class QPushButton;
class TOpenTableDlg;
class TSelectSourceDBSchemaDlg;
class TSourceSchemaOptions;
class TSourceTableOptions;
class TTableSourceOptions;

// The schema choice of the table page and of the table set page.
class TSourceSchemaUIPackage : public TPartUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TOpenTableDlg &page);
    void Bind(TSelectSourceDBSchemaDlg &page);
    QLabel *lblSourceSchema = nullptr;
    QComboBox *cbbSourceSchema = nullptr;
    QCheckBox *chkShowViews = nullptr;

private:
    template <typename TControls> void bindControls(QWidget &form, const TControls &controls);
};

// The table choice of the table page; the table's first rows show beside it.
class TSourceTableUIPackage : public TPageUIPackage<TOpenTableDlg>
{
};

class TTableSourceUIPackage : public TSourceUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TOpenTableDlg &page);
    void SetEnvironment(TWizardEnvironment &environment) override;
    TSourceSchemaUIPackage &Schema() { return m_schema; }
    TSourceTableUIPackage &Table() { return m_table; }

private:
    TSourceSchemaUIPackage m_schema;
    TSourceTableUIPackage m_table;
};

// The schema choice: the schemas of the source, read when the controls are bound; without any,
// the schema choice is hidden.
class TSourceSchemaController : public TDataConvertController
{
public:
    // Made and fed by the area that holds it, which knows the package and the options it
    // takes: bound through Init with its package, given its options through SetOptions.
    void Init(TSourceSchemaUIPackage &package);
    void SetOptions(TSourceSchemaOptions &options);
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    QString Schema() const;
    bool ShowViews() const;
    // False when the schema is not in the list.
    bool SelectSchema(const QString &schema);

protected:
    bool ValidateControls() override;
    // The schema's name is all the options hold: nothing to read.
    void RefreshModel() override {}

private:
    TSourceSchemaUIPackage *m_package = nullptr;
    TSourceSchemaOptions *m_options = nullptr;
};

class TSourceTableController : public TDataConvertController
{
public:
    // Made and fed by the area that holds it, which knows the package and the options it
    // takes: bound through Init with its package, given its options through SetOptions.
    void Init(TSourceTableUIPackage &package);
    void SetOptions(TSourceTableOptions &options);
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    QString Table() const;
    // Lists the tables and selects the one of that name, or none.
    void FillTables(const QStringList &tables, const QString &select);
    // Selects the table of that name (exactly), or none; false when it is not listed.
    bool SelectTable(const QString &table);
    // Asks for the tables (and views) of the schema and lists them, keeping the table chosen;
    // then runs once they are listed.
    void RefreshTables(const std::string &schema, bool showViews, std::function<void()> then = {});

protected:
    bool ValidateControls() override;
    // The table's name is all the options hold: nothing to read. The table source reads the
    // table's columns and rows.
    void RefreshModel() override {}

private:
    TSourceTableUIPackage *m_package = nullptr;
    TSourceTableOptions *m_options = nullptr;
};

// A table of a schema as the source: the schema and the table are two areas of the page.
class TTableSourceController
    : public TTypedArea<TSourceController, TTableSourceUIPackage, TTableSourceOptions>
{
public:
    TTableSourceController();
    ~TTableSourceController() override;

    void SaveOptions() override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    void SetSourceItem(const std::string &name) override;

protected:
    // No table chosen: nothing to read, the preview is empty.
    void RefreshModel() override;

private:
    void schemaChanged(QObject *sender);

    std::unique_ptr<TSourceSchemaController> m_schema;
    std::unique_ptr<TSourceTableController> m_table;
};
