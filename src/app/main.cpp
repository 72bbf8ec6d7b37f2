#include "UClassInit.h"
#include "UExceptions.h"
#include "UTarvelox.h"

#include <cstdio>

int main(int argc, char **argv)
{
    TApp::SetCommandLine(argc, argv);
    TApp::HideSecretParameters(argc, argv);
    try {
        InitializeUnits();
        return TTarvelox::GetInstance().Run();
    } catch (const EAbort &) {
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
