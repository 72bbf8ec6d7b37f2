#pragma once

// What the program does before the application object exists: registers the classes that
// are created by name, reads config.ini and the registry settings. The logger registry and
// the debug memory log come into being with the first log call.
void InitializeUnits();
