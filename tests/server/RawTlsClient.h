#pragma once
// Bare TLS and TCP clients of the backend on loopback, for what httplib's client never does:
// several requests in one write, broken framing, bytes sent one at a time, silence.
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// The name the client asks for (SNI): what SSL_set_tlsext_host_name does, without its macro's C cast.
inline long SetServerName(SSL* ssl, const char* host) {
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host));
}

// A TCP connection that may never say anything.
class RawTcpClient {
public:
    explicit RawTcpClient(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = _fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawTcpClient() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    RawTcpClient(const RawTcpClient&) = delete;
    RawTcpClient& operator=(const RawTcpClient&) = delete;

    bool Connected() const { return _connected; }
    int Fd() const { return _fd; }
    // The server closed the connection within `limit` (what it sent before is skipped).
    bool ClosedWithin(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count()) + 1) > 0 &&
                ::recv(_fd, buffer, sizeof buffer, 0) <= 0) {
                return true;
            }
        }
        return false;
    }

protected:
    int _fd = -1;
    bool _connected = false;
};

class RawTlsClient : public RawTcpClient {
public:
    // maxVersion: 0 for the newest, TLS1_2_VERSION for a client that can renegotiate.
    RawTlsClient(int port, const std::string& caFile, const std::string& host, int maxVersion = 0)
        : RawTcpClient(port) {
        _context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_max_proto_version(_context, maxVersion);
        SSL_CTX_load_verify_locations(_context, caFile.c_str(), nullptr);
        SSL_CTX_set_verify(_context, SSL_VERIFY_PEER, nullptr);
        timeval timeout{5, 0};
        setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        _ssl = SSL_new(_context);
        SetServerName(_ssl, host.c_str());
        SSL_set1_host(_ssl, host.c_str());
        _connected = _connected && SSL_set_fd(_ssl, _fd) == 1 && SSL_connect(_ssl) == 1;
    }
    ~RawTlsClient() {
        SSL_free(_ssl);
        SSL_CTX_free(_context);
    }

    SSL* Ssl() { return _ssl; }

    bool Send(const std::string& text) {
        return SSL_write(_ssl, text.data(), static_cast<int>(text.size())) > 0;
    }
    // Everything until the server closes the connection or `marker` has come `count` times.
    std::string ReadUntil(const std::string& marker, int count) {
        std::string text;
        char buffer[4096];
        while (Occurrences(text, marker) < count) {
            int n = SSL_read(_ssl, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    // Everything until the server closes the connection.
    std::string ReadAll() { return ReadUntil("\x01\x02never", 1); }
    static int Occurrences(const std::string& text, const std::string& marker) {
        int count = 0;
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            ++count;
        }
        return count;
    }

private:
    SSL_CTX* _context = nullptr;
    SSL* _ssl = nullptr;
};
