#pragma once

#include <string>

// The servers' versions as a reader names them, from what the servers answer about themselves.

// "MariaDB 10.11.6" from MariaDB's "10.11.6-MariaDB-0+deb12u1" (also behind the "5.5.5-"
// that replication clients see); a version without a product name is MySQL's: "MySQL 8.0.36".
std::string SourceServerVersionText(const std::string &serverVersion);

// "MongoDB 7.0.42" from the answer to buildInfo (as JSON text), with the FerretDB version
// behind it when the server is FerretDB: "MongoDB 7.0.42 (FerretDB v1.24.2)". An answer
// without a version is given back as it came, so that nothing the server said is lost.
std::string TargetServerVersionText(const std::string &buildInfo);
