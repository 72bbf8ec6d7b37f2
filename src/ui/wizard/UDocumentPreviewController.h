#pragma once

#include "UDataConvertController.h"
#include "UTypedArea.h"
#include "UUIPackage.h"
#include "UWizardPages.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;
class TConvertSession;
struct TConvertPreview;

// The preview's controls on the summary page.
class TDocumentPreviewUIPackage : public TPageUIPackage<TSimpleSummaryDlg>
{
};

// The first documents of a session exactly as its run would write them, shown on the summary
// page on the user's word: a dry run of the first rows (reading a query's rows may take long,
// so nothing is read unasked). Every value shows its BSON type, and the rows the writer would
// refuse are listed with their reasons. Nothing reaches the target.
class TDocumentPreviewController : public TTypedArea<TPreviewController, TDocumentPreviewUIPackage>
{
public:
    // Rows read for a preview; each gives a document or a refusal.
    static constexpr int PreviewRows = 20;

    void InitUI() override;
    void SelectColumn(int) override {}
    void SourceChanged() override { clear(); }
    void FieldMapChanged() override { clear(); }
    void SetSession(TConvertSession *session) override { m_session = session; }

    // Reads the first rows on the source worker, with a MongoDB connection of its own, and
    // shows them; SaveSession first puts what the pages hold into the session.
    void Preview();

    // The text a preview shows.
    static QString PreviewText(const TConvertPreview &preview);

private:
    // The page's controls of the area.
    const auto &controls() const { return m_package->Controls(); }
    void clear();

    TConvertSession *m_session = nullptr;
};
