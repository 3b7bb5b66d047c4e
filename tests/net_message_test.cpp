// The online messages' codec: every type reads back as written, and every message of the wrong
// size, shape or version is refused with the fault the server closes the connection for.
#include <gtest/gtest.h>

#include "net/message.h"

namespace vonde::net {
namespace {

// 32 lower-case hex digits, the form decode takes for a secret: the fault table below has 31
// digits and upper-case digits refused.
const std::string SECRET = "0123456789abcdef0123456789abcdef";

// Each message is encoded, decoded and encoded again. Comparing the two texts avoids comparing
// fields type by type, but it can't show a field that both directions treat wrongly in the same
// way, so one batch at the end is checked field by field.
TEST(NetMessage, EveryTypeReadsBackAsWritten) {
  // Bob alone sets the fourth field (77), so seats with and without it go through the same round
  // trip. Seat 3 shows that a free seat may have an empty name.
  const std::vector<SeatInfo> seats = {{1, "Ann", "here"}, {2, "Bob", "gone", 77}, {3, "", "free"},
                                       {4, "Cyd", "computer"}};
  // The list holds edge values too: 18446744073709551615 is the largest 64-bit unsigned number,
  // and a batch may have no events at all. Seat 0 in Joined goes with an empty secret, while the
  // fault table has seat 1 with an empty secret refused.
  const std::vector<Message> messages = {
      Create{"Ann", "vonde recording 1\nversion 0.1.0\nseed 7\noptions\nargs\n"},
      Join{"ABCDEF", "Bob"},
      Join{"ABCDEF", "Cy", 125},  // with the colour wished
      Join{"", "Di"},             // no code: the server's one open room
      Rejoin{"ZZZZZZ", 4, SECRET},
      Watch{"QWERTY"},
      Batch{2, 18446744073709551615ull, {"61 move 320 241.5", "61 press left"}},
      Batch{1, 0, {}},
      Hash{3, "0123456789abcdef"},
      SeatTo{3, "adept"},
      Ping{},
      Pong{},
      Room{"ABCDEF", 1, SECRET},
      Joined{"ABCDEF", 2, SECRET, "vonde recording 1\n", {"900 turn 1", "61 key space"}, seats},
      Joined{"ABCDEF", 0, "", "h", {}, {}},
      Seats{seats},
      Desync{5, "fedcba9876543210"},
      Refused{"not your turn"},
  };
  for (const Message& m : messages) {
    std::string text = encode(m);
    // The server's size limit is passed because the list mixes both directions; without it decode
    // uses the smaller limit for clients. The ASSERT ends the test on a fault, before a message
    // that was not read is looked at.
    Decoded d = decode(text, MAX_SERVER_MESSAGE_BYTES);
    ASSERT_EQ(d.fault, Fault::NONE) << text << ": " << d.detail;
    EXPECT_EQ(d.message.index(), m.index()) << text;
    EXPECT_EQ(encode(d.message), text);
    // This leans on the order of the alternatives in Message: those up to and including Ping are
    // the ones a client sends. A new client message has to stand before Ping there, or this line
    // fails for it.
    EXPECT_EQ(from_client(m), m.index() <= Message(Ping{}).index()) << text;
  }
  // What is read is the fields themselves, not only their text.
  Batch b = std::get<Batch>(decode(R"({"v":1,"t":"batch","seat":3,"upto":77,"events":["9 key a"],"x":[1]})").message);
  // This text is written by hand and not by encode. Its extra key "x" must be ignored, so a
  // message may carry fields the reader doesn't know.
  EXPECT_EQ(b.seat, 3);
  EXPECT_EQ(b.upto, 77u);
  EXPECT_EQ(b.events, std::vector<std::string>{"9 key a"});
}

// Both the fault and its detail are compared. The detail is the name of the bad field, or the
// unknown type's own text; when the type is no string, as with 7, it stays empty.
TEST(NetMessage, EveryFaultIsTold) {
  struct Case {
    std::string text;
    Fault fault;
    std::string detail;
  };
  // A short name for splicing into the raw strings below, which stop just before the secret's
  // value; the "\"}" after it closes the value and the object.
  const std::string s = SECRET;
  // Numbers must be written as plain integers: 1.0, 2.0 and 1e3 are refused although their values
  // are whole. An upto of 18446744073709551616 is one above the largest that fits, and must be
  // refused, not wrapped to 0. An empty join code is a fault here, yet Join{"", "Di"} survives the
  // round trip above, so encode can't write a missing code as an empty string.
  const Case cases[] = {
      {"", Fault::NOT_JSON, ""},
      {"{\"v\":1,\"t\":\"ping\"", Fault::NOT_JSON, ""},
      {"[1,2]", Fault::NOT_JSON, ""},
      {"\"ping\"", Fault::NOT_JSON, ""},
      {"{\"v\":1,\"t\":\"ping\"}\xff", Fault::NOT_JSON, ""},
      {R"({"t":"ping"})", Fault::VERSION, ""},
      {R"({"v":2,"t":"ping"})", Fault::VERSION, ""},
      {R"({"v":"1","t":"ping"})", Fault::VERSION, ""},
      {R"({"v":1.0,"t":"ping"})", Fault::VERSION, ""},
      {R"({"v":1})", Fault::UNKNOWN_TYPE, ""},
      {R"({"v":1,"t":7})", Fault::UNKNOWN_TYPE, ""},
      {R"({"v":1,"t":"teleport"})", Fault::UNKNOWN_TYPE, "teleport"},
      {R"({"v":1,"t":"PING"})", Fault::UNKNOWN_TYPE, "PING"},
      {R"({"v":1,"t":"create","header":"h"})", Fault::BAD_FIELD, "name"},
      {R"({"v":1,"t":"create","name":"","header":"h"})", Fault::BAD_FIELD, "name"},
      {R"({"v":1,"t":"create","name":"seventeen letters","header":"h"})", Fault::BAD_FIELD, "name"},
      {R"({"v":1,"t":"create","name":"A\u0007n","header":"h"})", Fault::BAD_FIELD, "name"},
      {R"({"v":1,"t":"create","name":"Ann","header":""})", Fault::BAD_FIELD, "header"},
      {R"({"v":1,"t":"join","code":"abcdef","name":"Bob"})", Fault::BAD_FIELD, "code"},
      {R"({"v":1,"t":"join","code":"ABCDE","name":"Bob"})", Fault::BAD_FIELD, "code"},
      {R"({"v":1,"t":"join","code":"","name":"Bob"})", Fault::BAD_FIELD, "code"},
      {R"({"v":1,"t":"watch","code":"ABCDEFG"})", Fault::BAD_FIELD, "code"},
      {R"({"v":1,"t":"rejoin","code":"ABCDEF","seat":0,"secret":")" + s + "\"}", Fault::BAD_FIELD, "seat"},
      {R"({"v":1,"t":"rejoin","code":"ABCDEF","seat":5,"secret":")" + s + "\"}", Fault::BAD_FIELD, "seat"},
      {R"({"v":1,"t":"rejoin","code":"ABCDEF","seat":2.0,"secret":")" + s + "\"}", Fault::BAD_FIELD, "seat"},
      {R"({"v":1,"t":"rejoin","code":"ABCDEF","seat":2,"secret":")" + s.substr(1) + "\"}", Fault::BAD_FIELD, "secret"},
      {R"({"v":1,"t":"rejoin","code":"ABCDEF","seat":2,"secret":"0123456789ABCDEF0123456789ABCDEF"})", Fault::BAD_FIELD, "secret"},
      {R"({"v":1,"t":"batch","seat":1,"upto":-1,"events":[]})", Fault::BAD_FIELD, "upto"},
      {R"({"v":1,"t":"batch","seat":1,"upto":1e3,"events":[]})", Fault::BAD_FIELD, "upto"},
      {R"({"v":1,"t":"batch","seat":1,"upto":18446744073709551616,"events":[]})", Fault::BAD_FIELD, "upto"},
      {R"({"v":1,"t":"batch","seat":1,"upto":3})", Fault::BAD_FIELD, "events"},
      {R"({"v":1,"t":"batch","seat":1,"upto":3,"events":"3 key a"})", Fault::BAD_FIELD, "events"},
      {R"({"v":1,"t":"batch","seat":1,"upto":3,"events":["3 key a",4]})", Fault::BAD_FIELD, "events"},
      {R"({"v":1,"t":"batch","seat":1,"upto":3,"events":[""]})", Fault::BAD_FIELD, "events"},
      {R"({"v":1,"t":"batch","seat":1,"upto":3,"events":["3 key a\n4 key b"]})", Fault::BAD_FIELD, "events"},
      {R"({"v":1,"t":"batch","seat":-3,"upto":3,"events":[]})", Fault::BAD_FIELD, "seat"},
      {R"({"v":1,"t":"hash","round":1,"hash":"0123456789abcde"})", Fault::BAD_FIELD, "hash"},
      {R"({"v":1,"t":"hash","round":-1,"hash":"0123456789abcdef"})", Fault::BAD_FIELD, "round"},
      {R"({"v":1,"t":"seat","seat":2,"to":"wizard"})", Fault::BAD_FIELD, "to"},
      {R"({"v":1,"t":"joined","code":"ABCDEF","seat":1,"secret":"","header":"","lines":[],"seats":[]})", Fault::BAD_FIELD, "secret"},
      {R"({"v":1,"t":"seats","seats":[{"seat":1,"name":"Ann","state":"asleep"}]})", Fault::BAD_FIELD, "seats"},
      {R"({"v":1,"t":"seats","seats":[{"seat":9,"name":"Ann","state":"here"}]})", Fault::BAD_FIELD, "seats"},
      {R"({"v":1,"t":"join","code":"ABCDEF","name":"Bob","colour":31})", Fault::BAD_FIELD, "colour"},
      {R"({"v":1,"t":"join","code":"ABCDEF","name":"Bob","colour":"red"})", Fault::BAD_FIELD, "colour"},
      {R"({"v":1,"t":"seats","seats":[{"seat":1,"name":"Ann","state":"here","colour":126}]})", Fault::BAD_FIELD, "seats"},
  };
  for (const Case& c : cases) {
    // The default limit is enough for the server's messages in the table too, since they are
    // short; decode doesn't refuse a type for its direction.
    Decoded d = decode(c.text);
    EXPECT_EQ(d.fault, c.fault) << c.text;
    EXPECT_EQ(d.detail, c.detail) << c.text;
  }
}

// The limit itself is still allowed and one byte more is not.
TEST(NetMessage, SixtyFourKibibytesIsTheMostAClientMaySend) {
  // Builds a valid batch of exactly `bytes` bytes by filling the ignored "pad" value. size() - 2
  // is the place just before the closing quote and brace. `bytes` must not be below the length of
  // the bare text, or the unsigned subtraction wraps to a huge count.
  auto batch_of = [](size_t bytes) {
    std::string text = R"({"v":1,"t":"batch","seat":1,"upto":3,"events":["3 key a"],"pad":""})";
    text.insert(text.size() - 2, bytes - text.size(), 'x');
    return text;
  };
  EXPECT_EQ(decode(batch_of(MAX_MESSAGE_BYTES)).fault, Fault::NONE);
  EXPECT_EQ(decode(batch_of(MAX_MESSAGE_BYTES + 1)).fault, Fault::TOO_BIG);
  // The text just refused is read under the server's limit, so its size alone was the fault.
  EXPECT_EQ(decode(batch_of(MAX_MESSAGE_BYTES + 1), MAX_SERVER_MESSAGE_BYTES).fault, Fault::NONE);
  // Deep nesting is only a large message, not a crash.
  EXPECT_EQ(decode(std::string(40000, '[') + std::string(40000, ']')).fault, Fault::TOO_BIG);
  // These 60000 bytes are under the limit, so unlike the 80000 above they get past the size check.
  // The answer is NOT_JSON as for "[1,2]": a message has to be an object.
  EXPECT_EQ(decode(std::string(30000, '[') + std::string(30000, ']')).fault, Fault::NOT_JSON);
}

}  // namespace
}  // namespace vonde::net
