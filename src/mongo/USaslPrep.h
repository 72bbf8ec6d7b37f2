#pragma once

#include <string>
#include <string_view>

// SASLprep (RFC 4013) of UTF-8 text, as SCRAM-SHA-256 demands for passwords. False when the
// text holds characters the profile prohibits, unassigned code points or a bidirectional
// mix it forbids.
bool SaslPrep(std::string_view text, std::string &prepared);
