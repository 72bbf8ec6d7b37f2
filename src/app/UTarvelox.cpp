/*
 * Returns the running application object when it is a TTarvelox; otherwise it builds, initializes
 * and hands over a new one.
 */
#include "UTarvelox.h"

TTarvelox &TTarvelox::GetInstance()
{
    if (auto *existing = dynamic_cast<TTarvelox *>(TApp::Instance()))
        return *existing;
    auto app = std::make_unique<TTarvelox>();
    app->Initialize();
    TTarvelox &result = *app;
    TakeOwnership(std::move(app));
    return result;
}
