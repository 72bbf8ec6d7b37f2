#include "UClassInit.h"
#include "UExceptions.h"
#include "UTarvelox.h"

#include <cstdio>
#include <malloc.h>

int main(int argc, char **argv)
{
    // Blocks of a megabyte and more (a 16 MB value's row, message and typed copy) go back to
    // the system when freed. By default glibc raises this threshold to the largest block freed
    // so far, and each writer thread's arena then keeps such blocks for the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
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
