// Holds COUNT idle TLS connections to 127.0.0.1:PORT for SECONDS: each completes its handshake and
// then says nothing. One the server closes (its idle deadline) is opened again at once, so the count
// stays. Prints "holding N" once all are open, and how many were reopened at the end.
// usage: hold-connections PORT CA_FILE HOST COUNT SECONDS
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The name the client asks for (SNI): what SSL_set_tlsext_host_name does, without its macro's C cast.
long SetServerName(SSL* ssl, const char* host) {
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host));
}

struct Connection {
    int Fd = -1;
    SSL* Ssl = nullptr;
};

Connection Open(SSL_CTX* context, int port, const char* host) {
    Connection c;
    c.Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (c.Fd < 0 || ::connect(c.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    c.Ssl = SSL_new(context);
    SetServerName(c.Ssl, host);
    SSL_set1_host(c.Ssl, host);
    SSL_set_fd(c.Ssl, c.Fd);
    if (SSL_connect(c.Ssl) != 1) {
        std::fprintf(stderr, "handshake failed\n");
        std::exit(1);
    }
    return c;
}

void Close(Connection& c) {
    SSL_free(c.Ssl);
    ::close(c.Fd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: hold-connections PORT CA_FILE HOST COUNT SECONDS\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    const char* host = argv[3];
    std::size_t count = static_cast<std::size_t>(std::atol(argv[4]));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(argv[5]));

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, argv[2], nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    std::vector<Connection> connections;
    for (std::size_t i = 0; i < count; ++i) {
        connections.push_back(Open(context, port, host));
    }
    std::printf("holding %zu\n", connections.size());
    std::fflush(stdout);

    std::size_t reopened = 0;
    std::vector<pollfd> watch(connections.size());
    while (std::chrono::steady_clock::now() < end) {
        for (std::size_t i = 0; i < connections.size(); ++i) {
            watch[i] = {connections[i].Fd, POLLIN, 0};
        }
        if (::poll(watch.data(), watch.size(), 100) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watch[i].revents != 0) {
                Close(connections[i]);
                connections[i] = Open(context, port, host);
                ++reopened;
            }
        }
    }
    for (auto& c : connections) {
        Close(c);
    }
    SSL_CTX_free(context);
    std::printf("reopened %zu\n", reopened);
    return 0;
}
