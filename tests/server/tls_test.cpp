// The server over TLS and the game's wss:// link, on loopback, with certificates made for the
// run by the openssl command: a room over TLS, and each wrong pairing refused with its reason
// in one line on both sides.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "net/message.h"
#include "platform/net_link.h"
#include "server/server.h"
#include "tests/server/certificate.h"
#include "tests/test_support.h"

namespace vonde::test {
namespace {

using namespace std::chrono_literals;

// The version is pasted in when the test is compiled, so the header a client sends with Create
// carries the version of the build under test.
const std::string HEADER = "vonde recording 1\nversion " VONDE_VERSION "\nseed 7\noptions --players 2\nargs\nevents\n";

// The certificates are static and shared by the whole suite, while the folder, the server and its
// log belong to one test. A test calls start(), opens a link to the port it returns, sends a
// Create and reads what comes back with next_message(). The tests that loop over cases drop the
// server at the end of a round, so no server outlives its case.
class TlsTest : public ::testing::Test {
 protected:
  // One set for the whole run: the link reads the authorities it trusts once.
  static void SetUpTestSuite() {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    certs_ = new fs::path(fs::temp_directory_path() / ("vonde_tls_certs_" + std::to_string(getpid())));
    fs::remove_all(*certs_);
    fs::create_directories(*certs_);
    // The first failure skips the remaining certificates and leaves made_ false, which SetUp()
    // then turns into a failure of the test about to run.
    made_ = make_certificate(*certs_, "trusted", "127.0.0.1") && make_certificate(*certs_, "stranger", "127.0.0.1") &&
            make_certificate(*certs_, "elsewhere", "elsewhere.example");
    // OpenSSL takes its default authorities from this variable, so it has to be set before the
    // first link is opened. The other two certificates are not in the file it names.
    setenv("SSL_CERT_FILE", (*certs_ / "trusted.pem").c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*certs_, ignored);
    delete certs_;
  }
  void SetUp() override {
    // A fatal failure in SetUp() makes GoogleTest skip the test's body, so no test goes on without
    // its certificates.
    ASSERT_TRUE(made_) << "openssl could not make the test's certificates";
    dir_ = fresh_folder("tls");
  }
  void TearDown() override {
    // The server goes first, because its log callback points at this fixture and it was given dir_
    // as its folder.
    server_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A server with `cert` ("" for plain WebSocket); its port, or -1 with error_.
  int start(const std::string& cert, const std::string& key = "") {
    server::Options o;
    o.dir = dir_.string();
    o.game = FAKE_REFEREE;
    // With an empty name both paths stay unset, which is how a plain server is asked for.
    if (!cert.empty()) {
      o.cert = cert;
      // Cutting four characters turns "x/trusted.pem" into "x/trusted" and then "x/trusted.key",
      // so a name given without a key must end in a four-character suffix.
      o.key = key.empty() ? cert.substr(0, cert.size() - 4) + ".key" : key;
    }
    // The server may log while the test is reading, so the callback and log() take the same mutex,
    // and log() hands out a copy.
    o.log = [this](const std::string& l) {
      std::lock_guard<std::mutex> g(log_mutex_);
      log_ += l + "\n";
    };
    server_ = std::make_unique<server::Server>(o);
    const int port = server_->start();
    error_ = server_->error();
    return port;
  }
  std::string cert(const char* name) { return (*certs_ / (std::string(name) + ".pem")).string(); }
  std::string log() {
    std::lock_guard<std::mutex> g(log_mutex_);
    return log_;
  }

  static fs::path* certs_;
  static bool made_;
  fs::path dir_;
  std::unique_ptr<server::Server> server_;
  std::string error_;
  std::mutex log_mutex_;
  std::string log_;
};
fs::path* TlsTest::certs_ = nullptr;
bool TlsTest::made_ = false;

// The next message, waiting a bounded time; nothing once the link has closed.
std::optional<std::string> next_message(NetLink& link) {
  std::string text;
  // 500 rounds of 10 ms make about five seconds. Asking for a message before asking whether the
  // link is open lets one that is already waiting be returned.
  for (int i = 0; i < 500; ++i) {
    if (link.receive(text)) return text;
    if (!link.is_open()) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

TEST_F(TlsTest, APlayerMakesARoomOverTls) {
  const int port = start(cert("trusted"));
  ASSERT_GT(port, 0) << error_;
  std::string error;
  auto link = open_link("wss://127.0.0.1:" + std::to_string(port) + "/", error);
  ASSERT_TRUE(link) << error;
  link->send(net::encode(net::Create{"Ann", HEADER}));
  auto reply = next_message(*link);
  ASSERT_TRUE(reply) << link->why_closed();
  net::Decoded d = net::decode(*reply, net::MAX_SERVER_MESSAGE_BYTES);
  ASSERT_TRUE(std::holds_alternative<net::Room>(d.message)) << *reply;
  EXPECT_EQ(std::get<net::Room>(d.message).seat, 1);
}

TEST_F(TlsTest, AWrongPairingIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    const char* server_cert;  // "" plain
    const char* scheme;
    const char* client_says;
    const char* server_logs;  // "" nothing asked of the log
  };
  // Both sides are matched by a fragment of their line, and the second case leaves open which
  // reason follows the refusal.
  const Case cases[] = {
      {"a certificate nobody vouches for", "stranger", "wss", "certificate is refused: self-signed certificate",
       "refused: TLS handshake failed"},
      {"a certificate for another name", "elsewhere", "wss", "certificate is refused", "refused: TLS handshake failed"},
      {"plain WebSocket to a TLS server", "trusted", "ws", "(if it takes TLS: wss://)",
       "refused: not TLS (this server takes wss:// only)"},
      {"TLS to a plain server", "", "wss", "at the TLS handshake (does it take TLS? ws:// is plain)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int port = start(*c.server_cert ? cert(c.server_cert) : "");
    ASSERT_GT(port, 0) << error_;
    std::string error;
    auto link = open_link(std::string(c.scheme) + "://127.0.0.1:" + std::to_string(port) + "/", error);
    // A link is expected even in the pairings that fail: the refusal shows later, as a closed link
    // with its reason in why_closed().
    ASSERT_TRUE(link) << error;
    link->send(net::encode(net::Create{"Ann", HEADER}));
    EXPECT_FALSE(next_message(*link));
    const std::string why = link->why_closed();
    EXPECT_NE(why.find(c.client_says), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    // The server may write its line after the client has seen the close, so the log gets up to two
    // seconds. An empty server_logs is found at position 0, which ends the wait at once and passes
    // the check below.
    for (int i = 0; i < 200 && log().find(c.server_logs) == std::string::npos; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_NE(log().find(c.server_logs), std::string::npos) << log();
    link.reset();
    server_.reset();
  }
}

// The host's link to its own server takes the certificate it serves, whoever vouches for it and
// whatever name it bears, and no other.
TEST_F(TlsTest, AHostsOwnLinkTakesItsOwnCertificateAlone) {
  // The first two are certificates that open_link() refuses. In the third the server shows the one
  // SSL_CERT_FILE vouches for, and it is still refused because it is not the host's own.
  const struct {
    const char* served;
    const char* own;
    bool taken;
  } cases[] = {
      {"stranger", "stranger", true},
      {"elsewhere", "elsewhere", true},
      {"trusted", "stranger", false},
      {"stranger", "trusted", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.served) + " served, " + c.own + " own");
    const int port = start(cert(c.served));
    ASSERT_GT(port, 0) << error_;
    std::string error;
    auto link = open_own_link("wss://127.0.0.1:" + std::to_string(port) + "/", cert(c.own), error);
    ASSERT_TRUE(link) << error;
    link->send(net::encode(net::Create{"Ann", HEADER}));
    auto reply = next_message(*link);
    EXPECT_EQ(bool(reply), c.taken) << link->why_closed();
    if (!c.taken) {
      EXPECT_NE(link->why_closed().find("certificate is refused"), std::string::npos) << link->why_closed();
    }
    link.reset();
    server_.reset();
  }
  std::string error;
  // No server is needed here: an unreadable certificate file gives a null link and an error
  // straight away, unlike a refused certificate, which shows once the link has closed.
  EXPECT_FALSE(open_own_link("wss://127.0.0.1:1/", (dir_ / "missing.pem").string(), error));
  EXPECT_EQ(error, "TLS: no certificate in " + (dir_ / "missing.pem").string());
}

TEST_F(TlsTest, AServerWithFilesItCannotUseSaysWhichInOneLine) {
  write_file(dir_ / "garbage.pem", std::string("not a certificate\n"));
  struct Case {
    std::string cert, key, says;
  };
  // The third case pairs two good files that do not belong together, and the message is expected
  // to name the key.
  const Case cases[] = {
      {(dir_ / "missing.pem").string(), cert("trusted").substr(0, cert("trusted").size() - 4) + ".key",
       "TLS: the certificate " + (dir_ / "missing.pem").string() + ": "},
      {(dir_ / "garbage.pem").string(), cert("trusted").substr(0, cert("trusted").size() - 4) + ".key",
       "TLS: the certificate " + (dir_ / "garbage.pem").string() + ": "},
      {cert("trusted"), cert("stranger").substr(0, cert("stranger").size() - 4) + ".key",
       "TLS: the key " + cert("stranger").substr(0, cert("stranger").size() - 4) + ".key: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(start(c.cert, c.key), -1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the reason that follows the file's name is left open.
    EXPECT_EQ(error_.rfind(c.says, 0), 0u) << error_;
    EXPECT_EQ(error_.find('\n'), std::string::npos) << error_;
    server_.reset();
  }
}

}  // namespace
}  // namespace vonde::test
