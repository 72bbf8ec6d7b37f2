#pragma once

#include <memory>
#include <string>

class TSqlExecutor;
class TTableCreator;

// Registers the table creators by name ("U<kind>TableCreator.T<kind>TableCreator").
void registerTableCreateClasses();

// A new creator for the database kind, running its statements with the executor (not owned).
// Fails with the registry's message for an unknown kind, and with the cast message when the
// registered class is no table creator.
std::unique_ptr<TTableCreator> MakeTableCreator(const std::string &kind,
                                                TSqlExecutor *executor = nullptr);
