#include "UDBToMongo.h"

#include "UAccessPoints.h"
#include "UDBConvertObjectFactory.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UExceptions.h"
#include "URttiUtil.h"

#ifdef TARVELOX_WITH_GUI
#include "UMainForm.h"
#endif

#include <cstdio>

TDBToMongo::TDBToMongo() = default;

TDBToMongo::~TDBToMongo()
{
    FreeObjectFactories();
}

TDBToMongo &TDBToMongo::AsDBToMongo()
{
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
    m_sourceObjectFactory = CreateRegistered("UDBObjectFactory.TDBObjectFactory");
    m_mongoObjectFactory = CreateRegistered("UMongoObjectFactory.TMongoObjectFactory");
    m_dbConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
    m_mongoConvertObjectFactory =
        CreateRegistered("UMongoConvertObjectFactory.TMongoConvertObjectFactory");
    TAccessPoints::DBConvertObjectFactory = m_dbConvertObjectFactory.get();
}

void TDBToMongo::FreeObjectFactories()
{
    TAccessPoints::SourceObjectFactory = nullptr;
    TAccessPoints::MongoObjectFactory = nullptr;
    TAccessPoints::DBConvertObjectFactory = nullptr;
    TAccessPoints::MongoConvertObjectFactory = nullptr;
    m_sourceObjectFactory.reset();
    m_mongoObjectFactory.reset();
    m_dbConvertObjectFactory.reset();
    m_mongoConvertObjectFactory.reset();
}

TLogonOption *TDBToMongo::GetSourceLogonOption() const
{
    return nullptr;
}

TLogonOption *TDBToMongo::GetDestLogonOption() const
{
    return nullptr;
}

bool TDBToMongo::ProcessCommandLine()
{
    std::fprintf(stderr, "The command-line run is not available in this build.\n");
    SetExitCode(2);
    return false;
}

void TDBToMongo::RunGUI()
{
#ifdef TARVELOX_WITH_GUI
    RunMainWindow(TApp::ExecutablePath(), [this](const std::string &message) {
        HandleException(message);
    });
#else
    throw Exception("This build has no window: start it with parameters.");
#endif
}

std::string TDBToMongo::GetSystemInfo() const
{
    return TApp::GetSystemInfo();
}
