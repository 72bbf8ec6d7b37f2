#pragma once

#include "UMongoCrypto.h"
#include "UMongoWire.h"

#include <string>
#include <string_view>

// "=" becomes "=3D", then "," becomes "=2C".
std::string EscapeScramUser(std::string_view user);
// 24 random bytes in Base64: 32 characters.
std::string NewScramNonce();

// The salted password of a SCRAM logon and what it was derived from. Deriving it is nearly the
// whole cost of a logon; further connections of the same user (a writer pool's) take it from
// here while the server names the same salt and iteration count.
struct TScramKeys
{
    TScramHash Hash = TScramHash::Sha256;
    std::string Password;
    std::string Salt;
    long long Iterations = 0;
    std::string SaltedPassword;
};

// One client side of a SCRAM conversation (RFC 5802, RFC 7677). The password given is what
// the key derivation takes: MongoDB's password digest for SHA-1, the SASLprep'd password for
// SHA-256. With keys, a salted password derived before from the same values is taken from
// them, and one derived now is kept there.
class TScramClient
{
public:
    TScramClient(TScramHash hash, std::string_view user, std::string password,
                 std::string clientNonce, TScramKeys *keys = nullptr);

    // "n,," + client-first-message-bare.
    std::string ClientFirstMessage() const;
    // The client-final-message, or false when the server-first-message is unacceptable.
    bool ProcessServerFirst(std::string_view serverFirst, std::string &clientFinal);
    // True when the server's final message proves that it knows the password.
    bool VerifyServerFinal(std::string_view serverFinal) const;

private:
    TScramHash m_hash;
    std::string m_password;
    std::string m_clientNonce;
    std::string m_firstBare;
    std::string m_authMessage;
    std::string m_saltedPassword;
    TScramKeys *m_keys = nullptr;
};

void AuthenticateScramSha1(TMongoWire &wire, const std::string &user, const std::string &password,
                           TScramKeys *keys = nullptr);
void AuthenticateScramSha256(TMongoWire &wire, const std::string &user,
                             const std::string &password, TScramKeys *keys = nullptr);
// The conversation with a given client nonce (tests use a fixed one).
void AuthenticateScram(TMongoWire &wire, TScramHash hash, const std::string &user,
                       const std::string &password, const std::string &clientNonce,
                       TScramKeys *keys = nullptr);
