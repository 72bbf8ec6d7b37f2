/*
 * Binds the one-collection target page's controls to its TMongoCollectionDestOptions. InitUI wires
 * each control so that edits report through ControlChanged, then asks the target worker for the
 * collection names and lists them once the worker finishes. SaveOptions copies the trimmed
 * collection text, load type, decimal and binary choices and writer count into m_options, and
 * LoadOptions writes them back. SetCollection is shared by the listing, LoadOptions and
 * SourceChanged: it selects a listed name, or otherwise puts the name in the edit field.
 */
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

void TMongoCollectionDestController::InitUI()
{
    TWizardEnvironment &environment = Environment();
    for (QComboBox *combo : {controls().cbbDestCollection, controls().cbbLoadType,
                             controls().cbbDecimalAs, controls().cbbBinaryAs})
        RegisterEventControl(combo);
    RegisterEventControl(controls().edtWriters);
    // The pool's own bounds: the session file clamps to them as well. The lowest value is
    // the automatic choice, which the box shows as "Automatic" (its special value text).
    controls().edtWriters->setRange(TMongoWriterPool::AutomaticWriters,
                                    TMongoWriterPool::MaxWriters);
    // The collection combo reports on currentTextChanged, so typing a name that is not in the list
    // (which leaves the index alone) still counts as a change. The three fixed-list combos report
    // on currentIndexChanged instead.
    QObject::connect(controls().edtWriters, &QSpinBox::valueChanged, controls().edtWriters,
                     [this] { ControlChanged(controls().edtWriters); });
    QObject::connect(controls().cbbDestCollection, &QComboBox::currentTextChanged,
                     controls().cbbDestCollection,
                     [this] { ControlChanged(controls().cbbDestCollection); });
    for (QComboBox *combo :
         {controls().cbbLoadType, controls().cbbDecimalAs, controls().cbbBinaryAs})
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [this, combo] { ControlChanged(combo); });
    {
        // The first load type is chosen inside a TFillingControls scope, as are all of this page's
        // programmatic changes.
        TFillingControls filling(*this);
        controls().cbbLoadType->setCurrentIndex(0);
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
            // The typed text is saved before the items are added, because adding to an empty
            // QComboBox makes the first item current and replaces the edit text. SetCollection
            // then restores the saved text.
            const QString typed = controls().cbbDestCollection->currentText();
            for (const std::string &collection : *collections)
                controls().cbbDestCollection->addItem(QString::fromStdString(collection));
            SetCollection(typed);
        });
}

QString TMongoCollectionDestController::Collection() const
{
    // Trimmed, so " orders " gives "orders", and a name of blanks alone counts as empty.
    return controls().cbbDestCollection->currentText().trimmed();
}

void TMongoCollectionDestController::SetCollection(const QString &collection)
{
    TFillingControls filling(*this);
    // findText matches the exact text. For "archive" not in the list the index is -1, which clears
    // the selection, and the edit text then becomes "archive".
    const int index = controls().cbbDestCollection->findText(collection);
    controls().cbbDestCollection->setCurrentIndex(index);
    if (index < 0)
        controls().cbbDestCollection->setEditText(collection);
}

bool TMongoCollectionDestController::ValidateControls()
{
    if (Collection().isEmpty())
        return Reject(controls().cbbDestCollection,
                      QCoreApplication::translate("TMongoCollectionDestController",
                                                  "Input collection name"));
    return true;
}

void TMongoCollectionDestController::SaveOptions()
{
    m_options->Collection = Collection().toStdString();
    m_options->LoadType = controls().cbbLoadType->currentText().toStdString();
    // A text that the conversion does not recognise is stored as Auto, and the same holds for the
    // binary choice.
    m_options->DecimalAs = DecimalAsFromText(controls().cbbDecimalAs->currentText().toStdString())
                               .value_or(TDecimalAs::Auto);
    m_options->BinaryAs = BinaryAsFromText(controls().cbbBinaryAs->currentText().toStdString())
                              .value_or(TBinaryAs::Auto);
    m_options->Writers = controls().edtWriters->value();
}

void TMongoCollectionDestController::LoadOptions()
{
    // Called before the scope below opens, because SetCollection opens its own.
    SetCollection(QString::fromStdString(m_options->Collection));
    TFillingControls filling(*this);
    // MatchFixedString ignores case, so a stored "upsert" selects "Upsert". An unknown text leaves
    // the current load type.
    const int loadType = controls().cbbLoadType->findText(
        QString::fromStdString(m_options->LoadType), Qt::MatchFixedString);
    if (loadType >= 0)
        controls().cbbLoadType->setCurrentIndex(loadType);
    controls().cbbDecimalAs->setCurrentText(
        QString::fromStdString(DecimalAsText(m_options->DecimalAs)));
    controls().cbbBinaryAs->setCurrentText(
        QString::fromStdString(BinaryAsText(m_options->BinaryAs)));
    // setValue clamps to the range set in InitUI.
    controls().edtWriters->setValue(m_options->Writers);
}

void TMongoCollectionDestController::SourceChanged()
{
    // Without source options the page keeps its collection.
    if (!SourceOptions())
        return;
    const QString name = QString::fromStdString(SourceOptions()->DestItemName);
    SetCollection(name);
    // The proposed name is always applied, but a change is reported only when there is a name.
    if (!name.isEmpty())
        ControlChanged(nullptr);
}

void TMongoCollectionDestController::ViewDestination()
{
    // Uses the saved option, not the combo's current text.
    ViewCollection(Environment(), Page(), m_options->Collection);
}

void ViewCollection(TWizardEnvironment &environment, QWidget *page, const std::string &collection)
{
    // Does nothing without a query-window callback or with an empty name.
    if (environment.ViewQuery && !collection.empty())
        environment.ViewQuery(page,
                              QString::fromStdString(CollectionShellText(collection)) + ".find()");
}
