// A WebSocket client for the server's tests: every wait is bounded, so that a test whose server
// stays silent fails instead of hanging.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <type_traits>
#include <chrono>
#include <optional>
#include <string>

#include "net/message.h"

namespace vonde::test {

// Over plain TCP, or over TLS when Layer is an ssl::stream.
template <class Layer>
class BasicWsClient {
 public:
  static constexpr bool TLS = !std::is_same_v<Layer, boost::asio::ip::tcp::socket>;
  explicit BasicWsClient(int port, const std::string& path = "/")
    requires(!TLS)
      : ws_(ioc_) {
    open(port, path);
  }
  BasicWsClient(int port, boost::asio::ssl::context& tls)
    requires TLS
      : ws_(ioc_, tls) {
    open(port, "/");
  }
  bool connected() const { return ok_; }
  void open(int port, const std::string& path) {
    namespace asio = boost::asio;
    boost::beast::error_code ec;
    asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), uint16_t(port));
    boost::beast::get_lowest_layer(ws_).connect(ep, ec);
    if constexpr (TLS) {
      if (!ec) ws_.next_layer().handshake(asio::ssl::stream_base::client, ec);
    }
    if (!ec) ws_.handshake("127.0.0.1", path, ec);
    ok_ = !ec;
    ws_.read_message_max(net::MAX_SERVER_MESSAGE_BYTES);
  }

  bool send_text(const std::string& text, bool binary = false) {
    boost::beast::error_code ec;
    ws_.binary(binary);
    ws_.write(boost::asio::buffer(text), ec);
    return !ec;
  }
  bool send(const net::Message& m) { return send_text(net::encode(m)); }

  // The next message's text, or nothing when the connection closed or nothing came in time (a
  // read under way goes on: the next call takes what it brings).
  std::optional<std::string> next_text(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
    if (closed_) return std::nullopt;
    if (!reading_) {
      reading_ = true, done_ = false;
      buffer_.clear();
      ws_.async_read(buffer_, [this](boost::beast::error_code ec, size_t) { done_ = true, result_ = ec; });
    }
    ioc_.restart();
    ioc_.run_for(wait);
    if (!done_) return std::nullopt;
    reading_ = false;
    if (result_) {
      closed_ = true;
      return std::nullopt;
    }
    return boost::beast::buffers_to_string(buffer_.data());
  }
  // The next message of type M, skipping others (`seats` lists come at many points).
  template <class M>
  std::optional<M> next(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
    for (int i = 0; i < 50; ++i) {
      auto text = next_text(wait);
      if (!text) return std::nullopt;
      net::Decoded d = net::decode(*text, net::MAX_SERVER_MESSAGE_BYTES);
      if (d.fault == net::Fault::NONE && std::holds_alternative<M>(d.message)) return std::get<M>(d.message);
    }
    return std::nullopt;
  }
  // The reason of the close frame the server sent, once the connection has closed.
  std::string close_reason() const { return std::string(ws_.reason().reason.c_str()); }
  int close_code() const { return ws_.reason().code; }
  // Reads until the connection closes (bounded); true when it did.
  bool wait_closed() {
    for (int i = 0; i < 1000 && !closed_; ++i)
      if (!next_text()) break;
    return closed_ && ws_.reason().code != 0;
  }
  void drop() {
    boost::beast::error_code ignored;
    boost::beast::get_lowest_layer(ws_).close(ignored);
    closed_ = true;
  }

 private:
  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<Layer> ws_;
  boost::beast::flat_buffer buffer_;
  boost::beast::error_code result_;
  bool ok_ = false, closed_ = false, reading_ = false, done_ = false;
};

using WsClient = BasicWsClient<boost::asio::ip::tcp::socket>;
using TlsWsClient = BasicWsClient<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>;

}  // namespace vonde::test
