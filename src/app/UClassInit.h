#pragma once

// What the program does before the application object exists: creates the logger registry
// with the debug memory log (which also takes the errors of the helpers below the loggers),
// registers the classes that are created by name, reads config.ini and the registry settings.
void InitializeUnits();
