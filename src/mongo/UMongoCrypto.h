#pragma once

#include <string>
#include <string_view>

// Hash, MAC, key-derivation and text encodings of the MongoDB logons, over OpenSSL. Binary
// values travel in std::string.

enum class TScramHash { Sha1, Sha256 };

std::string Md5Digest(std::string_view data);
std::string Sha256Digest(std::string_view data);
std::string HashDigest(TScramHash hash, std::string_view data);
std::string Hmac(TScramHash hash, std::string_view key, std::string_view message);
std::string Pbkdf2(TScramHash hash, std::string_view password, std::string_view salt,
                   int iterations, int length);
// Standard alphabet with "=" fill.
std::string Base64Encode(std::string_view data);
// False for text that is not Base64.
bool Base64Decode(std::string_view text, std::string &data);
// Cryptographically strong random bytes; fails when the generator has none to give.
std::string RandomBytes(int count);
