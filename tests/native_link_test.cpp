// The native online link against a small WebSocket server on loopback: messages both ways in
// order, the server's close reason, and a server that is not there.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_link.h"

namespace vonde {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// Takes one connection on 127.0.0.1, answers each message with "echo " and it, and closes
// with a reason after `before_close` messages. Keeps the path it was asked for.
class EchoServer {
 public:
  explicit EchoServer(int before_close) : acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    port = acceptor_.local_endpoint().port();
    thread_ = std::thread([this, before_close] {
      beast::error_code ec;
      tcp::socket s(ioc_);
      acceptor_.accept(s, ec);
      if (ec) return;
      websocket::stream<tcp::socket> ws(std::move(s));
      beast::flat_buffer head;
      beast::http::request<beast::http::string_body> request;
      beast::http::read(ws.next_layer(), head, request, ec);
      if (ec) return;
      {
        std::lock_guard<std::mutex> l(m_);
        path_ = std::string(request.target());
      }
      ws.accept(request, ec);
      for (int i = 0; !ec && i < before_close; ++i) {
        beast::flat_buffer b;
        ws.read(b, ec);
        if (!ec) ws.write(boost::asio::buffer("echo " + beast::buffers_to_string(b.data())), ec);
      }
      if (!ec) ws.close(websocket::close_reason(websocket::close_code::policy_error, "flood"), ec);
      beast::flat_buffer rest;
      while (!ec) ws.read(rest, ec);  // until the link answers the close
    });
  }
  ~EchoServer() { thread_.join(); }
  std::string path() {
    std::lock_guard<std::mutex> l(m_);
    return path_;
  }
  int port = 0;

 private:
  std::mutex m_;
  std::string path_;
  boost::asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// Polls the link as the game would, at most five seconds.
std::vector<std::string> receive_until(NetLink& link, size_t count, bool until_closed) {
  std::vector<std::string> got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    std::string text;
    while (link.receive(text)) got.push_back(text);
    if (got.size() >= count && (!until_closed || !link.is_open())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return got;
}

TEST(NativeLink, SendsAndReceivesInOrderAndKeepsTheCloseReason) {
  EchoServer server(3);
  std::string error;
  // A path of its own, as a proxy in front of the server may have.
  auto link = open_link("ws://127.0.0.1:" + std::to_string(server.port) + "/vonde/", error);
  ASSERT_TRUE(link) << error;
  // Sent before the connection is open: queued.
  for (const char* m : {"one", "two", "three"}) link->send(m);
  EXPECT_EQ(receive_until(*link, 3, true), (std::vector<std::string>{"echo one", "echo two", "echo three"}));
  EXPECT_FALSE(link->is_open());
  EXPECT_EQ(link->why_closed(), "flood");
  EXPECT_EQ(server.path(), "/vonde/");
}

TEST(NativeLink, TellsWhyItCannotConnectOrWhatIsNoServer) {
  // A port nobody listens on: the listener is made and closed at once.
  int port = 0;
  {
    boost::asio::io_context ioc;
    tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = a.local_endpoint().port();
  }
  std::string error;
  auto link = open_link("ws://127.0.0.1:" + std::to_string(port) + "/", error);
  ASSERT_TRUE(link) << error;
  receive_until(*link, 0, true);
  EXPECT_FALSE(link->is_open());
  EXPECT_FALSE(link->why_closed().empty());
  for (const char* bad : {"http://127.0.0.1:1/", "ws://127.0.0.1:0/", "ws://:80/", "ws://h:99999/", "wss://h:0/",
                          "ws://h:1/a b", "ftp://h:1/"}) {
    error.clear();
    EXPECT_FALSE(open_link(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace vonde
