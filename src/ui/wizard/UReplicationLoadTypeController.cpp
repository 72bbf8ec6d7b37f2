#include "UReplicationLoadTypeController.h"

#include "ui_USimpleSummaryDlg.h"

#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UReplaceCheck.h"
#include "UStringUtils.h"
#include "UWizardPages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

namespace {

// "Append", "Replace" or "Upsert", as the target pages name them.
QString onceName(const std::string &loadType)
{
    const std::string lower = LowerCase(Trim(loadType));
    if (lower == "upsert")
        return QStringLiteral("Upsert");
    return lower == "replace" ? QStringLiteral("Replace") : QStringLiteral("Append");
}

constexpr int ReplicateIndex = 1;

} // namespace

void TReplicationLoadTypeController::InitUI()
{
    QComboBox *combo = controls().cbbSummaryLoadType;
    {
        TFillingControls filling(*this);
        combo->clear();
        combo->addItem(onceName(m_once));
        combo->addItem(QCoreApplication::translate("TReplicationLoadTypeController",
                                                   "Replicate (continuous)"));
    }
    RegisterEventControl(combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [this, combo] { ControlChanged(combo); });
    // Only the kinds that can replicate offer it; a session file of another kind that asks
    // for it is refused by the run with the session check's words.
    controls().lblSummaryLoadType->setVisible(canReplicate());
    combo->setVisible(canReplicate());
}

std::string *TReplicationLoadTypeController::loadType() const
{
    if (!m_session)
        return nullptr;
    // Tables into collections keep it in the container, one collection in its options.
    if (auto *contain = m_session->TargetContain<TMongoCollectionsContainOptions>())
        return &contain->LoadType;
    auto *dest = m_session->Target<TMongoCollectionDestOptions>();
    return dest ? &dest->LoadType : nullptr;
}

bool TReplicationLoadTypeController::canReplicate() const
{
    if (!m_session || !loadType())
        return false;
    const std::string &kind = m_session->ConvertTypeOptions().ConvertType;
    return kind == "TableToMongoCollection" || kind == "TableSetToMongoCollectionSet";
}

void TReplicationLoadTypeController::SaveOptions()
{
    std::string *type = loadType();
    if (!type)
        return;
    // Saved after the target pages: a load type other than Replicate is theirs.
    if (!TMongoCollectionDestOptions::IsReplicate(*type))
        m_once = *type;
    if (canReplicate()) {
        if (controls().cbbSummaryLoadType->currentIndex() == ReplicateIndex)
            *type = "Replicate";
        else if (TMongoCollectionDestOptions::IsReplicate(*type))
            *type = onceName(m_once).toStdString();
    }
    showChoice();
}

void TReplicationLoadTypeController::LoadOptions()
{
    const std::string *type = loadType();
    if (!type)
        return;
    const bool replicates = TMongoCollectionDestOptions::IsReplicate(*type);
    if (!replicates)
        m_once = *type;
    {
        TFillingControls filling(*this);
        controls().cbbSummaryLoadType->setCurrentIndex(replicates ? ReplicateIndex : 0);
    }
    showChoice();
}

void TReplicationLoadTypeController::showChoice()
{
    {
        TFillingControls filling(*this);
        controls().cbbSummaryLoadType->setItemText(0, onceName(m_once));
    }
    if (!m_session)
        return;
    const QString text = LoadTypeText(TargetLoadType(*m_session));
    controls().lblLoadType->setText(text);
    controls().lblLoadType->setVisible(!text.isEmpty());
}
