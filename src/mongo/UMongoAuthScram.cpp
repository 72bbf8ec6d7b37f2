/*
 * Runs the client side of a SCRAM-SHA-1 or SCRAM-SHA-256 logon over saslStart and saslContinue
 * commands. AuthenticateScram prepares the password and drives the conversation. TScramClient
 * builds the messages and must be used in order: ClientFirstMessage, then ProcessServerFirst,
 * which derives the salted password and the auth message, then VerifyServerFinal, which needs
 * both. A TScramKeys given by the caller is both read and overwritten by ProcessServerFirst.
 */
#include "UMongoAuthScram.h"

#include "UMongoAuthCR.h"
#include "USaslPrep.h"

namespace {

// The payload may come back as binary data or as a string. Anything else becomes empty, and an
// empty payload later fails both the first check and the final check.
std::string payloadOf(const PBSONDocument &reply)
{
    const TVariant &payload = reply->GetElement("payload");
    if (payload.IsArray() && payload.ArrayValue() && payload.ArrayValue()->IsBytes())
        return payload.ArrayValue()->Bytes();
    if (payload.IsString())
        return payload.StringValue();
    return {};
}

const char *mechanismName(TScramHash hash)
{
    return hash == TScramHash::Sha1 ? "SCRAM-SHA-1" : "SCRAM-SHA-256";
}

} // namespace

std::string EscapeScramUser(std::string_view user)
{
    std::string escaped;
    // Each character is handled once, so the "=" of an escape is never escaped again. "a,b=c"
    // becomes "a=2Cb=3Dc".
    for (const char character : user) {
        if (character == '=')
            escaped += "=3D";
        else if (character == ',')
            escaped += "=2C";
        else
            escaped += character;
    }
    return escaped;
}

std::string NewScramNonce()
{
    return Base64Encode(RandomBytes(24));
}

TScramClient::TScramClient(TScramHash hash, std::string_view user, std::string password,
                           std::string clientNonce, TScramKeys *keys)
    : m_hash(hash), m_password(std::move(password)), m_clientNonce(std::move(clientNonce)),
      m_keys(keys)
{
    m_firstBare = "n=" + EscapeScramUser(user) + ",r=" + m_clientNonce;
}

std::string TScramClient::ClientFirstMessage() const
{
    // "n,," says the client uses no channel binding. The final message's "c=biws" is this header
    // in Base64.
    return "n,," + m_firstBare;
}

bool TScramClient::ProcessServerFirst(std::string_view serverFirst, std::string &clientFinal)
{
    std::string nonce;
    std::string salt;
    long long iterations = 0;
    size_t position = 0;
    // The parser reads single-letter attributes of the form x=value separated by commas and stops
    // at the first part that does not have this form. Letters other than r, s and i are skipped. A
    // repeated letter keeps its last value.
    while (position < serverFirst.size()) {
        if (position + 1 >= serverFirst.size() || serverFirst[position + 1] != '=')
            break;
        const char name = serverFirst[position];
        size_t end = serverFirst.find(',', position);
        if (end == std::string_view::npos)
            end = serverFirst.size();
        const std::string_view value = serverFirst.substr(position + 2, end - position - 2);
        if (name == 'r') {
            nonce.assign(value);
        } else if (name == 's') {
            salt.assign(value);
        } else if (name == 'i') {
            iterations = 0;
            for (const char digit : value) {
                // A non-digit, or a count that has grown past 100000000, sets iterations to 0, and
                // the minimum check below then refuses it. "4096" reads as 4096.
                if (digit < '0' || digit > '9' || iterations > 100000000) {
                    iterations = 0;
                    break;
                }
                iterations = iterations * 10 + (digit - '0');
            }
        }
        position = end + 1;
    }
    // Fewer iterations than the mechanism's minimum would let a peer that poses as the server
    // make the proof cheap to attack; a combined nonce that does not extend ours is not an
    // answer to this logon.
    constexpr long long MinimumIterations = 4096;
    std::string saltBytes;
    // The combined nonce must be strictly longer than ours and begin with it. The salt must be
    // present and valid Base64.
    if (nonce.size() <= m_clientNonce.size() || salt.empty() || iterations < MinimumIterations ||
        nonce.compare(0, m_clientNonce.size(), m_clientNonce) != 0 ||
        !Base64Decode(salt, saltBytes))
        return false;
    const std::string withoutProof = "c=biws,r=" + nonce;
    // The derived key is as long as the hash output: 20 bytes for SHA-1 and 32 for SHA-256.
    const int keyLength = m_hash == TScramHash::Sha1 ? 20 : 32;
    // A kept salted password is used only when hash, password, decoded salt and iteration count
    // all match. Otherwise the key is derived again, and it replaces what keys held.
    if (m_keys && !m_keys->SaltedPassword.empty() && m_keys->Hash == m_hash &&
        m_keys->Password == m_password && m_keys->Salt == saltBytes &&
        m_keys->Iterations == iterations) {
        m_saltedPassword = m_keys->SaltedPassword;
    } else {
        m_saltedPassword =
            Pbkdf2(m_hash, m_password, saltBytes, static_cast<int>(iterations), keyLength);
        if (m_keys)
            *m_keys = TScramKeys{m_hash, m_password, saltBytes, iterations, m_saltedPassword};
    }
    const std::string clientKey = Hmac(m_hash, m_saltedPassword, "Client Key");
    const std::string storedKey = HashDigest(m_hash, clientKey);
    // The auth message joins the client-first-bare, the server-first and the final message without
    // its proof. VerifyServerFinal signs this same text.
    m_authMessage = m_firstBare + "," + std::string(serverFirst) + "," + withoutProof;
    const std::string clientSignature = Hmac(m_hash, storedKey, m_authMessage);
    // Both operands are digests of the same hash, so they have the same length for the XOR.
    std::string proof = clientKey;
    for (size_t i = 0; i < proof.size(); ++i)
        proof[i] = static_cast<char>(proof[i] ^ clientSignature[i]);
    clientFinal = withoutProof + ",p=" + Base64Encode(proof);
    return true;
}

bool TScramClient::VerifyServerFinal(std::string_view serverFinal) const
{
    // Only a successful ProcessServerFirst sets the salted password. Before that, no final message
    // is accepted.
    if (m_saltedPassword.empty())
        return false;
    const std::string serverKey = Hmac(m_hash, m_saltedPassword, "Server Key");
    const std::string serverSignature = Hmac(m_hash, serverKey, m_authMessage);
    // The final message must be exactly "v=" plus the signature. A server error such as "e=..." or
    // an empty payload fails.
    return serverFinal == "v=" + Base64Encode(serverSignature);
}

void AuthenticateScram(TMongoWire &wire, TScramHash hash, const std::string &user,
                       const std::string &password, const std::string &clientNonce,
                       TScramKeys *keys)
{
    std::string keyPassword;
    // SHA-1 derives its key from MongoDB's hex password digest, and SHA-256 from the SASLprep'd
    // password. A password that SASLprep rejects fails the logon before anything is sent.
    if (hash == TScramHash::Sha1) {
        keyPassword = HashedPassword(user, password);
    } else if (!SaslPrep(password, keyPassword)) {
        throw EMongoAuthenticationFailed(AuthenticationFailedText(user));
    }
    TScramClient client(hash, user, keyPassword, clientNonce, keys);
    const PBSONDocument start = NewBSONDocument();
    start->SetElement("saslStart", TVariant::FromInt32(1));
    start->SetElement("mechanism", TVariant::FromString(mechanismName(hash)));
    start->SetElement("payload", TVariant::FromBytes(client.ClientFirstMessage()));
    const PBSONDocument first = wire.Get("$cmd", start);
    const TVariant conversation = first->GetElement("conversationId");
    // A reply without a conversationId, as a refused saslStart gives, ends the logon here.
    if (conversation.IsNull())
        throw EMongoAuthenticationFailed(AuthenticationFailedText(user));
    std::string clientFinal;
    if (!client.ProcessServerFirst(payloadOf(first), clientFinal))
        throw EMongoAuthenticationFailed(AuthenticationFailedText(user));
    const PBSONDocument next = NewBSONDocument();
    next->SetElement("saslContinue", TVariant::FromInt32(1));
    next->SetElement("payload", TVariant::FromBytes(clientFinal));
    next->SetElement("conversationId", conversation);
    const PBSONDocument second = wire.Get("$cmd", next);
    const TVariant secondConversation = second->GetElement("conversationId");
    if (secondConversation.IsNull() || !client.VerifyServerFinal(payloadOf(second)))
        throw EMongoAuthenticationFailed(AuthenticationFailedText(user));
    // The server may finish on the second reply. Otherwise one empty saslContinue closes the
    // conversation, and its reply is not examined.
    const TVariant &done = second->GetElement("done");
    if (done.Kind() == varBoolean && done.BooleanValue())
        return;
    const PBSONDocument last = NewBSONDocument();
    last->SetElement("saslContinue", TVariant::FromInt32(1));
    last->SetElement("payload", TVariant::FromBytes(std::string()));
    last->SetElement("conversationId", secondConversation);
    wire.Get("$cmd", last);
}

void AuthenticateScramSha1(TMongoWire &wire, const std::string &user, const std::string &password,
                           TScramKeys *keys)
{
    AuthenticateScram(wire, TScramHash::Sha1, user, password, NewScramNonce(), keys);
}

void AuthenticateScramSha256(TMongoWire &wire, const std::string &user,
                             const std::string &password, TScramKeys *keys)
{
    AuthenticateScram(wire, TScramHash::Sha256, user, password, NewScramNonce(), keys);
}
