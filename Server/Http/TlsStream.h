#pragma once

// Asio's reactor, compiled from these headers into every file that includes them, trips GCC's
// null-dereference analysis on a pointer it has already checked: off for Asio's lines only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#pragma GCC diagnostic pop
#include <cstddef>
#include <openssl/ssl.h>
#include <type_traits>
#include <utility>

namespace Server {

// TLS over an Asio TCP socket, the socket itself handed to OpenSSL: records are read from and
// written to it directly, driven by the socket's readiness, so the stream owns no buffers of its
// own. With the context's SSL_MODE_RELEASE_BUFFERS, OpenSSL's record buffers exist only while a
// record is in flight; an idle connection holds its TLS state and nothing else.
//
// One operation at a time: a read, a write, the handshake or the shutdown (the connection's
// exchanges are strictly one after the other). Closing the socket fails what waits on it.
// The names read_some/write_some and get_executor are the ones Asio's and Beast's algorithms use.
class TlsStream {
public:
    using ErrorCode = boost::system::error_code;
    using Socket = boost::asio::ip::tcp::socket;
    using executor_type = Socket::executor_type;

    // Throws std::bad_alloc when OpenSSL cannot make the connection's state.
    TlsStream(Socket socket, SSL_CTX* context);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    executor_type get_executor() { return _socket.get_executor(); }
    Socket& socket() { return _socket; }
    SSL* native_handle() { return _ssl; }

    // The server side of the handshake. Handler: void(ErrorCode).
    template <class Handler> void AsyncHandshake(Handler&& handler) {
        Drive(Op::Handshake, nullptr, 0, std::forward<Handler>(handler), true);
    }

    // Sends close_notify; does not wait for the peer's. Handler: void(ErrorCode).
    template <class Handler> void AsyncShutdown(Handler&& handler) {
        Drive(Op::Shutdown, nullptr, 0, std::forward<Handler>(handler), true);
    }

    // Completes once a read would find something: decrypted bytes already held, or the socket
    // readable. Needs no buffer, so a connection waiting for its next request holds none.
    // Handler: void(ErrorCode).
    template <class Handler> void AsyncWaitReadable(Handler&& handler) {
        if (SSL_has_pending(_ssl) == 1) {
            boost::asio::post(_socket.get_executor(),
                              boost::beast::bind_front_handler(std::forward<Handler>(handler), ErrorCode()));
            return;
        }
        _socket.async_wait(Socket::wait_read, std::forward<Handler>(handler));
    }

    // End of stream: asio::error::eof after the peer's close_notify, ssl::error::stream_truncated
    // when the connection ended without one.
    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(ErrorCode, std::size_t)>(
            [this](auto handler, const MutableBuffers& sequence) {
                boost::asio::mutable_buffer buffer = FirstOf<boost::asio::mutable_buffer>(sequence);
                this->Drive(Op::Read, buffer.data(), buffer.size(), std::move(handler), true);
            },
            token, buffers);
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(ErrorCode, std::size_t)>(
            [this](auto handler, const ConstBuffers& sequence) {
                boost::asio::const_buffer buffer = FirstOf<boost::asio::const_buffer>(sequence);
                this->Drive(Op::Write, const_cast<void*>(buffer.data()), buffer.size(), std::move(handler),
                            true);
            },
            token, buffers);
    }

private:
    enum class Op { Handshake, Read, Write, Shutdown };
    enum class Want { Done, Read, Write };

    template <class Buffer, class Sequence> static Buffer FirstOf(const Sequence& sequence) {
        for (auto it = boost::asio::buffer_sequence_begin(sequence);
             it != boost::asio::buffer_sequence_end(sequence); ++it) {
            Buffer buffer(*it);
            if (buffer.size() > 0) {
                return buffer;
            }
        }
        return Buffer();
    }

    // One attempt of the operation: what it moved, or what it waits for, or its error.
    Want Step(Op op, void* data, std::size_t size, std::size_t& moved, ErrorCode& error);

    // Attempts the operation, waits for the socket's readiness while OpenSSL needs it, and completes
    // the handler (never from within the call that started the operation).
    template <class Handler> void Drive(Op op, void* data, std::size_t size, Handler handler, bool first) {
        std::size_t moved = 0;
        ErrorCode error;
        Want want = (op == Op::Read || op == Op::Write) && size == 0 ? Want::Done
                                                                     : Step(op, data, size, moved, error);
        if (want == Want::Done) {
            Complete(std::move(handler), error, moved, first);
            return;
        }
        _socket.async_wait(want == Want::Read ? Socket::wait_read : Socket::wait_write,
                           [this, op, data, size, handler = std::move(handler)](ErrorCode waited) mutable {
                               if (waited) {
                                   Complete(std::move(handler), waited, 0, false);
                               } else {
                                   Drive(op, data, size, std::move(handler), false);
                               }
                           });
    }

    template <class Handler>
    void Complete(Handler handler, const ErrorCode& error, std::size_t moved, bool posted) {
        if constexpr (std::is_invocable_v<Handler&, ErrorCode, std::size_t>) {
            if (posted) {
                boost::asio::post(_socket.get_executor(),
                                  boost::beast::bind_front_handler(std::move(handler), error, moved));
            } else {
                std::move(handler)(error, moved);
            }
        } else {
            if (posted) {
                boost::asio::post(_socket.get_executor(),
                                  boost::beast::bind_front_handler(std::move(handler), error));
            } else {
                std::move(handler)(error);
            }
        }
    }

    Socket _socket;
    SSL* _ssl = nullptr;
};

} // namespace Server
