/*
 * Builds the MySQL-to-MongoDB application. CreateObjectFactories makes the MySQL source factory,
 * the MongoDB factory and the two convert factories, wires each convert factory to its side's
 * connection and publishes all four through the access points. FreeObjectFactories clears those
 * access points before it frees the objects. ProcessCommandLine hands the factories and logon
 * adapters to the command-line processor and keeps its exit code. RunGUI hands the session
 * manager, batch-file creator and session factory to the main window.
 */
#include "UDBToMongo.h"

#include "UCmdLineLogons.h"
#include "UDBConvertObjectFactory.h"
#include "UDBLogon.h"
#include "UDBLogonOption.h"
#include "UDBObjectFactory.h"
#include "UDBToMongoCmdLineProcessor.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UExceptions.h"
#include "UMongoAccessPoints.h"
#include "UMongoConvertObjectFactory.h"
#include "UMongoObjectFactory.h"
#include "URttiUtil.h"
#include "USourceAccessPoints.h"
#include "UUniConnection.h"

#ifdef TARVELOX_WITH_GUI
#include "ULogonBatchFileCreator.h"
#include "UMainForm.h"
#endif


TDBToMongo::TDBToMongo() = default;

TDBToMongo::~TDBToMongo()
{
    // FreeObjectFactories is pure in TConvertApp, so it is called here while the final class still
    // exists. TConvertApp's destructor runs afterwards and frees the session factory, the session
    // manager and the creator.
    FreeObjectFactories();
}

TDBToMongo &TDBToMongo::AsDBToMongo()
{
    // The dynamic_cast gives null both when there is no application object and when the object is
    // another kind of TApp. Both cases end in the same exception.
    auto *app = dynamic_cast<TDBToMongo *>(TApp::Instance());
    if (!app)
        throw Exception("TDBToMongo not create.");
    return *app;
}

std::unique_ptr<TSessionObjectFactory> TDBToMongo::CreateSessionObjectFactory()
{
    return std::make_unique<TDBToMongoSessionObjectFactory>();
}

void TDBToMongo::CreateObjectFactories()
{
    // The source kind goes through the alias table like every kind name; "Mysql" stays.
    m_sourceObjectFactory = std::make_unique<TDBObjectFactory>(KindAlias("Mysql"));
    m_mongoObjectFactory = std::make_unique<TMongoObjectFactory>();
    m_dbConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
    m_mongoConvertObjectFactory = std::make_unique<TMongoConvertObjectFactory>();
    // Each convert factory keeps a pointer to a connection that the source or MongoDB factory
    // owns, so it only works while that owner exists.
    m_dbConvertObjectFactory->Connection = &m_sourceObjectFactory->GetConnection();
    m_mongoConvertObjectFactory->SetConnection(&m_mongoObjectFactory->GetConnection());
    // From here on, other code reaches the factories through these access points.
    // FreeObjectFactories nulls every one of them before it resets any factory.
    TSourceAccessPoints::SourceObjectFactory = m_sourceObjectFactory.get();
    TMongoAccessPoints::MongoObjectFactory = m_mongoObjectFactory.get();
    TSourceAccessPoints::DBConvertObjectFactory = m_dbConvertObjectFactory.get();
    TMongoAccessPoints::MongoConvertObjectFactory = m_mongoConvertObjectFactory.get();
}

void TDBToMongo::FreeObjectFactories()
{
    TSourceAccessPoints::SourceObjectFactory = nullptr;
    TMongoAccessPoints::MongoObjectFactory = nullptr;
    TSourceAccessPoints::DBConvertObjectFactory = nullptr;
    TMongoAccessPoints::MongoConvertObjectFactory = nullptr;
    m_sourceObjectFactory.reset();
    m_mongoObjectFactory.reset();
    m_dbConvertObjectFactory.reset();
    m_mongoConvertObjectFactory.reset();
}

TLogonOption *TDBToMongo::GetSourceLogonOption() const
{
    // Null before CreateObjectFactories and after FreeObjectFactories. TConvertApp::Initialize
    // asks for it only after creating the factories.
    return m_sourceObjectFactory ? &m_sourceObjectFactory->GetLogon().GetLogonOption() : nullptr;
}

TLogonOption *TDBToMongo::GetDestLogonOption() const
{
    return m_mongoObjectFactory ? &m_mongoObjectFactory->GetLogon().GetLogonOption() : nullptr;
}

bool TDBToMongo::ProcessCommandLine()
{
    // An adapter exists only for a factory that exists. The processor gets null for a missing
    // side, and its logon step then skips that side.
    std::unique_ptr<TDBCmdLineLogon> sourceLogon;
    if (m_sourceObjectFactory)
        sourceLogon = std::make_unique<TDBCmdLineLogon>(m_sourceObjectFactory->GetLogon());
    std::unique_ptr<TMongoCmdLineLogon> targetLogon;
    if (m_mongoObjectFactory)
        targetLogon = std::make_unique<TMongoCmdLineLogon>(m_mongoObjectFactory->GetLogon());
    TDBToMongoCmdLineProcessor processor;
    processor.SetSessionObjectFactory(SessionObjectFactory());
    processor.SetSourceObjectFactory(m_sourceObjectFactory.get());
    processor.SetMongoObjectFactory(m_mongoObjectFactory.get());
    processor.SetDBConvertObjectFactory(m_dbConvertObjectFactory.get());
    processor.SetMongoConvertObjectFactory(m_mongoConvertObjectFactory.get());
    processor.SetSourceLogon(sourceLogon.get());
    processor.SetTargetLogon(targetLogon.get());
    // Uses the parameters SetCommandLine recorded. The processor's exit code is kept so that
    // TApp::Run can answer it as the process's exit code.
    const bool result = processor.Run(TApp::Parameters());
    SetExitCode(processor.ExitCode());
    return result;
}

void TDBToMongo::RunGUI()
{
#ifdef TARVELOX_WITH_GUI
    TMainWindowStart start;
    start.ExecutablePath = TApp::ExecutablePath();
    start.BatchFileCreator = BatchFileCreator();
    // Both callbacks capture this, so they are valid only while this application object exists.
    start.HandleException = [this](const std::string &message) { HandleException(message); };
    start.SystemInfo = [this] { return GetSystemInfo(); };
    start.SessionManager = SessionManager();
    start.SessionObjectFactory = SessionObjectFactory();
    RunMainWindow(start);
#else
    // In a build without a window, the window path fails at once with this message.
    throw Exception("This build has no window: start it with parameters.");
#endif
}
