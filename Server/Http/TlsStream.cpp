#include "Server/Http/TlsStream.h"

#include <boost/asio/ssl/error.hpp>
#include <cerrno>
#include <cstdint>
#include <new>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <sys/socket.h>

namespace Server {

namespace {

// A socket BIO that never raises SIGPIPE (the process embedding the server may not ignore it) and
// reports "try again" as a retry, so OpenSSL returns WANT_READ/WANT_WRITE to the event loop.
int Fd(BIO* bio) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

int SocketWrite(BIO* bio, const char* data, int size) {
    BIO_clear_retry_flags(bio);
    ssize_t sent = ::send(Fd(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    if (sent < 0 && WouldBlock(errno)) {
        BIO_set_retry_write(bio);
    }
    return static_cast<int>(sent);
}

int SocketRead(BIO* bio, char* data, int size) {
    BIO_clear_retry_flags(bio);
    ssize_t received = ::recv(Fd(bio), data, static_cast<std::size_t>(size), 0);
    if (received < 0 && WouldBlock(errno)) {
        BIO_set_retry_read(bio);
    }
    return static_cast<int>(received);
}

long SocketControl(BIO*, int command, long, void*) {
    // OpenSSL flushes after each flight of handshake records; writes go straight to the socket.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int SocketCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* SocketMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tessary socket");
        if (made != nullptr) {
            BIO_meth_set_write(made, SocketWrite);
            BIO_meth_set_read(made, SocketRead);
            BIO_meth_set_ctrl(made, SocketControl);
            BIO_meth_set_create(made, SocketCreate);
        }
        return made;
    }();
    return method;
}

} // namespace

TlsStream::TlsStream(Socket socket, SSL_CTX* context) : _socket(std::move(socket)) {
    _socket.non_blocking(true);
    _ssl = SSL_new(context);
    BIO* bio = SocketMethod() != nullptr ? BIO_new(SocketMethod()) : nullptr;
    if (_ssl == nullptr || bio == nullptr) {
        BIO_free(bio);
        SSL_free(_ssl);
        throw std::bad_alloc();
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(_socket.native_handle())));
    SSL_set_bio(_ssl, bio, bio); // the SSL owns the BIO; the socket stays ours
    SSL_set_accept_state(_ssl);
}

TlsStream::~TlsStream() {
    SSL_free(_ssl);
}

TlsStream::Want TlsStream::Step(Op op, void* data, std::size_t size, std::size_t& moved, ErrorCode& error) {
    // A closed socket's number may already be another connection's: never touch it again.
    if (!_socket.is_open()) {
        error = boost::asio::error::bad_descriptor;
        return Want::Done;
    }
    // The thread's error queue is shared by every connection of the loop: start each call clean.
    ERR_clear_error();
    int result = 0;
    switch (op) {
    case Op::Handshake:
        result = SSL_do_handshake(_ssl);
        break;
    case Op::Read:
        result = SSL_read_ex(_ssl, data, size, &moved);
        break;
    case Op::Write:
        result = SSL_write_ex(_ssl, data, size, &moved);
        break;
    case Op::Shutdown:
        // 0: our close_notify is out, the peer's not yet read; that is all a close needs.
        result = SSL_shutdown(_ssl) >= 0 ? 1 : -1;
        break;
    }
    if (result == 1) {
        return Want::Done;
    }
    int systemError = errno;
    moved = 0;
    switch (SSL_get_error(_ssl, result)) {
    case SSL_ERROR_WANT_READ:
        return Want::Read;
    case SSL_ERROR_WANT_WRITE:
        return Want::Write;
    case SSL_ERROR_ZERO_RETURN:
        error = boost::asio::error::eof;
        break;
    case SSL_ERROR_SYSCALL:
        if (ERR_peek_error() == 0 && systemError == 0) {
            error = boost::asio::ssl::error::stream_truncated;
        } else if (ERR_peek_error() == 0) {
            error = ErrorCode(systemError, boost::asio::error::get_system_category());
        } else {
            error = ErrorCode(static_cast<int>(ERR_peek_error()), boost::asio::error::get_ssl_category());
        }
        break;
    default:
        if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            error = boost::asio::ssl::error::stream_truncated;
        } else {
            unsigned long code = ERR_peek_error();
            error = ErrorCode(code != 0 ? static_cast<int>(code) : SSL_R_PROTOCOL_IS_SHUTDOWN,
                              boost::asio::error::get_ssl_category());
        }
        break;
    }
    ERR_clear_error();
    return Want::Done;
}

} // namespace Server
