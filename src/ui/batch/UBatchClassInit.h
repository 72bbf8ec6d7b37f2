#pragma once

// Registers the window's session manager (with its save-session dialog) and batch-file
// creator under the names the application object creates them by.
void registerBatchClasses();
