/*
 * Shows one table's field map in a modal dialog and stores the result as map text per source
 * table. TFieldsMapper makes the dialog and binds its package once; Setup must come before Edit,
 * AutoMap or MapText, which all use the controller and stored maps it records. Edit loads the
 * stored text into the grid or asks the controller for an automatic map, runs the dialog, saves
 * its geometry, and writes the grid's text back only on OK. OK first asks OnValidate, which Setup
 * points at the controller's grid checks.
 */
#include "UFieldsMapper.h"

#include "ui_UMapFieldsDlg.h"

#include "UFieldMapModel.h"
#include "UMongoCollectionFieldMapController.h"
#include "UStringList.h"
#include "UWindowState.h"
#include "UWizardEnvironment.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

TMapFieldsDlg::TMapFieldsDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TMapFieldsDlg>())
{
    m_ui->setupUi(this);
    // Room for a field map grid whose two name columns are as wide as the target page's.
    resize(720, 480);
    // Row height follows the font: its height plus 6 pixels.
    m_ui->grdFields->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(m_ui->btnOK, &QPushButton::clicked, this, [this] {
        // Without an OnValidate function, OK always accepts.
        if (!OnValidate || OnValidate())
            accept();
    });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMapFieldsDlg::~TMapFieldsDlg() = default;

const Ui::TMapFieldsDlg &TMapFieldsDlg::Controls() const
{
    return *m_ui;
}

void TMapFieldsDlg::SetItemText(const QString &text)
{
    m_ui->lblItem->setText(text);
}

TFieldsMapper::TFieldsMapper(QWidget *parent, TWizardEnvironment &environment)
    : m_dialog(std::make_unique<TMapFieldsDlg>(parent))
{
    m_package.SetEnvironment(environment);
    m_package.Bind(*m_dialog);
    // Geometry is restored once here and saved after each Edit.
    environment.WindowState.RestoreGeometry(*m_dialog);
}

TFieldsMapper::~TFieldsMapper() = default;

void TFieldsMapper::Setup(TMongoCollectionFieldMapController &controller, TStringList &fieldsMaps)
{
    m_controller = &controller;
    m_fieldsMaps = &fieldsMaps;
    TFieldMapModel &grid = controller.MapModel();
    grid.SetHeaders({TMapFieldsDlg::tr("Include"), TMapFieldsDlg::tr("Source Field"),
                     TMapFieldsDlg::tr("Destination Field"), TMapFieldsDlg::tr("Date Format"),
                     TMapFieldsDlg::tr("NULLIF")});
    // The dialog maps onto the fields the collection has.
    grid.DestTyping = false;
    // The controller is captured by reference, so it must outlive every later OK of this dialog.
    m_dialog->OnValidate = [&controller] { return controller.ValidateMap(); };
}

bool TFieldsMapper::Edit(const std::string &sourceItemName, const QString &destItemName)
{
    const std::string stored = m_fieldsMaps->Values(sourceItemName);
    // No stored text means no map yet: DestChanged has the controller build one from the options.
    if (stored.empty())
        m_controller->DestChanged();
    else
        m_controller->MapFromText(stored);
    m_dialog->SetItemText(TMapFieldsDlg::tr("Fields of &table %1 in collection %2:")
                              .arg(QString::fromStdString(sourceItemName), destItemName));
    const bool accepted = m_dialog->exec() == QDialog::Accepted;
    // Geometry is saved on Cancel as well as on OK.
    m_package.Environment().WindowState.SaveGeometry(*m_dialog);
    // On Cancel the stored map stays as it was, whatever the grid now shows.
    if (accepted)
        m_fieldsMaps->SetValues(sourceItemName, MapText());
    return accepted;
}

void TFieldsMapper::AutoMap()
{
    m_controller->DestChanged();
}

std::string TFieldsMapper::MapText()
{
    return m_controller->MapToText();
}
