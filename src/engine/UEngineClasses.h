#pragma once

// Registers the engine classes that lower layers create by name: the full convert item of
// every session, the executor and the log-file outputer of an unattended run. Called once at
// start-up, after the lower layers registered theirs.
void registerEngineClasses();
