/*
 * Implements a blocking TCP client socket on POSIX calls, with an optional OpenSSL TLS layer.
 * Connect resolves the host, opens a fresh descriptor when needed, and connects without blocking
 * under the connect time-out; it then sets the send and receive time-outs. StartTls runs only
 * after Connect: it performs the handshake on the same descriptor and installs the session in
 * m_tls. From then on ReceiveBuf and SendBuf go through that session instead of recv and send. An
 * overall deadline set by SetDeadline is checked with poll before reads and writes, and failures
 * throw ETcpSocketError, mostly after Disconnect has shut the connection down.
 */
#include "UTcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

// Owns the OpenSSL context and the connection made from it; the connection is freed first, as it
// was created from the context.
struct TTlsSession
{
    SSL_CTX *Context = nullptr;
    SSL *Connection = nullptr;
    ~TTlsSession()
    {
        if (Connection)
            SSL_free(Connection);
        if (Context)
            SSL_CTX_free(Context);
    }
};

namespace {

std::string systemMessage(int errorCode)
{
    // A time-out shows as "would block" on a socket with receive/send time-outs.
    if (errorCode == EAGAIN || errorCode == EWOULDBLOCK)
        errorCode = ETIMEDOUT;
    return std::strerror(errorCode);
}

// Drains OpenSSL's error queue for this thread, joining the entries with "; ". The result is empty
// when nothing was queued, and the queue is left empty afterwards.
std::string openSslErrors()
{
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isIpAddress(const std::string &host)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1
           || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

} // namespace

TTcpSocket::TTcpSocket(int addressFamily) : m_addressFamily(addressFamily)
{
    createHandle(addressFamily);
}

TTcpSocket::~TTcpSocket()
{
    m_tls.reset();
    if (m_handle >= 0)
        ::close(m_handle);
}

void TTcpSocket::createHandle(int addressFamily)
{
    m_handle = ::socket(addressFamily, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_handle < 0)
        throw ETcpSocketError(systemMessage(errno));
    m_addressFamily = addressFamily;
}

// Disconnect runs first so that Connected reports false after the throw; the descriptor stays
// open, and the next Connect replaces it because it is marked used.
void TTcpSocket::fail(int errorCode)
{
    Disconnect();
    throw ETcpSocketError(systemMessage(errorCode));
}

void TTcpSocket::failTls(const std::string &what)
{
    // The queue is read before Disconnect, so the message carries the errors of the failed call.
    const std::string details = openSslErrors();
    Disconnect();
    throw ETcpSocketError(what + (details.empty() ? std::string() : ": " + details));
}

void TTcpSocket::applyTimeouts()
{
    const auto setTimeout = [this](int option, int milliseconds) {
        timeval value{};
        // 1500 ms becomes 1 s and 500000 µs; 0 gives a zero timeval, which the system takes as no
        // time-out.
        value.tv_sec = milliseconds / 1000;
        value.tv_usec = (milliseconds % 1000) * 1000;
        ::setsockopt(m_handle, SOL_SOCKET, option, &value, sizeof value);
    };
    setTimeout(SO_SNDTIMEO, Timeouts.SendMilliseconds);
    setTimeout(SO_RCVTIMEO, Timeouts.ReceiveMilliseconds);
}

void TTcpSocket::Connect(const std::string &host, int port)
{
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    // A leading digit alone picks the IPv4 path, so a name or an IPv6 literal that starts with a
    // digit throws "Invalid IPv4 address".
    if (!host.empty() && host[0] >= '0' && host[0] <= '9') {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&address);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, host.c_str(), &ipv4->sin_addr) != 1)
            throw ETcpSocketError("Invalid IPv4 address: " + host);
        addressLength = sizeof(sockaddr_in);
    } else {
        addrinfo hints{};
        // Only addresses of the socket's current family are asked for, and only the first one
        // found is used.
        hints.ai_family = m_addressFamily;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (result != 0 || !found)
            throw ETcpSocketError(result == EAI_SYSTEM ? systemMessage(errno)
                                                       : std::string(gai_strerror(result)));
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
        addressLength = found->ai_addrlen;
        const int family = found->ai_family;
        ::freeaddrinfo(found);
        // No service was given to getaddrinfo, so the port is written into the field that matches
        // the address's family.
        if (family == AF_INET)
            reinterpret_cast<sockaddr_in *>(&address)->sin_port =
                htons(static_cast<uint16_t>(port));
        else
            reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port =
                htons(static_cast<uint16_t>(port));
    }
    // A socket that was connected before cannot connect again once shut down.
    if (address.ss_family != m_addressFamily || m_handle < 0 || m_handleUsed) {
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = -1;
        createHandle(address.ss_family);
        m_handleUsed = false;
    }

    // Connect without blocking so that an unreachable host fails after the connect time-out.
    const int flags = ::fcntl(m_handle, F_GETFL, 0);
    ::fcntl(m_handle, F_SETFL, flags | O_NONBLOCK);
    // With O_NONBLOCK set, connect returns EINPROGRESS at once, and the wait happens in poll
    // below, bounded by the connect time-out (0 waits without limit).
    int result = ::connect(m_handle, reinterpret_cast<sockaddr *>(&address), addressLength);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{m_handle, POLLOUT, 0};
        const int timeout = Timeouts.ConnectMilliseconds > 0 ? Timeouts.ConnectMilliseconds : -1;
        do {
            result = ::poll(&waiting, 1, timeout);
        } while (result < 0 && errno == EINTR);
        if (result == 0) {
            ::fcntl(m_handle, F_SETFL, flags);
            throw ETcpSocketError(systemMessage(ETIMEDOUT));
        }
        int socketError = 0;
        socklen_t length = sizeof socketError;
        ::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &socketError, &length);
        // SO_ERROR holds the outcome of the connect; putting it into errno lets the shared path
        // below report it.
        result = socketError == 0 ? 0 : -1;
        errno = socketError;
    }
    const int connectError = errno;
    ::fcntl(m_handle, F_SETFL, flags);
    if (result != 0) {
        // A refused or failed attempt leaves the socket unusable: start afresh next time.
        ::close(m_handle);
        m_handle = -1;
        createHandle(m_addressFamily);
        throw ETcpSocketError(systemMessage(connectError));
    }
    applyTimeouts();
    m_connected = true;
    // Marks the descriptor, so any later Connect opens a new one.
    m_handleUsed = true;
}

// Does nothing unless connected. It sends the TLS close_notify, frees the session and shuts both
// directions down, but keeps the descriptor, which only the destructor or the next Connect closes.
void TTcpSocket::Disconnect()
{
    if (!m_connected)
        return;
    m_connected = false;
    if (m_tls && m_tls->Connection)
        SSL_shutdown(m_tls->Connection);
    m_tls.reset();
    ::shutdown(m_handle, SHUT_RDWR);
}

void TTcpSocket::SetNoDelay(bool noDelay)
{
    const int value = noDelay ? 1 : 0;
    ::setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void TTcpSocket::SetDeadline(int milliseconds)
{
    // The deadline is absolute: set with 500 at steady time 1000, it is 1500, and every later wait
    // counts against it.
    m_deadline = milliseconds > 0 ? steadyMilliseconds() + milliseconds : 0;
}

void TTcpSocket::waitForDeadline(short events)
{
    if (m_deadline == 0)
        return;
    for (;;) {
        // The time left is worked out afresh each round, so a wait interrupted by a signal does
        // not extend the deadline.
        const int64_t left = m_deadline - steadyMilliseconds();
        if (left <= 0)
            fail(ETIMEDOUT);
        pollfd waiting{m_handle, events, 0};
        const int result = ::poll(&waiting, 1, static_cast<int>(left));
        if (result > 0)
            return;
        if (result == 0)
            fail(ETIMEDOUT);
        if (errno != EINTR)
            fail(errno);
    }
}

int TTcpSocket::ReceiveBuf(void *buffer, int size)
{
    // Bytes OpenSSL has already decrypted do not make the socket readable, so polling while some
    // are pending could wait needlessly or time out.
    if (!m_tls || SSL_pending(m_tls->Connection) == 0)
        waitForDeadline(POLLIN);
    if (m_tls) {
        const int result = SSL_read(m_tls->Connection, buffer, size);
        if (result > 0)
            return result;
        const int error = SSL_get_error(m_tls->Connection, result);
        // The peer's close_notify ends the stream like a plain end of file.
        if (error == SSL_ERROR_ZERO_RETURN)
            return 0;
        // An end of file without close_notify leaves errno at 0 and is reported as a reset
        // connection.
        if (error == SSL_ERROR_SYSCALL)
            fail(errno != 0 ? errno : ECONNRESET);
        failTls("TLS receive failed");
    }
    for (;;) {
        const ssize_t result = ::recv(m_handle, buffer, static_cast<size_t>(size), 0);
        if (result >= 0)
            return static_cast<int>(result);
        if (errno != EINTR)
            fail(errno);
    }
}

int TTcpSocket::SendBuf(const void *buffer, int size)
{
    waitForDeadline(POLLOUT);
    if (m_tls) {
        const int result = SSL_write(m_tls->Connection, buffer, size);
        if (result > 0)
            return result;
        if (SSL_get_error(m_tls->Connection, result) == SSL_ERROR_SYSCALL)
            fail(errno != 0 ? errno : ECONNRESET);
        failTls("TLS send failed");
    }
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of a SIGPIPE.
        const ssize_t result = ::send(m_handle, buffer, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (result >= 0)
            return static_cast<int>(result);
        if (errno != EINTR)
            fail(errno);
    }
}

void TTcpSocket::SendAll(const void *buffer, int size)
{
    const auto *bytes = static_cast<const char *>(buffer);
    int sent = 0;
    while (sent < size) {
        const int count = SendBuf(bytes + sent, size - sent);
        // A send that writes nothing is taken as a reset connection, which also keeps the loop
        // from spinning; 10 bytes sent as 4 and then 6 take two rounds.
        if (count <= 0)
            fail(ECONNRESET);
        sent += count;
    }
}

void TTcpSocket::SendAllGathered(std::span<const std::string_view> pieces)
{
    if (m_tls) {
        // TLS frames its own records: the pieces go through it one by one.
        for (const std::string_view piece : pieces)
            SendAll(piece.data(), static_cast<int>(piece.size()));
        return;
    }
    // A message that refers to many large values has a piece for each and one between any
    // two: they go so many to a system call (far below the system's IOV_MAX).
    constexpr size_t MaxVectors = 64;
    iovec vectors[MaxVectors];
    size_t next = 0;
    while (next < pieces.size()) {
        size_t count = 0;
        // Empty pieces are skipped, so a batch holds up to 64 non-empty ones; a batch left empty
        // by trailing empty pieces sends nothing.
        for (; next < pieces.size() && count < MaxVectors; ++next) {
            if (pieces[next].empty())
                continue;
            vectors[count].iov_base = const_cast<char *>(pieces[next].data());
            vectors[count].iov_len = pieces[next].size();
            ++count;
        }
        sendVectors(vectors, count);
    }
}

// With lengths 5, 10 and 3 and sendmsg taking 8 bytes, the first vector is dropped and the second
// starts 3 bytes in with 7 left; the next call sends those 7 and then the 3.
void TTcpSocket::sendVectors(iovec *vectors, size_t count)
{
    size_t first = 0;
    while (first < count) {
        waitForDeadline(POLLOUT);
        msghdr message{};
        message.msg_iov = vectors + first;
        message.msg_iovlen = count - first;
        const ssize_t result = ::sendmsg(m_handle, &message, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (result == 0)
            fail(ECONNRESET);
        // A partial send leaves the rest of a piece, and the pieces after it, for the next call.
        auto sent = static_cast<size_t>(result);
        while (first < count && sent >= vectors[first].iov_len) {
            sent -= vectors[first].iov_len;
            ++first;
        }
        if (first < count) {
            vectors[first].iov_base = static_cast<char *>(vectors[first].iov_base) + sent;
            vectors[first].iov_len -= sent;
        }
    }
}

void TTcpSocket::StartTls(const TTlsOptions &options, const std::string &host)
{
    if (!m_connected)
        throw ETcpSocketError(systemMessage(ENOTCONN));
    ERR_clear_error();
    auto session = std::make_unique<TTlsSession>();
    session->Context = SSL_CTX_new(TLS_client_method());
    if (!session->Context)
        failTls("TLS set-up failed");
    SSL_CTX_set_min_proto_version(session->Context, TLS1_2_VERSION);
    if (options.AllowInvalidCertificates) {
        SSL_CTX_set_verify(session->Context, SSL_VERIFY_NONE, nullptr);
    } else {
        SSL_CTX_set_verify(session->Context, SSL_VERIFY_PEER, nullptr);
        // An empty CAFile loads the system's default locations; otherwise only that file is
        // loaded.
        const int loaded = options.CAFile.empty()
                               ? SSL_CTX_set_default_verify_paths(session->Context)
                               : SSL_CTX_load_verify_locations(session->Context,
                                                               options.CAFile.c_str(), nullptr);
        if (loaded != 1)
            failTls("TLS certificate authorities could not be loaded"
                    + (options.CAFile.empty() ? std::string() : " from " + options.CAFile));
    }
    session->Connection = SSL_new(session->Context);
    if (!session->Connection || SSL_set_fd(session->Connection, m_handle) != 1)
        failTls("TLS set-up failed");
    // Server name indication carries host names only; TLS does not allow address literals there.
    if (!isIpAddress(host))
        SSL_set_tlsext_host_name(session->Connection, host.c_str());
    if (!options.AllowInvalidCertificates) {
        X509_VERIFY_PARAM *parameters = SSL_get0_param(session->Connection);
        // An address is matched against the certificate's IP entries, and a name against its DNS
        // names.
        if (isIpAddress(host))
            X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str());
        else
            X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), 0);
    }
    // The handshake belongs to connecting: a peer that takes the connection but never answers
    // it (a port without TLS, which waits for the rest of what it takes for a message) fails
    // within the connect time-out, not after the reply time-out.
    const int flags = ::fcntl(m_handle, F_GETFL, 0);
    ::fcntl(m_handle, F_SETFL, flags | O_NONBLOCK);
    const int64_t deadline =
        Timeouts.ConnectMilliseconds > 0 ? steadyMilliseconds() + Timeouts.ConnectMilliseconds : 0;
    int connected = 0;
    // Each WANT_READ or WANT_WRITE waits in poll for that direction and retries; any other result
    // ends the loop with connected not equal to 1.
    while ((connected = SSL_connect(session->Connection)) != 1) {
        const int error = SSL_get_error(session->Connection, connected);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            break;
        int wait = -1;
        if (deadline != 0) {
            const int64_t left = deadline - steadyMilliseconds();
            if (left <= 0) {
                Disconnect();
                throw ETcpSocketError("TLS handshake failed: no answer within the connect "
                                      "time-out (" +
                                      std::to_string(Timeouts.ConnectMilliseconds) + " ms)");
            }
            wait = static_cast<int>(left);
        }
        pollfd waiting{m_handle,
                       static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
        // A poll that times out returns 0 and the loop retries; the next round then finds no time
        // left and throws.
        if (::poll(&waiting, 1, wait) < 0 && errno != EINTR) {
            const int pollError = errno;
            fail(pollError);
        }
    }
    ::fcntl(m_handle, F_SETFL, flags);
    if (connected != 1) {
        // A rejected certificate gets its own message in place of the generic queue text.
        const long verifyResult = SSL_get_verify_result(session->Connection);
        if (verifyResult != X509_V_OK) {
            ERR_clear_error();
            Disconnect();
            throw ETcpSocketError(std::string("TLS certificate verification failed: ")
                                  + X509_verify_cert_error_string(verifyResult));
        }
        failTls("TLS handshake failed");
    }
    // The session is installed only after success; on any throw above, the unique_ptr frees the
    // half-made session, and Disconnect never sees it.
    m_tls = std::move(session);
}
