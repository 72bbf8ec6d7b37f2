#include "UMongoCollectionDestController.h"

#include "ui_USetMongoCollectionDlg.h"

#include "UMongoCollectionDestOptions.h"
#include "UMongoDictionary.h"
#include "UMongoObjectFactory.h"
#include "UMongoUtil.h"
#include "UMongoWriter.h"
#include "UMongoWriterPool.h"
#include "USourceOptions.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>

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
    edtWriters = controls.edtWriters;
}

void TMongoCollectionDestController::InitUI()
{
    TWizardEnvironment &environment = Environment();
    for (QComboBox *combo : {m_package->cbbDestCollection, m_package->cbbLoadType,
                             m_package->cbbDecimalAs, m_package->cbbBinaryAs})
        RegisterEventControl(combo);
    RegisterEventControl(m_package->edtWriters);
    // The pool's own bounds: the session file clamps to them as well.
    m_package->edtWriters->setRange(1, TMongoWriterPool::MaxWriters);
    QObject::connect(m_package->edtWriters, &QSpinBox::valueChanged, m_package->edtWriters,
                     [this] { ControlChanged(m_package->edtWriters); });
    QObject::connect(m_package->cbbDestCollection, &QComboBox::currentTextChanged,
                     m_package->cbbDestCollection,
                     [this] { ControlChanged(m_package->cbbDestCollection); });
    for (QComboBox *combo :
         {m_package->cbbLoadType, m_package->cbbDecimalAs, m_package->cbbBinaryAs})
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [this, combo] { ControlChanged(combo); });
    {
        TFillingControls filling(*this);
        m_package->cbbLoadType->setCurrentIndex(0);
    }
    // The collections are listed once the target's worker has read them; a name the page
    // took meanwhile stays.
    auto collections = std::make_shared<TStringList>();
    TMongoDictionary &dictionary = environment.Target.GetDictionary();
    environment.Ask(
        m_package->Form(), environment.TargetWorker,
        [&dictionary, collections] { *collections = dictionary.GetCollectionNames(); },
        [this, collections] {
            TFillingControls filling(*this);
            const QString typed = m_package->cbbDestCollection->currentText();
            for (const std::string &collection : *collections)
                m_package->cbbDestCollection->addItem(QString::fromStdString(collection));
            SetCollection(typed);
        });
}

QString TMongoCollectionDestController::Collection() const
{
    return m_package->cbbDestCollection->currentText().trimmed();
}

void TMongoCollectionDestController::SetCollection(const QString &collection)
{
    TFillingControls filling(*this);
    const int index = m_package->cbbDestCollection->findText(collection);
    m_package->cbbDestCollection->setCurrentIndex(index);
    if (index < 0)
        m_package->cbbDestCollection->setEditText(collection);
}

bool TMongoCollectionDestController::ValidateControls()
{
    if (Collection().isEmpty())
        return Reject(m_package->cbbDestCollection,
                      QCoreApplication::translate("TMongoCollectionDestController",
                                                  "Input collection name"));
    return true;
}

void TMongoCollectionDestController::SaveOptions()
{
    const TMongoCollectionDestUIPackage &package = *m_package;
    m_options->Collection = Collection().toStdString();
    m_options->LoadType = package.cbbLoadType->currentText().toStdString();
    m_options->DecimalAs = DecimalAsFromText(package.cbbDecimalAs->currentText().toStdString())
                               .value_or(TDecimalAs::Auto);
    m_options->BinaryAs = BinaryAsFromText(package.cbbBinaryAs->currentText().toStdString())
                              .value_or(TBinaryAs::Auto);
    m_options->Writers = package.edtWriters->value();
}

void TMongoCollectionDestController::LoadOptions()
{
    const TMongoCollectionDestUIPackage &package = *m_package;
    SetCollection(QString::fromStdString(m_options->Collection));
    TFillingControls filling(*this);
    const int loadType = package.cbbLoadType->findText(QString::fromStdString(m_options->LoadType),
                                                       Qt::MatchFixedString);
    if (loadType >= 0)
        package.cbbLoadType->setCurrentIndex(loadType);
    package.cbbDecimalAs->setCurrentText(
        QString::fromStdString(DecimalAsText(m_options->DecimalAs)));
    package.cbbBinaryAs->setCurrentText(QString::fromStdString(BinaryAsText(m_options->BinaryAs)));
    package.edtWriters->setValue(m_options->Writers);
}

void TMongoCollectionDestController::SourceChanged()
{
    if (!SourceOptions())
        return;
    const QString name = QString::fromStdString(SourceOptions()->DestItemName);
    SetCollection(name);
    if (!name.isEmpty())
        ControlChanged(nullptr);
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
