// The browser's link to the online server: the page's own WebSocket. The browser delivers its
// messages only while the game yields; they wait in the page until the game asks for them.
// Only the browser build compiles this file.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "net/message.h"
#include "platform/net_link.h"
#include "platform/web_turn.h"

namespace vonde {

namespace {

// A game that waits for the others without sleeping (the headless runner) still lets the
// browser hand over what came this often.
constexpr double TURN_MS = 10;

// The page's side: each link is a WebSocket with the texts sent before it opened and the
// messages that came and were not yet taken. Strings come back in two calls: the bytes needed
// (0: none), then the copy.
EM_JS(int, page_link_open, (const char* url_text, int max_bytes), {
  const links = Module.vondeLinks || (Module.vondeLinks = {next: 1, error: ""});
  const url = UTF8ToString(url_text);
  let ws;
  try {
    ws = new WebSocket(url);
  } catch (e) {
    links.error = String(e && e.message || e);
    return 0;
  }
  ws.binaryType = 'arraybuffer';
  const id = links.next++;
  const link = links[id] = {ws: ws, out: [], inbox: [], open: true, opened: false, why: ""};
  const end = why => {
    if (!link.why) link.why = why;
    link.open = false;
    ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
    try { ws.close(1000); } catch (e) {}
  };
  link.end = end;
  ws.onopen = () => {
    link.opened = true;
    for (const t of link.out) ws.send(t);
    link.out = [];
  };
  ws.onmessage = e => {
    if (typeof e.data !== 'string') return end('the server sent a message that is not text');
    if (lengthBytesUTF8(e.data) > max_bytes) return end('the server sent a message over ' +
                                                        (max_bytes >> 20) + ' MiB');
    link.inbox.push(e.data);
  };
  ws.onclose = e => end(e.reason ? e.reason
                        : !link.opened ? 'no connection to ' + url
                        : e.code === 1000 ? 'closed by the server' : 'the connection was lost');
  return id;
});
EM_JS(void, page_link_send, (int id, const char* text), {
  const link = Module.vondeLinks[id];
  if (!link || !link.open) return;
  const t = UTF8ToString(text);
  if (link.opened && !link.out.length) link.ws.send(t);
  else link.out.push(t);
});
EM_JS(int, page_link_is_open, (int id), {
  const link = Module.vondeLinks[id];
  return link && link.open ? 1 : 0;
});
// which: 0 the next message (taken when copied), 1 why it closed, 2 why it did not open.
EM_JS(int, page_link_text, (int id, int which, char* to, int size), {
  const links = Module.vondeLinks, link = links[id];
  const t = which === 2 ? links.error : !link ? null : which === 1 ? link.why
          : link.inbox.length ? link.inbox[0] : null;
  if (t === null) return 0;
  const n = lengthBytesUTF8(t) + 1;
  if (to) {
    stringToUTF8(t, to, size);
    if (which === 0) link.inbox.shift();
  }
  return n;
});
EM_JS(void, page_link_close, (int id), {
  const link = Module.vondeLinks[id];
  if (!link) return;
  link.end('closed');
  delete Module.vondeLinks[id];
});

// Also for the messages' own zero bytes, if a server sent any: the length is the copy's.
bool page_text(int id, int which, std::string& text) {
  const int n = page_link_text(id, which, nullptr, 0);
  if (n <= 0) return false;
  std::vector<char> buf(static_cast<size_t>(n));
  page_link_text(id, which, buf.data(), n);
  text.assign(buf.data(), size_t(n - 1));
  return true;
}

class WebLink : public NetLink {
 public:
  explicit WebLink(int id) : id_(id) {}
  ~WebLink() override { page_link_close(id_); }

  void send(const std::string& text) override { page_link_send(id_, text.c_str()); }
  bool receive(std::string& text) override {
    if (page_text(id_, 0, text)) return true;
    if (page_turn_age_ms() < TURN_MS) return false;
    give_page_its_turn();
    return page_text(id_, 0, text);
  }
  bool is_open() const override { return page_link_is_open(id_) != 0; }
  std::string why_closed() const override {
    std::string why;
    page_text(id_, 1, why);
    return why;
  }

 private:
  const int id_;
};

EM_JS(void, page_keep_seat, (const char* room, int seat, const char* secret, const char* code), {
  try {
    sessionStorage.setItem('vonde-seat ' + UTF8ToString(room),
                           JSON.stringify({seat: seat, secret: UTF8ToString(secret), code: UTF8ToString(code)}));
  } catch (e) {}  // storage refused: a reload then joins as a newcomer
});
EM_JS(int, page_kept_seat, (const char* room, char* secret, int size, char* code, int code_size), {
  try {
    const v = JSON.parse(sessionStorage.getItem('vonde-seat ' + UTF8ToString(room)));
    if (!v || !Number.isInteger(v.seat) || typeof v.secret !== 'string') return 0;
    stringToUTF8(v.secret, secret, size);
    stringToUTF8(typeof v.code === 'string' ? v.code : '', code, code_size);
    return v.seat;
  } catch (e) {
    return 0;
  }
});

}  // namespace

std::unique_ptr<NetLink> open_link(const std::string& url, std::string& error) {
  if (url.rfind("ws://", 0) != 0 && url.rfind("wss://", 0) != 0) {
    error = "not a ws:// or wss:// address: " + url;
    return nullptr;
  }
  const int id = page_link_open(url.c_str(), int(net::MAX_SERVER_MESSAGE_BYTES));
  if (id == 0) {
    page_text(0, 2, error);
    error = url + ": " + error;
    return nullptr;
  }
  return std::make_unique<WebLink>(id);
}

// In the tab's own storage: a reload comes back to the seat, another tab is another player.
void keep_seat(const std::string& room, const KeptSeat& seat) {
  page_keep_seat(room.c_str(), seat.seat, seat.secret.c_str(), seat.code.c_str());
}

bool kept_seat(const std::string& room, KeptSeat& out) {
  char secret[net::SECRET_HEX + 1] = {}, code[net::CODE_LETTERS + 1] = {};
  const int seat = page_kept_seat(room.c_str(), secret, int(sizeof secret), code, int(sizeof code));
  if (seat < 1 || seat > net::MAX_SEATS || !net::valid_secret(secret)) return false;
  out = {seat, secret, net::valid_code(code) ? code : ""};
  return true;
}

}  // namespace vonde
