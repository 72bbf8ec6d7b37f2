#pragma once

#include "UDataConvertController.h"
#include "USchemaChoiceOptions.h"
#include "UTableSourceController.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

#include <functional>

class QInputEvent;
class QLineEdit;
class TSchemaChoiceOptions;
class TSelectSourceDBSchemaDlg;
class TSourceItemsOptions;
class TTableListFilter;
class TTableListModel;

// The ticked list of a set's items: the tables of a schema, Select All, Select None and a
// filter box.
class TSourceItemsUIPackage : public TPageUIPackage<TSelectSourceDBSchemaDlg>
{
};

class TSchemaChoiceUIPackage : public TPartUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TSelectSourceDBSchemaDlg &page);
    void SetEnvironment(TWizardEnvironment &environment) override;
    TSourceSchemaUIPackage &Schema() { return m_schema; }
    TSourceItemsUIPackage &Items() { return m_items; }

private:
    TSourceSchemaUIPackage m_schema;
    TSourceItemsUIPackage m_items;
};

// The tables with their ticks. A tick given with Shift held ticks (or unticks) every row from
// the one ticked before; a tick on a row of a selection of several rows gives them all the same.
// Select All and Select None act on the rows the filter shows.
class TSourceItemsController : public TDataConvertController
{
public:
    // Made and fed by the area that holds it, which knows the package and the options it
    // takes: bound through Init with its package, given its options through SetOptions.
    void Init(TSourceItemsUIPackage &package);
    void SetOptions(TSourceItemsOptions &options);
    void InitUI() override;
    void SaveOptions() override;
    void LoadOptions() override;
    // The schema the list shows; LoadOptions reads the list of that schema again.
    void SetSchemaOptions(TSourceSchemaOptions *options) { m_schema = options; }
    // Reads the tables (and views) of the schema with their estimated rows and lists them,
    // every one ticked.
    void RefreshItems(const std::string &schema, bool showViews, std::function<void()> then = {});

    // Lists the names, every one ticked.
    void Fill(const QStringList &names, const std::map<std::string, int64_t> &rows);
    // Ticks exactly the names listed (exact, case-sensitive).
    void Tick(const QStringList &names);
    QStringList TickedNames() const;
    void SelectAll();
    void SelectNone();

protected:
    bool ValidateControls() override;

private:
    // The keys held with a click or key press; Space on any cell of a row ticks it.
    bool input(QInputEvent &event);
    void includeEdited(int row, bool included);
    void setShownIncluded(bool included);
    void showTicked();

    TSourceItemsUIPackage *m_package = nullptr;
    TSourceItemsOptions *m_options = nullptr;
    TSourceSchemaOptions *m_schema = nullptr;
    TTableListModel *m_model = nullptr;
    TTableListFilter *m_filter = nullptr;
    // The keys held with the user's last click or key press on the grid, as the watch saw.
    Qt::KeyboardModifiers m_modifiers;
    std::unique_ptr<QObject> m_watch;
    // The row (of the filtered list) the user ticked last, -1 for none.
    int m_anchor = -1;
    bool m_spreading = false;
};

// The source set page of the table sets: a schema and its tables to convert. A new schema (or
// "Show Views") lists that schema's objects, all ticked; the ticks reach the session when the
// page is left.
class TSchemaChoiceController
    : public TTypedArea<TDataConvertController, TSchemaChoiceUIPackage, TSchemaChoiceOptions>
{
public:
    TSchemaChoiceController();
    ~TSchemaChoiceController() override;

    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel *model) override;
    TSourceItemsController &Items() const { return *m_items; }

private:
    void schemaChanged();

    std::unique_ptr<TSourceSchemaController> m_schema;
    std::unique_ptr<TSourceItemsController> m_items;
};
