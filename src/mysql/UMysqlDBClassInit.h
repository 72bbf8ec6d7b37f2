#pragma once

// Makes the MySQL source's classes findable by name: the provider, the logon options, the
// dialect helper, the data dictionary, the database reader and the source models. The logon dialog
// and the table creator register themselves from their own layers. Called once at start-up;
// calling again does no harm.
void registerMysqlClasses();
