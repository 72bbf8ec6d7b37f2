/*
 * Opens an SSH session with libssh, checks the server's host key against a known_hosts file,
 * authenticates, and then forwards a loopback TCP port to HostName:DestPort through direct-tcpip
 * channels. Open runs connectClient (configure, connect, check the key, authenticate), picks a
 * free local port, binds a listener and hands the session and listener to TSSHRelay. From then
 * until Close, the relay's thread alone uses the session. That thread polls a wake pipe, the
 * listener, the session socket and every client socket, and moves data through per-link buffers
 * with flow control in both directions. Errors from the thread are stored for TakeRelayError.
 * Close destroys the relay, which stops the thread, before freeing the session.
 */
#include "USSHConnection.h"

#include "UFileUtils.h"
#include "ULog.h"
#include "USystemUtils.h"

#include <libssh/libssh.h>
#include <openssl/evp.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ChooseLocalPort tries this many ports in a row, starting at LocalPort.
constexpr int PortSearchCount = 20;
// Size of the stack buffers in pump and readClient, and so the most one read can take.
constexpr size_t ReadChunkSize = 64 * 1024;
// Data from the server waits here while the local client is slow to read; beyond it the channel
// is left unread, so that the SSH window holds the server back.
constexpr size_t ClientBufferLimit = 1024 * 1024;
// Once full, the channel is read again only when the client has taken this much back out of
// it: a client that reads slowly then wakes the relay for large pieces, not for every few
// bytes it frees.
constexpr size_t ClientResumeLevel = ClientBufferLimit / 4;

std::string sessionError(ssh_session session)
{
    // A null session or empty error text falls back to a generic message.
    const char *text = session ? ssh_get_error(session) : nullptr;
    return text && *text ? std::string(text) : std::string("unknown SSH error");
}

void closeHandle(int &handle)
{
    // The handle is reset to -1, so a second call does nothing.
    if (handle >= 0) {
        close(handle);
        handle = -1;
    }
}

// Big-endian length-prefixed fields of an SSH public-key blob.
class TBlobReader
{
public:
    TBlobReader(const unsigned char *data, size_t size) : m_data(data), m_size(size) {}
    bool Next(const unsigned char *&field, size_t &length)
    {
        // Each field is a 4-byte big-endian length followed by that many bytes; a header of 00 00
        // 00 07 announces 7 bytes. A field running past the end returns false.
        if (m_position + 4 > m_size)
            return false;
        length = (size_t(m_data[m_position]) << 24) | (size_t(m_data[m_position + 1]) << 16) |
                 (size_t(m_data[m_position + 2]) << 8) | size_t(m_data[m_position + 3]);
        m_position += 4;
        if (m_position + length > m_size)
            return false;
        field = m_data + m_position;
        m_position += length;
        return true;
    }

private:
    const unsigned char *m_data;
    size_t m_size;
    size_t m_position = 0;
};

size_t bitLength(const unsigned char *number, size_t length)
{
    // Leading zero bytes are skipped, such as the sign byte of a positive SSH mpint.
    while (length > 0 && *number == 0) {
        ++number;
        --length;
    }
    if (length == 0)
        return 0;
    size_t bits = length * 8;
    // Each clear top bit of the first byte removes one bit. For bytes 01 00 00, 24 bits minus 7
    // gives 17.
    for (unsigned char top = *number; (top & 0x80) == 0; top <<= 1)
        --bits;
    return bits;
}

// The key length in bits: the modulus of RSA, the prime of DSA, the curve of ECDSA.
size_t keyBits(ssh_key key)
{
    const enum ssh_keytypes_e type = ssh_key_type(key);
    switch (type) {
    // These types have a fixed size and need no blob parsing.
    case SSH_KEYTYPE_ED25519:
        return 256;
    case SSH_KEYTYPE_ECDSA_P256:
        return 256;
    case SSH_KEYTYPE_ECDSA_P384:
        return 384;
    case SSH_KEYTYPE_ECDSA_P521:
        return 521;
    default:
        break;
    }
    char *base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK || !base64)
        return 0;
    const std::string encoded(base64);
    ssh_string_free_char(base64);
    // Every 4 Base64 characters decode to at most 3 bytes; the 3 extra bytes leave room to spare.
    std::vector<unsigned char> blob(encoded.size() / 4 * 3 + 3);
    const int decoded =
        EVP_DecodeBlock(blob.data(), reinterpret_cast<const unsigned char *>(encoded.data()),
                        static_cast<int>(encoded.size()));
    if (decoded < 0)
        return 0;
    TBlobReader reader(blob.data(), static_cast<size_t>(decoded));
    const unsigned char *field = nullptr;
    size_t length = 0;
    size_t bits = 0;
    // ssh-rsa: name, e, n; ssh-dss: name, p, q, g, y. Base64 padding only adds zero bytes at
    // the end, which the length prefixes never reach.
    if (reader.Next(field, length)) {
        // Other key types fall through and report 0 bits.
        if (type == SSH_KEYTYPE_RSA && reader.Next(field, length) && reader.Next(field, length))
            bits = bitLength(field, length);
        else if (type == SSH_KEYTYPE_DSS && reader.Next(field, length))
            bits = bitLength(field, length);
    }
    return bits;
}

struct TServerKey
{
    std::string Type;
    std::string Fingerprint;
    size_t Bits = 0;
};

} // namespace

std::string HostKeyFingerprint(ssh_key key)
{
    // As OpenSSH shows it: "SHA256:" and the unpadded Base64 of the key blob's SHA-256.
    unsigned char *hash = nullptr;
    size_t hashLength = 0;
    std::string fingerprint;
    // The fingerprint stays empty if hashing fails.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) == 0) {
        if (char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength)) {
            fingerprint = text;
            ssh_string_free_char(text);
        }
        // The hash is freed only when it was obtained.
        ssh_clean_pubkey_hash(&hash);
    }
    return fingerprint;
}

namespace {

TServerKey describeServerKey(ssh_session session)
{
    TServerKey description;
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK || !key)
        throw ESSHError("Cannot read the server's host key: " + sessionError(session));
    description.Type = ssh_key_type_to_char(ssh_key_type(key));
    description.Fingerprint = HostKeyFingerprint(key);
    description.Bits = keyBits(key);
    // The key is freed once its description has been copied out.
    ssh_key_free(key);
    return description;
}

} // namespace

// The forwarding thread. It alone uses the SSH session between Open and Close.
class TSSHRelay
{
public:
    // Takes ownership of the listener, which the destructor closes. The pipe is created before the
    // thread starts, because the thread polls the pipe's read end.
    TSSHRelay(ssh_session session, int listener, std::string destHost, int destPort)
        : m_session(session), m_listener(listener), m_destHost(std::move(destHost)),
          m_destPort(destPort)
    {
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            throw ESSHError(std::string("Cannot create the tunnel's pipe: ") +
                            std::strerror(errno));
        // The thread starts in the constructor body, after every member has been constructed.
        m_thread = std::thread([this] { run(); });
    }

    ~TSSHRelay()
    {
        // One byte on the pipe wakes poll, and run stops after that round. The write is retried on
        // EINTR. The join comes before the pipe and listener are closed, because the thread polls
        // both.
        const char stop = 1;
        while (write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
        closeHandle(m_wake[0]);
        closeHandle(m_wake[1]);
        closeHandle(m_listener);
    }

    TSSHRelay(const TSSHRelay &) = delete;
    TSSHRelay &operator=(const TSSHRelay &) = delete;

    std::string TakeError()
    {
        // Returns the stored message and clears it. A later error overwrites an earlier one, so
        // only the latest survives.
        std::lock_guard<std::mutex> lock(m_errorMutex);
        return std::exchange(m_error, std::string());
    }

private:
    struct TLink
    {
        // One accepted client paired with its channel. ToClient holds channel data not yet sent;
        // ToClientOffset marks how much of it was already sent, which avoids erasing the front
        // after each send. ToChannel holds at most one client read that the channel has not yet
        // taken.
        int Client = -1;
        ssh_channel Channel = nullptr;
        std::string ToClient;
        size_t ToClientOffset = 0;
        std::string ToChannel;
        bool ClientEof = false;
        // The channel is read (between the buffer's limit and its resume level, as it was).
        bool ReadingChannel = true;
        // The client's socket took no more at the last send: sending waits for POLLOUT.
        bool ClientFull = false;
        // Set once the channel reports EOF or is closed.
        bool ChannelEof = false;
        bool EofSent = false;
        // Set on any read, write or send failure; the link is closed and removed at the start of
        // the next round.
        bool Failed = false;

        size_t PendingToClient() const { return ToClient.size() - ToClientOffset; }
    };

    void setError(const std::string &message)
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_error = message;
    }

    void run()
    {
        // Non-blocking, so the channel reads in pump return at once.
        ssh_set_blocking(m_session, 0);
        std::vector<pollfd> descriptors;
        bool stopping = false;
        while (!stopping) {
            // Every link is pumped each round, whatever poll reported, since channel data may
            // already wait in libssh's buffers where poll on the session socket cannot see it.
            for (auto &link : m_links)
                pump(*link);
            // Finished links are closed and removed before the poll list is built, so list
            // positions match m_links.
            std::erase_if(m_links, [this](const std::unique_ptr<TLink> &link) {
                if (!isFinished(*link))
                    return false;
                closeLink(*link);
                return true;
            });

            descriptors.clear();
            // The order is fixed: 0 is the wake pipe, 1 the listener, 2 the session, and 3 onwards
            // the links in m_links order. The loop after poll relies on it.
            descriptors.push_back({m_wake[0], POLLIN, 0});
            descriptors.push_back({m_listener, POLLIN, 0});
            short sessionEvents = 0;
            // The session is polled for input only while some link wants channel data. When every
            // link is paused for flow control, incoming data waits.
            for (const auto &link : m_links)
                if (!link->ChannelEof && link->ReadingChannel)
                    sessionEvents |= POLLIN;
            // Only bytes waiting in the session's output make its socket worth waiting for:
            // the poll flags say POLLOUT until libssh's own loop sees the socket writable,
            // which this loop never gives it, so they would wake it again at once, forever.
            if (!m_links.empty() && (ssh_get_status(m_session) & SSH_WRITE_PENDING))
                sessionEvents |= POLLOUT;
            descriptors.push_back({ssh_get_fd(m_session), sessionEvents, 0});
            for (const auto &link : m_links) {
                short events = 0;
                // The client is read only once its previous chunk has fully gone to the channel,
                // so a slow channel holds the client back.
                if (!link->ClientEof && link->ToChannel.empty())
                    events |= POLLIN;
                if (link->PendingToClient() > 0)
                    events |= POLLOUT;
                descriptors.push_back({link->Client, events, 0});
            }

            // A timeout of -1 waits with no limit; only events or the wake pipe end the wait.
            if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                setError(std::string("Tunnel poll failed: ") + std::strerror(errno));
                break;
            }
            // The byte on the pipe is never read, because the loop ends after this round.
            if (descriptors[0].revents)
                stopping = true;
            // Links accepted here come after the built list, and the bound index + 3 < size leaves
            // them out of this round.
            if (descriptors[1].revents & POLLIN)
                acceptClient();
            if (descriptors[2].revents & POLLOUT)
                ssh_blocking_flush(m_session, 0);
            for (size_t index = 0; index < m_links.size() && index + 3 < descriptors.size();
                 ++index) {
                TLink &link = *m_links[index];
                const short revents = descriptors[index + 3].revents;
                // POLLHUP and POLLERR also go to readClient, where recv then returns 0 or fails
                // and marks the link.
                if (revents & (POLLIN | POLLHUP | POLLERR))
                    readClient(link);
                if (revents & POLLOUT) {
                    // Room on the socket clears ClientFull, so pump resumes flushing on later
                    // rounds too.
                    link.ClientFull = false;
                    flushClient(link);
                }
            }
        }
        // On stop, or after a failed poll, every remaining link is closed.
        for (auto &link : m_links)
            closeLink(*link);
        m_links.clear();
    }

    void acceptClient()
    {
        sockaddr_in address{};
        socklen_t addressLength = sizeof address;
        const int client = accept4(m_listener, reinterpret_cast<sockaddr *>(&address),
                                   &addressLength, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // A failed accept is ignored, for instance when the client left before it was accepted.
        if (client < 0)
            return;
        const int noDelay = 1;
        // Disables Nagle's delay so that small database packets leave at once.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        ssh_channel channel = ssh_channel_new(m_session);
        if (!channel) {
            setError("Cannot create an SSH channel: " + sessionError(m_session));
            close(client);
            return;
        }
        char sourceHost[INET_ADDRSTRLEN] = "127.0.0.1";
        // The client's address is reported to the server as the forward's origin. The loopback
        // default stays if conversion fails.
        inet_ntop(AF_INET, &address.sin_addr, sourceHost, sizeof sourceHost);
        // Opening waits for the server's answer (within the session's timeout).
        ssh_set_blocking(m_session, 1);
        const int result = ssh_channel_open_forward(channel, m_destHost.c_str(), m_destPort,
                                                    sourceHost, ntohs(address.sin_port));
        ssh_set_blocking(m_session, 0);
        if (result != SSH_OK) {
            setError("Cannot open the SSH channel to " + m_destHost + ":" +
                     std::to_string(m_destPort) + ": " + sessionError(m_session));
            ssh_channel_free(channel);
            close(client);
            return;
        }
        auto link = std::make_unique<TLink>();
        link->Client = client;
        link->Channel = channel;
        m_links.push_back(std::move(link));
    }

    // Moves what the channel holds towards the client and what the client sent towards the
    // channel, as far as each side takes it without waiting.
    void pump(TLink &link)
    {
        if (link.Failed)
            return;
        // Reading resumes once the backlog falls to ClientResumeLevel: with a 1 MiB limit, that is
        // 256 KiB.
        if (!link.ReadingChannel && link.PendingToClient() <= ClientResumeLevel)
            link.ReadingChannel = true;
        char buffer[ReadChunkSize];
        while (link.ReadingChannel && !link.ChannelEof) {
            // The limit is checked before each read, so the backlog exceeds it by at most one
            // chunk of 64 KiB.
            if (link.PendingToClient() >= ClientBufferLimit) {
                link.ReadingChannel = false;
                break;
            }
            const int count = ssh_channel_read_nonblocking(link.Channel, buffer, sizeof buffer, 0);
            if (count > 0) {
                // If everything earlier was sent, the buffer restarts from empty instead of
                // growing behind the sent prefix.
                if (link.ToClientOffset > 0 && link.ToClientOffset == link.ToClient.size()) {
                    link.ToClient.clear();
                    link.ToClientOffset = 0;
                }
                link.ToClient.append(buffer, static_cast<size_t>(count));
                continue;
            }
            // A read of 0 without EOF or close means nothing is there now, and the loop simply
            // stops.
            if (count == SSH_EOF || ssh_channel_is_eof(link.Channel) ||
                ssh_channel_is_closed(link.Channel)) {
                link.ChannelEof = true;
            } else if (count < 0) {
                setError("SSH channel read failed: " + sessionError(m_session));
                link.Failed = true;
                return;
            }
            break;
        }
        // A full socket is written again when poll says it has room, not on every round.
        if (!link.ClientFull)
            flushClient(link);
        writeChannel(link);
    }

    void flushClient(TLink &link)
    {
        // Sending goes on until all is sent, the socket is full, or a failure. A return of 0, or
        // any other errno, marks the link failed.
        while (!link.Failed && link.PendingToClient() > 0) {
            const ssize_t sent = send(link.Client, link.ToClient.data() + link.ToClientOffset,
                                      link.PendingToClient(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                link.ToClientOffset += static_cast<size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                link.ClientFull = true;
                break;
            }
            link.Failed = true;
        }
        // A drained buffer is reset. Otherwise the sent prefix is erased only once it passes
        // ClientBufferLimit, which keeps erasing rare.
        if (link.PendingToClient() == 0) {
            link.ToClient.clear();
            link.ToClientOffset = 0;
        } else if (link.ToClientOffset > ClientBufferLimit) {
            link.ToClient.erase(0, link.ToClientOffset);
            link.ToClientOffset = 0;
        }
    }

    void readClient(TLink &link)
    {
        // A new chunk is not read while the previous one still waits for the channel.
        if (link.Failed || link.ClientEof || !link.ToChannel.empty())
            return;
        char buffer[ReadChunkSize];
        const ssize_t count = recv(link.Client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            link.ToChannel.assign(buffer, static_cast<size_t>(count));
            writeChannel(link);
        } else if (count == 0) {
            // recv returning 0 means the client closed its sending side. The EOF is passed on once
            // pending data has reached the channel.
            link.ClientEof = true;
            writeChannel(link);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            link.Failed = true;
        }
    }

    void writeChannel(TLink &link)
    {
        if (link.Failed)
            return;
        if (!link.ToChannel.empty()) {
            // The channel may take only part of the data. The rest stays in ToChannel and is
            // retried by pump on later rounds.
            const int written = ssh_channel_write(link.Channel, link.ToChannel.data(),
                                                  static_cast<uint32_t>(link.ToChannel.size()));
            if (written < 0) {
                setError("SSH channel write failed: " + sessionError(m_session));
                link.Failed = true;
                return;
            }
            link.ToChannel.erase(0, static_cast<size_t>(written));
        }
        // EOF goes to the channel once, and only after every byte from the client was written.
        if (link.ToChannel.empty() && link.ClientEof && !link.EofSent) {
            ssh_channel_send_eof(link.Channel);
            link.EofSent = true;
        }
    }

    static bool isFinished(const TLink &link)
    {
        if (link.Failed)
            return true;
        // Once the channel has ended and all its data reached the client, the link is done even if
        // the client is still open.
        if (link.ChannelEof && link.PendingToClient() == 0)
            return true;
        return link.ClientEof && link.EofSent && link.ChannelEof;
    }

    void closeLink(TLink &link)
    {
        // The client socket is closed, then the channel is closed and freed. Channel is set to
        // null so that a second call skips it.
        closeHandle(link.Client);
        if (link.Channel) {
            ssh_channel_close(link.Channel);
            ssh_channel_free(link.Channel);
            link.Channel = nullptr;
        }
    }

    ssh_session m_session;
    int m_listener;
    std::string m_destHost;
    int m_destPort;
    // [0] is the read end polled by the thread; [1] is written by the destructor.
    int m_wake[2] = {-1, -1};
    std::vector<std::unique_ptr<TLink>> m_links;
    // Guards m_error, the only state the relay thread shares with callers.
    std::mutex m_errorMutex;
    std::string m_error;
    std::thread m_thread;
};

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection()
{
    Close();
}

std::string TSSHConnection::EffectiveKnownHostsFile() const
{
    if (!KnownHostsFile.empty())
        return KnownHostsFile;
    // Without an explicit file, known_hosts in the program's config folder is used.
    return GetConfigFolder("Tarvelox") + "known_hosts";
}

bool TSSHConnection::Connected() const
{
    // True only after Open has completed and until Close.
    return m_relay != nullptr;
}

std::string TSSHConnection::TakeRelayError()
{
    return m_relay ? m_relay->TakeError() : std::string();
}

void TSSHConnection::Open()
{
    try {
        // The session is set up before the port is chosen. Any failure below lands in Close, which
        // frees whatever was already created, and the exception is rethrown.
        connectClient();
        // Only ports not currently listening are chosen; bind below can still fail if another
        // process takes the port first.
        ChooseLocalPort();
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
            throw ESSHError("Can not use SSH tunneling: bing listen port error.");
        const int reuse = 1;
        // Lets the port be bound again while an earlier tunnel's connections on it are still in
        // TIME_WAIT.
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(LocalPort));
        // Only this machine may use the forward: it leads to the database without any check
        // of its own.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0) {
            close(listener);
            throw ESSHError("Can not use SSH tunneling: bing listen port error.");
        }
        // The relay takes ownership of the listener and, from here on, is the session's only user.
        m_relay = std::make_unique<TSSHRelay>(m_session, listener, HostName, DestPort);
        TLog::GetLogger("Global").Debug(
            "TSSHConnection.Open: forwarding 127.0.0.1:" + std::to_string(LocalPort) + " to " +
            HostName + ":" + std::to_string(DestPort));
    } catch (...) {
        Close();
        throw;
    }
}

void TSSHConnection::Close()
{
    // The relay goes first: its destructor joins the thread, so the session is no longer used when
    // freeSession disconnects it.
    m_relay.reset();
    freeSession();
}

void TSSHConnection::freeSession()
{
    if (!m_session)
        return;
    ssh_disconnect(m_session);
    ssh_free(m_session);
    m_session = nullptr;
}

void TSSHConnection::configureClient()
{
    // Any earlier relay and session are dropped, so a repeated Open starts fresh.
    Close();
    m_session = ssh_new();
    if (!m_session)
        throw ESSHError("Cannot create an SSH session");
    // SSH config files are not read, so only the options set here apply.
    const bool processConfig = false;
    const long timeout = Timeout;
    const unsigned port = static_cast<unsigned>(Port);
    const std::string knownHosts = EffectiveKnownHostsFile();
    const int logLevel = SSH_LOG_NOLOG;
    ssh_options_set(m_session, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(m_session, SSH_OPTIONS_LOG_VERBOSITY, &logLevel);
    ssh_options_set(m_session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    // The same file serves as both the user and the global list, so no other known_hosts file is
    // consulted.
    ssh_options_set(m_session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str());
    ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &timeout);
    // AES-GCM runs on the processor's AES instructions and is the cheapest for bulk rows;
    // the others stay as fallbacks for servers that do not offer it.
    const char *ciphers = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,"
                          "chacha20-poly1305@openssh.com,aes128-ctr,aes192-ctr,aes256-ctr";
    ssh_options_set(m_session, SSH_OPTIONS_CIPHERS_C_S, ciphers);
    ssh_options_set(m_session, SSH_OPTIONS_CIPHERS_S_C, ciphers);
    // Only failures to set the host, port or user are fatal; the other options are set without
    // checking.
    if (ssh_options_set(m_session, SSH_OPTIONS_HOST, HostName.c_str()) != SSH_OK ||
        ssh_options_set(m_session, SSH_OPTIONS_PORT, &port) != SSH_OK ||
        ssh_options_set(m_session, SSH_OPTIONS_USER, UserName.c_str()) != SSH_OK)
        throw ESSHError(sessionError(m_session));
}

void TSSHConnection::connectClient()
{
    configureClient();
    TLog::GetLogger("Global").Debug("TSSHConnection.Open: connecting to " + UserName + "@" +
                                    HostName + ":" + std::to_string(Port));
    if (ssh_connect(m_session) != SSH_OK)
        throw ESSHError(sessionError(m_session));
    // The host key is checked before authenticating, so no credentials go to a server that failed
    // the check.
    validateServerKey();
    authenticate();
}

void TSSHConnection::validateServerKey()
{
    const enum ssh_known_hosts_e state = ssh_session_is_known_server(m_session);
    // A known, matching key passes without describing or asking.
    if (state == SSH_KNOWN_HOSTS_OK)
        return;
    const TServerKey key = describeServerKey(m_session);
    const std::string bits = std::to_string(key.Bits);
    switch (state) {
    // A changed key, or a key of another type than the stored one, is always refused without
    // asking.
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        throw ESSHError("The host key of server " + HostName + " has changed: the server offers " +
                        "the " + key.Type + " key with fingerprint " + key.Fingerprint +
                        ", which differs from the key stored in " + EffectiveKnownHostsFile() +
                        ". Remove the old entry only when the change is expected.");
    case SSH_KNOWN_HOSTS_UNKNOWN:
    // An unknown host, or a known_hosts file that does not exist, goes on to confirmation.
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        break;
    default:
        throw ESSHError("Cannot check the host key of server " + HostName + ": " +
                        sessionError(m_session));
    }
    // Without a confirmation handler, unknown keys are refused.
    if (!HostKeyConfirmation)
        throw ESSHError("The authenticity of server " + HostName +
                        " can not be verified: its host key is unknown (" + key.Type +
                        ", fingerprint " + key.Fingerprint + ", " + bits + " bits)");
    const std::string question =
        "The authenticity of server can not be verified.\r\nFingerprint for the key received "
        "from server: " +
        key.Fingerprint + ".\r\n" + "Key length: " + bits + " bits.\r\n" +
        "Are you sure you want to continue connecting?";
    const THostKeyAnswer answer = HostKeyConfirmation->ConfirmHostKey(
        question, THostKeyDescription{HostName, Port, key.Type, key.Fingerprint, key.Bits});
    if (answer == THostKeyAnswer::Reject)
        throw ESSHError("The host key of server " + HostName + " was not accepted (" + key.Type +
                        ", fingerprint " + key.Fingerprint + ")");
    // Any answer other than Reject or AcceptAndRemember continues without storing the key.
    if (answer == THostKeyAnswer::AcceptAndRemember)
        rememberServerKey();
}

void TSSHConnection::rememberServerKey()
{
    const std::string fileName = EffectiveKnownHostsFile();
    char *entry = nullptr;
    if (ssh_session_export_known_hosts_entry(m_session, &entry) != SSH_OK || !entry)
        throw ESSHError("Cannot store the host key in " + fileName + ": " +
                        sessionError(m_session));
    const std::unique_ptr<char, decltype(&ssh_string_free_char)> ownedEntry(entry,
                                                                            ssh_string_free_char);
    // The whole file is written anew, never appended to, so that a new file is its owner's
    // alone from the first byte (libssh would append with the process's umask).
    std::string content = FileExists(fileName) ? ReadFileBytes(fileName) : std::string();
    // Existing content is kept and ends with a newline before the entry is added, so entries never
    // run together.
    if (!content.empty() && content.back() != '\n')
        content += '\n';
    content += ownedEntry.get();
    if (content.back() != '\n')
        content += '\n';
    try {
        WriteFileAtomically(fileName, content,
                            FilePermissionsOr(fileName, PrivateFilePermissions));
    } catch (const Exception &error) {
        throw ESSHError("Cannot store the host key in " + fileName + ": " + error.Message());
    }
}

void TSSHConnection::authenticate()
{
    int result = SSH_AUTH_ERROR;
    // Password also serves as the private key's passphrase; an empty one means none.
    const char *passphrase = Password.empty() ? nullptr : Password.c_str();
    // "Password" uses password authentication. Otherwise an explicit key file is used, or else
    // libssh's automatic public-key attempt.
    if (AuthenticationKind == "Password") {
        result = ssh_userauth_password(m_session, nullptr, Password.c_str());
    } else if (!PrivateKeyFile.empty()) {
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_file(PrivateKeyFile.c_str(), passphrase, nullptr, nullptr,
                                        &key) != SSH_OK)
            throw ESSHError("Cannot read the private key " + PrivateKeyFile);
        result = ssh_userauth_publickey(m_session, nullptr, key);
        // The key is freed whatever the result of the attempt.
        ssh_key_free(key);
    } else {
        result = ssh_userauth_publickey_auto(m_session, nullptr, passphrase);
    }
    if (result != SSH_AUTH_SUCCESS)
        throw ESSHError("SSH authentication of user " + UserName +
                        " failed: " + sessionError(m_session));
}

void TSSHConnection::ChooseLocalPort()
{
    const int startPort = LocalPort;
    // With LocalPort 3307, ports 3307 to 3326 are tried, and the first that is not listening is
    // stored back into LocalPort.
    for (int port = startPort; port < startPort + PortSearchCount; ++port) {
        if (!IsPortListening(port)) {
            LocalPort = port;
            return;
        }
    }
    throw ESSHError("Can not use SSH tunneling: bing listen port error.");
}
