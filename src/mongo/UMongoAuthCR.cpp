/*
 * Runs the legacy nonce-based MONGODB-CR logon and the logout command. Both are plain commands
 * against "$cmd" in the wire's current database, and both are judged only by the reply's "ok".
 */
#include "UMongoAuthCR.h"

#include "UMongoCrypto.h"
#include "UStringUtils.h"

std::string HashedPassword(const std::string &user, const std::string &password)
{
    return HexText(Md5Digest(user + ":mongo:" + password), THexCase::Lower);
}

std::string AuthenticationFailedText(const std::string &user)
{
    return "MongoWire: failed to authenticate as \"" + user + "\"";
}

void AuthenticateCR(TMongoWire &wire, const std::string &user, const std::string &password)
{
    // The server's nonce is mixed into the key, so a key is good only for the nonce just fetched.
    // The key is the hex MD5 of nonce, user and the password digest.
    const PBSONDocument nonceReply = wire.Get("$cmd", BuildBSONDocument({"getnonce", 1}));
    const std::string nonce = nonceReply->GetElement("nonce").AsText();
    const std::string key =
        HexText(Md5Digest(nonce + user + HashedPassword(user, password)), THexCase::Lower);
    const PBSONDocument reply = wire.Get(
        "$cmd",
        BuildBSONDocument({"authenticate", 1, "nonce", nonce, "user", user, "key", key}));
    // NumberEquals accepts an "ok" of 1 in any numeric type. Anything else, a missing "ok"
    // included, counts as a refused logon.
    if (!reply->GetElement("ok").NumberEquals(1))
        throw EMongoAuthenticationFailed(AuthenticationFailedText(user));
}

void Logout(TMongoWire &wire)
{
    const PBSONDocument reply = wire.Get("$cmd", BuildBSONDocument({"logout", 1}));
    if (!reply->GetElement("ok").NumberEquals(1))
        throw EMongoException("MongoWire: logout failed");
}
