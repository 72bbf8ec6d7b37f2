#include "UMongoCollectionDestController.h"

#include "ui_USetMongoCollectionDlg.h"

#include "UMongoCollectionDestOptions.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UMongoUtil.h"
#include "UMongoWriter.h"
#include "USourceOptions.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <memory>

void TMongoCollectionDestUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TSetMongoCollectionDlg>(form));
}

void TMongoCollectionDestUIPackage::Bind(TSetMongoCollectionDlg &page)
{
    TPartUIPackage::Bind(page);
    const Ui::TSetMongoCollectionDlg &controls = page.Controls();
    cbbDestCollection = controls.cbbDestCollection;
    cbbLoadType = controls.cbbLoadType;
    cbbDecimalAs = controls.cbbDecimalAs;
    cbbBinaryAs = controls.cbbBinaryAs;
}

TMongoCollectionDestView::TMongoCollectionDestView(TWizardEnvironment &environment,
                                                   TMongoCollectionDestUIPackage &package)
    : TDataConvertView(environment), Package(package)
{
    for (QComboBox *combo : {Package.cbbDestCollection, Package.cbbLoadType, Package.cbbDecimalAs,
                             Package.cbbBinaryAs})
        RegisterEventControl(combo);
    QObject::connect(Package.cbbDestCollection, &QComboBox::currentTextChanged,
                     Package.cbbDestCollection, [this] { DoChange(Package.cbbDestCollection); });
    for (QComboBox *combo : {Package.cbbLoadType, Package.cbbDecimalAs, Package.cbbBinaryAs})
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [this, combo] { DoChange(combo); });
    {
        TFillingView filling(*this);
        Package.cbbLoadType->setCurrentIndex(0);
    }
    // The collections are listed once the target's worker has read them; a name the page
    // took meanwhile stays.
    auto collections = std::make_shared<TStringList>();
    TMongoDictionary &dictionary = environment.Target.GetDictionary();
    environment.Ask(
        Package.Form(), environment.TargetWorker,
        [&dictionary, collections] { *collections = dictionary.GetCollectionNames(); },
        [this, collections] {
            TFillingView filling(*this);
            const QString typed = Package.cbbDestCollection->currentText();
            for (const std::string &collection : *collections)
                Package.cbbDestCollection->addItem(QString::fromStdString(collection));
            SetCollection(typed);
        });
}

QString TMongoCollectionDestView::Collection() const
{
    return Package.cbbDestCollection->currentText().trimmed();
}

void TMongoCollectionDestView::SetCollection(const QString &collection)
{
    TFillingView filling(*this);
    const int index = Package.cbbDestCollection->findText(collection);
    Package.cbbDestCollection->setCurrentIndex(index);
    if (index < 0)
        Package.cbbDestCollection->setEditText(collection);
}

bool TMongoCollectionDestView::Validate()
{
    if (Collection().isEmpty())
        return Reject(Package.cbbDestCollection,
                      QCoreApplication::translate("TMongoCollectionDestController",
                                                  "Input collection name"));
    return true;
}

void TMongoCollectionDestController::InitUI()
{
    auto &package = CastOrFail<TMongoCollectionDestUIPackage>(UIPackage(), "TPartUIPackage",
                                                              "TMongoCollectionDestUIPackage");
    SetView(std::make_unique<TMongoCollectionDestView>(Environment(), package));
}

TMongoCollectionDestView &TMongoCollectionDestController::view() const
{
    return static_cast<TMongoCollectionDestView &>(*View());
}

void TMongoCollectionDestController::SaveOptions()
{
    const TMongoCollectionDestUIPackage &package = view().Package;
    m_options->Collection = view().Collection().toStdString();
    m_options->LoadType = package.cbbLoadType->currentText().toStdString();
    m_options->DecimalAs = DecimalAsFromText(package.cbbDecimalAs->currentText().toStdString())
                               .value_or(TDecimalAs::Auto);
    m_options->BinaryAs = BinaryAsFromText(package.cbbBinaryAs->currentText().toStdString())
                              .value_or(TBinaryAs::Auto);
}

void TMongoCollectionDestController::LoadOptions()
{
    TMongoCollectionDestView &destView = view();
    const TMongoCollectionDestUIPackage &package = destView.Package;
    destView.SetCollection(QString::fromStdString(m_options->Collection));
    TFillingView filling(destView);
    const int loadType = package.cbbLoadType->findText(QString::fromStdString(m_options->LoadType),
                                                       Qt::MatchFixedString);
    if (loadType >= 0)
        package.cbbLoadType->setCurrentIndex(loadType);
    package.cbbDecimalAs->setCurrentText(
        QString::fromStdString(DecimalAsText(m_options->DecimalAs)));
    package.cbbBinaryAs->setCurrentText(QString::fromStdString(BinaryAsText(m_options->BinaryAs)));
}

void TMongoCollectionDestController::SetModel(TDataConvertModel *model)
{
    m_options = &CastOrFail<TMongoCollectionDestOptions>(model, "TDataConvertModel",
                                                         "TMongoCollectionDestOptions");
    TDestController::SetModel(model);
}

void TMongoCollectionDestController::SourceChanged()
{
    if (!SourceOptions())
        return;
    const QString name = QString::fromStdString(SourceOptions()->DestItemName);
    view().SetCollection(name);
    if (!name.isEmpty())
        view().DoChange(nullptr);
}

void TMongoCollectionDestController::ViewDestination()
{
    ViewCollection(Environment(), Page(), m_options->Collection);
}

void ViewCollection(TWizardEnvironment &environment, QWidget *page, const std::string &collection)
{
    if (environment.ViewQuery && !collection.empty())
        environment.ViewQuery(page,
                              QString::fromStdString(CollectionShellText(collection)) + ".find()");
}
