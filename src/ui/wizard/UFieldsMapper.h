#pragma once

#include "UUIPackage.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class TMongoCollectionFieldMapController;
class TStringList;

namespace Ui {
class TMapFieldsDlg;
}

// "Map Fields": the field map of one table, with Select All, Select None, OK and Cancel. OK
// closes only a map that the grid accepts.
class TMapFieldsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TMapFieldsDlg(QWidget *parent = nullptr);
    ~TMapFieldsDlg() override;

    const Ui::TMapFieldsDlg &Controls() const;

    // Asked on OK; false keeps the dialog open.
    std::function<bool()> OnValidate;
    // What is mapped into what, above the grid.
    void SetItemText(const QString &text);

private:
    std::unique_ptr<Ui::TMapFieldsDlg> m_ui;
};

// Edits the stored field maps of a set's tables in the "Map Fields" dialog, through a field
// map controller bound to the dialog. The session's source and destination options must stand
// on the table and its collection before each call.
class TFieldsMapper
{
public:
    // The dialog is made once, for every table of the wizard.
    TFieldsMapper(QWidget *parent, TWizardEnvironment &environment);
    ~TFieldsMapper();
    TFieldsMapper(const TFieldsMapper &) = delete;
    TFieldsMapper &operator=(const TFieldsMapper &) = delete;

    TMapFieldsDlg &Dialog() const { return *m_dialog; }
    TFieldMapUIPackage &Package() { return m_package; }
    // The controller (bound to Package) and the stored maps (source item name = map text).
    void Setup(TMongoCollectionFieldMapController &controller, TStringList &fieldsMaps);

    // Shows the table's stored map, or an automatic one; true when the dialog was closed with
    // OK, and then the map is stored.
    bool Edit(const std::string &sourceItemName, const QString &destItemName);
    // An automatic map for the table and collection the options stand on.
    void AutoMap();
    std::string MapText();

private:
    std::unique_ptr<TMapFieldsDlg> m_dialog;
    TFieldMapUIPackage m_package;
    TMongoCollectionFieldMapController *m_controller = nullptr;
    TStringList *m_fieldsMaps = nullptr;
};
