// The native program's link to the online server: a WebSocket client (Boost.Beast) whose
// connecting, reading and writing run on a thread of its own, so that the game never waits for
// the network. Messages cross between the threads in two queues. wss:// checks the server's
// certificate against the system's authorities (SSL_CERT_FILE / SSL_CERT_DIR name others).
#include <fcntl.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "net/message.h"
#include "platform/net_link.h"
#include "platform/recording.h"
#include "platform/session.h"
#include "platform/user_folders.h"

namespace vonde {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// The client's TLS: the system's authorities, the server's name checked, TLS 1.2 at least.
ssl::context& client_tls() {
  static ssl::context tls = [] {
    ssl::context c(ssl::context::tls_client);
    c.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                  ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    c.set_default_verify_paths();
    c.set_verify_mode(ssl::verify_peer);
    return c;
  }();
  return tls;
}

template <class Stream>
class NativeLink : public NetLink {
 public:
  static constexpr bool TLS = std::is_same_v<Stream, TlsStream>;

  // `own`: the certificate of the host's own server, the only one taken (whatever its name).
  NativeLink(const std::string& host, const std::string& port, const std::string& path,
             [[maybe_unused]] std::shared_ptr<X509> own = nullptr)
      : resolver_(ioc_), ws_(make_stream()), path_(path) {
    ws_.read_message_max(net::MAX_SERVER_MESSAGE_BYTES);
    host_ = host + ":" + port;
    if constexpr (TLS) {
      SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), host.c_str());
      if (own)
        ws_.next_layer().set_verify_callback([own](bool, ssl::verify_context& ctx) {
          X509_STORE_CTX* c = ctx.native_handle();
          // The server's own certificate decides; what signed it does not matter.
          return X509_STORE_CTX_get_error_depth(c) > 0 || X509_cmp(X509_STORE_CTX_get_current_cert(c), own.get()) == 0;
        });
      else
        ws_.next_layer().set_verify_callback(ssl::host_name_verification(host));
    }
    resolver_.async_resolve(host, port, [this](beast::error_code ec, tcp::resolver::results_type r) {
      if (ec) return fail(ec);
      beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
      beast::get_lowest_layer(ws_).async_connect(r, [this](beast::error_code ec, const tcp::endpoint&) {
        if (ec) return fail(ec);
        if constexpr (TLS) {
          ws_.next_layer().async_handshake(ssl::stream_base::client, [this](beast::error_code ec) {
            if (ec) return fail_tls(ec);
            handshake();
          });
        } else {
          handshake();
        }
      });
    });
    thread_ = std::thread([this] {
      ioc_.run();
      std::lock_guard<std::mutex> l(m_);
      done_ = true;
      done_cv_.notify_all();
    });
  }

  ~NativeLink() override {
    // What is queued goes first, then the close; a link not yet open just stops.
    asio::post(ioc_, [this] {
      closing_ = true;
      if (connected_ && open_) return write();
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      resolver_.cancel();
    });
    std::unique_lock<std::mutex> l(m_);
    if (!done_cv_.wait_for(l, std::chrono::seconds(2), [this] { return done_; })) ioc_.stop();
    l.unlock();
    thread_.join();
  }

  void send(const std::string& text) override {
    {
      std::lock_guard<std::mutex> l(m_);
      out_.push_back(text);
    }
    asio::post(ioc_, [this] { write(); });
  }

  bool receive(std::string& text) override {
    std::lock_guard<std::mutex> l(m_);
    if (in_.empty()) return false;
    text = std::move(in_.front());
    in_.pop_front();
    return true;
  }

  bool is_open() const override { return open_; }

  std::string why_closed() const override {
    std::lock_guard<std::mutex> l(m_);
    return why_;
  }

 private:
  websocket::stream<Stream> make_stream() {
    if constexpr (TLS) return websocket::stream<Stream>(ioc_, client_tls());
    else return websocket::stream<Stream>(ioc_);
  }

  void handshake() {
    beast::get_lowest_layer(ws_).expires_never();
    // Pings while idle: a server that is gone is noticed within the idle time.
    ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(10), std::chrono::seconds(20), true});
    ws_.async_handshake(host_, path_, [this](beast::error_code ec) {
      if (ec) {
        // A TLS server meets a plain request by ending the connection.
        if (!TLS && (ec == beast::http::error::end_of_stream || ec == asio::error::connection_reset))
          return fail_with(host_ + " ended the connection at once (if it takes TLS: wss://)");
        return fail(ec);
      }
      ws_.text(true);
      connected_ = true;
      read();
      write();
    });
  }

  // The TLS handshake failed: a server that does not take TLS, or a certificate refused.
  void fail_tls(beast::error_code ec) {
    if constexpr (TLS) {
      const long verify = SSL_get_verify_result(ws_.next_layer().native_handle());
      const bool plain_reply = ec.category() == asio::error::get_ssl_category() &&
                               ERR_GET_REASON(ec.value()) == SSL_R_WRONG_VERSION_NUMBER;
      if (plain_reply || ec == asio::error::connection_reset || ec == asio::error::eof ||
          ec == ssl::error::stream_truncated)
        return fail_with(host_ + " ended the connection at the TLS handshake (does it take TLS? ws:// is plain)");
      if (verify != X509_V_OK)
        return fail_with(host_ + "'s certificate is refused: " + X509_verify_cert_error_string(verify));
    }
    fail_with(host_ + ": TLS: " + ec.message());
  }

  void fail_with(const std::string& why) {
    std::lock_guard<std::mutex> l(m_);
    if (!open_) return;
    why_ = why;
    open_ = false;
  }

  void fail(beast::error_code ec) {
    std::lock_guard<std::mutex> l(m_);
    if (!open_) return;
    const std::string reason = connected_ ? std::string(ws_.reason().reason.data(), ws_.reason().reason.size()) : std::string();
    why_ = !reason.empty() ? reason : ec == websocket::error::closed ? "closed by the server" : ec.message();
    open_ = false;
  }

  void read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, size_t) {
      if (ec) return fail(ec);
      {
        std::lock_guard<std::mutex> l(m_);
        in_.push_back(beast::buffers_to_string(buffer_.data()));
      }
      buffer_.consume(buffer_.size());
      read();
    });
  }

  // One write at a time, in order; the queue's front stays where it is until written.
  void write() {
    if (!connected_ || writing_ || !open_) return;
    const std::string* next = nullptr;
    {
      std::lock_guard<std::mutex> l(m_);
      if (out_.empty() && closing_) {
        writing_ = true;
        ws_.async_close(websocket::close_code::normal, [](beast::error_code) {});
      }
      if (out_.empty()) return;
      next = &out_.front();
    }
    writing_ = true;
    ws_.async_write(asio::buffer(*next), [this](beast::error_code ec, size_t) {
      writing_ = false;
      if (ec) return fail(ec);
      {
        std::lock_guard<std::mutex> l(m_);
        out_.pop_front();
      }
      write();
    });
  }

  asio::io_context ioc_;
  tcp::resolver resolver_;
  websocket::stream<Stream> ws_;
  beast::flat_buffer buffer_;
  std::string host_, path_;  // the path: "/", or a proxy's, as wss://example.org/vonde has it
  std::thread thread_;
  mutable std::mutex m_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::deque<std::string> in_, out_;
  std::string why_;
  std::atomic<bool> open_{true};
  bool connected_ = false, writing_ = false, closing_ = false;  // the link's thread alone
};

// The folder of the kept seats, made when missing: readable by its owner alone.
std::string seats_folder() {
  const std::string base = default_save_folder();
  if (base.empty()) return "";
  const std::string dir = base + "/seats";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  return std::filesystem::is_directory(dir, ec) ? dir : "";
}

// One file a room, its name the room's bytes in hex: no room can name a path of its own. A
// long one is cut and told apart by the hash of the whole, as the name comes last.
std::string seat_file(const std::string& room) {
  const std::string dir = seats_folder();
  if (dir.empty()) return "";
  static const char hex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : room.substr(0, 100)) name += {hex[c >> 4], hex[c & 15]};
  if (room.size() > 100) name += "-" + hash_text(state_hash(room));
  return dir + "/" + name;
}

struct Place {
  bool tls = false;
  std::string host, port, path;
};

bool parse_url(const std::string& url, Place& out, std::string& error) {
  std::string rest;
  const bool tls = url.rfind("wss://", 0) == 0;
  if (url.rfind("ws://", 0) == 0 || tls) {
    rest = url.substr(tls ? 6 : 5);
  } else {
    error = "a server is ws://HOST:PORT/ or wss://HOST:PORT/";
    return false;
  }
  const size_t slash = rest.find('/');
  const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  rest = rest.substr(0, slash);
  std::string host = rest, port = tls ? "443" : "80";
  const size_t colon = rest.rfind(':');
  if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const bool port_ok = !port.empty() && port.size() <= 5 &&
                       port.find_first_not_of("0123456789") == std::string::npos && std::stoi(port) > 0 &&
                       std::stoi(port) < 65536;
  const bool path_ok = path.size() <= 200 && path.find_first_of(" \r\n\t") == std::string::npos;
  if (host.empty() || !port_ok || !path_ok) {
    error = "a server is ws://HOST:PORT/ or wss://HOST:PORT/ with a port 1..65535";
    return false;
  }
  out = {tls, host, port, path};
  return true;
}

}  // namespace

std::unique_ptr<NetLink> open_link(const std::string& url, std::string& error) {
  Place p;
  if (!parse_url(url, p, error)) return nullptr;
  if (p.tls) return std::make_unique<NativeLink<TlsStream>>(p.host, p.port, p.path);
  return std::make_unique<NativeLink<beast::tcp_stream>>(p.host, p.port, p.path);
}

std::unique_ptr<NetLink> open_own_link(const std::string& url, const std::string& cert_file, std::string& error) {
  Place p;
  if (!parse_url(url, p, error)) return nullptr;
  if (!p.tls) return std::make_unique<NativeLink<beast::tcp_stream>>(p.host, p.port, p.path);
  FILE* f = std::fopen(cert_file.c_str(), "r");
  std::shared_ptr<X509> own(f ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr, X509_free);
  if (f) std::fclose(f);
  if (!own) {
    error = "TLS: no certificate in " + cert_file;
    return nullptr;
  }
  return std::make_unique<NativeLink<TlsStream>>(p.host, p.port, p.path, own);
}

bool kept_seat(const std::string& room, KeptSeat& out) {
  const std::string file = seat_file(room);
  if (file.empty()) return false;
  std::ifstream in(file);
  KeptSeat s;
  if (!(in >> s.seat >> s.secret) || s.seat < 1 || s.seat > net::MAX_SEATS || !net::valid_secret(s.secret))
    return false;
  if (!(in >> s.code) || !net::valid_code(s.code)) s.code.clear();
  out = s;
  return true;
}

void keep_seat(const std::string& room, const KeptSeat& s) {
  const std::string file = seat_file(room);
  if (file.empty()) return;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = std::to_string(s.seat) + " " + s.secret + (s.code.empty() ? "" : " " + s.code) + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  if (!written) ::unlink(file.c_str());
}

}  // namespace vonde
