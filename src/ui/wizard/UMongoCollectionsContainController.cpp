/*
 * Binds the tables-to-collections target set page. The radio buttons inside rgConvertType are the
 * load types, read and chosen by their text without the '&' mark. The decimal and binary combos
 * are optional on the page. InitUI collects the buttons, asks the target worker for the collection
 * names to fill a read-only one-column grid, wires changes, and picks "Replace".
 */
#include "UMongoCollectionsContainController.h"

#include "ui_UDestMongoCollectionListDlg.h"

#include "UMongoCollectionsContainOptions.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace {

QString withoutMark(QString text)
{
    // Every '&' is removed, so "&Replace" compares as "Replace".
    return text.remove('&');
}

void fillCollections(QTableView &grid, const TStringList &collections)
{
    // The grid parents the new model.
    auto *model = new QStandardItemModel(0, 1, &grid);
    model->setHorizontalHeaderLabels(
        {QCoreApplication::translate("TMongoCollectionsContainController", "Collection")});
    for (const std::string &collection : collections) {
        auto *item = new QStandardItem(QString::fromStdString(collection));
        item->setEditable(false);
        model->appendRow(item);
    }
    grid.setModel(model);
    grid.horizontalHeader()->setStretchLastSection(true);
    // Along with non-editable items, this keeps the list read-only.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace

void TMongoCollectionsContainController::InitUI()
{
    TWizardEnvironment &environment = Environment();
    for (QRadioButton *choice : controls().rgConvertType->findChildren<QRadioButton *>())
        m_choices.push_back(choice);
    auto collections = std::make_shared<TStringList>();
    TMongoDictionary &dictionary = environment.Target.GetDictionary();
    QTableView *list = controls().grdCollectionList;
    environment.Ask(
        m_package->Form(), environment.TargetWorker,
        [&dictionary, collections] { *collections = dictionary.GetCollectionNames(); },
        [list, collections] { fillCollections(*list, *collections); });
    for (QRadioButton *choice : m_choices) {
        RegisterEventControl(choice);
        // Switching radio buttons toggles two of them, and only the checked one reports, so each
        // switch reports once.
        QObject::connect(choice, &QRadioButton::toggled, choice, [this, choice](bool checked) {
            if (checked)
                ControlChanged(choice);
        });
    }
    for (QComboBox *combo : {controls().cbbDecimalAs, controls().cbbBinaryAs})
        if (combo) {
            RegisterEventControl(combo);
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this, combo] { ControlChanged(combo); });
        }
    TFillingControls filling(*this);
    SetConvertType("Replace");
}

QString TMongoCollectionsContainController::ConvertType() const
{
    for (QRadioButton *choice : m_choices)
        if (choice->isChecked())
            return withoutMark(choice->text());
    // Gives an empty text when no button is checked.
    return QString();
}

bool TMongoCollectionsContainController::SetConvertType(const QString &text)
{
    for (QRadioButton *choice : m_choices)
        if (withoutMark(choice->text()).compare(text, Qt::CaseInsensitive) == 0) {
            choice->setChecked(true);
            return true;
        }
    return false;
}

void TMongoCollectionsContainController::SaveOptions()
{
    m_options->LoadType = ConvertType().toStdString();
    if (controls().cbbDecimalAs)
        m_options->DecimalAs =
            DecimalAsFromText(controls().cbbDecimalAs->currentText().toStdString())
                .value_or(TDecimalAs::Auto);
    if (controls().cbbBinaryAs)
        m_options->BinaryAs = BinaryAsFromText(controls().cbbBinaryAs->currentText().toStdString())
                                  .value_or(TBinaryAs::Auto);
}

void TMongoCollectionsContainController::LoadOptions()
{
    TFillingControls filling(*this);
    // Any other text appends when the session runs: so the page shows it.
    if (!SetConvertType(QString::fromStdString(m_options->LoadType)))
        SetConvertType("Append");
    if (controls().cbbDecimalAs)
        controls().cbbDecimalAs->setCurrentText(
            QString::fromStdString(DecimalAsText(m_options->DecimalAs)));
    if (controls().cbbBinaryAs)
        controls().cbbBinaryAs->setCurrentText(
            QString::fromStdString(BinaryAsText(m_options->BinaryAs)));
}

TServerWorker &TDestSetContainController::ModelWorker() const
{
    return Environment().TargetWorker;
}
