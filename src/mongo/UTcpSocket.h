#pragma once

#include "UExceptions.h"

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class ETcpSocketError : public Exception
{
public:
    using Exception::Exception;
};

struct TTlsOptions
{
    bool Enabled = false;
    // PEM file of the certificate authorities to trust; empty: the system store.
    std::string CAFile;
    // Accepts any server certificate and host name (for test servers with self-made ones).
    bool AllowInvalidCertificates = false;
};

// Time-outs in milliseconds; 0 waits as long as the operating system lets a call wait. The
// defaults let a slow server answer and keep a dead one from hanging the program.
struct TSocketTimeouts
{
    int ConnectMilliseconds = 20000;
    int SendMilliseconds = 60000;
    int ReceiveMilliseconds = 300000;
};

struct TTlsSession;

// A blocking TCP stream socket, optionally wrapped in TLS.
class TTcpSocket
{
public:
    explicit TTcpSocket(int addressFamily = AF_INET);
    ~TTcpSocket();
    TTcpSocket(const TTcpSocket &) = delete;
    TTcpSocket &operator=(const TTcpSocket &) = delete;

    // A host starting with a decimal digit is a dotted IPv4 address; any other host is looked
    // up by name, taking the first address.
    void Connect(const std::string &host, int port);
    void Disconnect();
    // One receive: the count read, 0 when the peer has closed the connection.
    int ReceiveBuf(void *buffer, int size);
    // One send: the count written.
    int SendBuf(const void *buffer, int size);
    // Sends everything or fails.
    void SendAll(const void *buffer, int size);
    // Sends the pieces one after the other as one stream, or fails; without TLS in as few
    // system calls as the kernel allows and without copying them into one buffer first; with
    // TLS piece by piece. Any number of pieces.
    void SendAllGathered(std::span<const std::string_view> pieces);

    // Bounds every receive and send from now on by one overall deadline, however the peer
    // trickles its bytes: a wait past it fails as a time-out. 0 or less lifts it.
    void SetDeadline(int milliseconds);

    // Negotiates TLS over the connected socket; the host name is checked against the server
    // certificate unless invalid certificates are allowed.
    void StartTls(const TTlsOptions &options, const std::string &host);
    void SetNoDelay(bool noDelay);

    bool Connected() const { return m_connected; }
    bool UsesTls() const { return static_cast<bool>(m_tls); }

    TSocketTimeouts Timeouts;

private:
    [[noreturn]] void fail(int errorCode);
    // Sends the vectors whole, as SendAllGathered does.
    void sendVectors(struct iovec *vectors, size_t count);
    [[noreturn]] void failTls(const std::string &what);
    void createHandle(int addressFamily);
    void applyTimeouts();
    // Waits until the socket is ready for the events or the deadline passes (then fails).
    void waitForDeadline(short events);

    int m_handle = -1;
    int m_addressFamily;
    bool m_connected = false;
    bool m_handleUsed = false;
    std::unique_ptr<TTlsSession> m_tls;
    // Milliseconds of the steady clock; 0: no deadline.
    int64_t m_deadline = 0;
};
