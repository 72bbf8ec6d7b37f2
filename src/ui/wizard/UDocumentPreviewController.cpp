/*
 * Runs a dry conversion of a session's first rows on the source worker and shows the resulting
 * documents as canonical Extended JSON in the summary page's text box. The preview button goes
 * through UserEdit, so a click made while the wizard waits is held. Preview first saves the pages
 * into the session, then asks the worker; the result or the error comes back to the text box.
 * SourceChanged and FieldMapChanged put the hint text back through clear, so an old preview does
 * not stay on screen after such a change.
 */
#include "UDocumentPreviewController.h"

#include "UBsonDocument.h"
#include "UBsonStream.h"
#include "UBsonVariant.h"
#include "UConvertPreview.h"
#include "UConvertSession.h"
#include "UDBObjectFactory.h"
#include "UExtendedJson.h"
#include "UMongoRunConnection.h"
#include "UMysqlDBLogonOption.h"
#include "UUniConnection.h"
#include "UWindowTexts.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"
#include "ui_USimpleSummaryDlg.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

void TDocumentPreviewController::InitUI()
{
    QObject::connect(controls().btnPreview, &QPushButton::clicked, controls().btnPreview,
                     [this] { UserEdit([this] { Preview(); }); });
    clear();
}

void TDocumentPreviewController::clear()
{
    // clear can be called from SourceChanged or FieldMapChanged before Init has bound the package;
    // without the package there are no controls to write to.
    if (!m_package)
        return;
    controls().memPreview->setPlainText(QCoreApplication::translate(
        "TDocumentPreviewController",
        "Preview reads the first %n rows and shows them as the run will write them. "
        "Nothing is written.",
        nullptr, PreviewRows));
}

void TDocumentPreviewController::Preview()
{
    // Without a session given through SetSession, or before the package is bound, there is nothing
    // to read or show.
    if (!m_session || !m_package)
        return;
    // What the pages hold is what the preview reads, the summary page's row choice included.
    try {
        // A failure while saving the pages is shown in place of the preview, and nothing is read.
        if (SaveSession)
            SaveSession();
    } catch (const std::exception &error) {
        controls().memPreview->setPlainText(QString::fromStdString(error.what()));
        return;
    }
    controls().memPreview->setPlainText(
        QCoreApplication::translate("TDocumentPreviewController", "Reading the first rows..."));
    TWizardEnvironment &environment = Environment();
    // The worker's task captures only the session, the source connection, the file name, a copy of
    // the target logon and the shared preview, never this controller; its result comes back
    // through the shared preview.
    const TWizardEnvironment::TTargetLogon target = environment.CopyTargetLogon();
    auto preview = std::make_shared<TConvertPreview>();
    TConvertSession *session = m_session;
    TUniConnection *source = &environment.Source.GetConnection();
    const std::string sessionFile = session->FileName;
    // The first callable runs on the source worker; the second shows the filled preview, and the
    // third shows the error in the same text box.
    environment.Ask(
        Page(), environment.SourceWorker,
        [session, source, sessionFile, target, preview] {
            // Dates as the run reads them: in the logon's zone, else the session's.
            const TRunSourceTimeZone zone(*source, sessionFile);
            // The dry run asks the target what it can store, over a connection of its own.
            const TMongoRunConnection connection(*target.Logon, target.Connected,
                                                 session->DestSetOptions());
            *preview = PreviewConvert(*session, PreviewRows, PreviewRows);
        },
        [this, preview] { controls().memPreview->setPlainText(PreviewText(*preview)); },
        [this](std::exception_ptr error) {
            controls().memPreview->setPlainText(
                QCoreApplication::translate("TDocumentPreviewController", "No preview: %1")
                    .arg(EngineText(TWizardEnvironment::ErrorText(error))));
        });
}

QString TDocumentPreviewController::PreviewText(const TConvertPreview &preview)
{
    QStringList parts;
    // Records holds each written document as serialised BSON; kept counts them, so that an empty
    // source can be told apart from one whose rows were all refused.
    const int kept = static_cast<int>(preview.Records.size());
    parts << QCoreApplication::translate(
                 "TDocumentPreviewController",
                 "%1: %n rows read, as the run will write them (Extended JSON, each value with "
                 "its type). Nothing was written.",
                 nullptr, preview.RowsRead)
                 .arg(QString::fromStdString(preview.ItemName));
    for (const std::string &record : preview.Records) {
        TMemoryStream stream(record);
        PBSONDocument document = NewBSONDocument();
        // A record that cannot be loaded or turned into JSON adds a line of its own in its place
        // instead of ending the whole text.
        try {
            document->Load(stream);
            parts << QString::fromStdString(
                ExtendedJson(TVariant::FromDocument(document), TExtendedJsonMode::Canonical));
        } catch (const std::exception &error) {
            parts << QCoreApplication::translate("TDocumentPreviewController",
                                                 "A document that cannot be shown: %1")
                         .arg(EngineText(error.what()));
        }
    }
    // The "no rows" line appears only when nothing came back at all: no document, no refusal and
    // no failure.
    if (kept == 0 && preview.Rejected.empty() && preview.Failure.empty())
        parts << QCoreApplication::translate("TDocumentPreviewController",
                                             "The source gives no rows.");
    // In the run log's words, which name the row and column as the bad-row file does.
    for (const auto &reason : preview.Rejected)
        parts << EngineText(reason.Line());
    if (!preview.Failure.empty())
        parts << QCoreApplication::translate("TDocumentPreviewController",
                                             "The preview ended early: %1")
                     .arg(EngineText(preview.Failure));
    // A blank line separates the heading, each document, each refusal and the failure line.
    return parts.join("\n\n");
}
