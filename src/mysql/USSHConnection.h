#pragma once

#include "UExceptions.h"

#include <memory>
#include <string>

struct ssh_session_struct;
struct ssh_key_struct;

// The host key an SSH server offered, as the question about it shows it.
struct THostKeyDescription
{
    std::string Host;
    int Port = 22;
    std::string Type;
    std::string Fingerprint;
    size_t Bits = 0;
};

enum class THostKeyAnswer { Reject, AcceptOnce, AcceptAndRemember };

// Asks the user whether an SSH server whose host key is not known yet may be trusted. The
// logon dialog implements it; without one (a command-line run) an unknown key fails the logon.
// A key that differs from the stored one is never asked about: it fails the logon.
class IHostKeyConfirmation
{
public:
    virtual ~IHostKeyConfirmation() = default;
    // The message names the key's fingerprint and length. Only AcceptAndRemember stores the key
    // in the known-hosts file; AcceptOnce trusts it for this connection alone.
    virtual THostKeyAnswer ConfirmHostKey(const std::string &message,
                                          const THostKeyDescription &key) = 0;
};

class ESSHError : public Exception
{
public:
    using Exception::Exception;
};

class TSSHRelay;

// A host key's fingerprint as OpenSSH shows it: "SHA256:" + the unpadded Base64 of the SHA-256
// of the key's blob.
std::string HostKeyFingerprint(ssh_key_struct *key);

// The SSH tunnel to the MySQL server: a listener on LocalPort of this machine whose every
// accepted connection is forwarded through its own direct-tcpip channel to HostName:DestPort as
// seen from the SSH server. Host keys are checked against a known-hosts file in the program's
// configuration folder; the user's and the system's ssh configuration are not read.
//
// Open logs on in the calling thread; the forwarding then runs in a thread of its own that
// waits on the listener, the client sockets and the SSH session's socket at once, so that the
// database client on the calling thread talks to the local port as to the server itself.
class TSSHConnection
{
public:
    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection &) = delete;
    TSSHConnection &operator=(const TSSHConnection &) = delete;

    std::string HostName;
    int Port = 22;
    std::string UserName;
    // The account's password, or the passphrase of the private key for a public-key logon.
    std::string Password;
    // "Password" logs on with the password; anything else with a public key.
    std::string AuthenticationKind = "Password";
    // The private key of a public-key logon; when empty, the user's default keys and agent.
    std::string PrivateKeyFile;
    // The local end of the forward; keeps the last port chosen.
    int LocalPort = 4217;
    int DestPort = 0;
    // Seconds for connecting, logging on and opening a channel.
    int Timeout = 15;
    // The known-hosts file; when empty, "known_hosts" in the program's configuration folder.
    std::string KnownHostsFile;
    // Not owned; nullptr when nobody can answer.
    IHostKeyConfirmation *HostKeyConfirmation = nullptr;

    // Fails with ESSHError carrying libssh's reason, or with
    // "Can not use SSH tunneling: bing listen port error." when no local port is free.
    void Open();
    void Close();
    // Whether the forward is listening.
    bool Connected() const;
    // Moves LocalPort to the first of it and the 19 ports after it that nothing listens on.
    void ChooseLocalPort();
    // The last failure of the forwarding thread (a channel that could not be opened, a lost
    // session), cleared by reading it.
    std::string TakeRelayError();

    std::string EffectiveKnownHostsFile() const;

private:
    void configureClient();
    void connectClient();
    void validateServerKey();
    // Adds the server's key to the known-hosts file (mode 0600 when it is new).
    void rememberServerKey();
    void authenticate();
    void freeSession();

    ssh_session_struct *m_session = nullptr;
    std::unique_ptr<TSSHRelay> m_relay;
};
