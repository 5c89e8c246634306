/*
 * Runs tables of addresses through parse_target and redirect_target and checks the parts that come
 * out. Both return either a target or an error text, so each row settles which one it got before
 * reading it. The redirect table also uses parse_target to build its starting and expected
 * targets, so a change in parsing can fail that test too.
 */
#include "net/url.hpp"

#include <gtest/gtest.h>

namespace tarvoln::net {
namespace {

TEST(ParseTarget, WhatEachAddressNames) {
  struct Case {
    const char* url;
    bool tls;
    const char* host;
    uint16_t port;
    bool address;
    // The scheme's default port is left out: wss on 443 gives the bare name, wss on 8443 gives
    // game.example:8443. IPv6 brackets, which host drops, come back here, as in [::1]:9000.
    const char* host_header;
    const char* resource;
  };
  const Case cases[] = {
      {"ws://game.example", false, "game.example", 80, false, "game.example", "/"},
      {"wss://game.example/", true, "game.example", 443, false, "game.example", "/"},
      {"ws://game.example:80/play", false, "game.example", 80, false, "game.example", "/play"},
      {"wss://game.example:8443/a/b?x=1&y=2#frag", true, "game.example", 8443, false, "game.example:8443",
       "/a/b?x=1&y=2"},
      {"WSS://Game.Example:443", true, "Game.Example", 443, false, "Game.Example", "/"},
      {"ws://127.0.0.1:9000", false, "127.0.0.1", 9000, true, "127.0.0.1:9000", "/"},
      {"ws://[::1]:9000/x", false, "::1", 9000, true, "[::1]:9000", "/x"},
      {"wss://[2001:db8::7]", true, "2001:db8::7", 443, true, "[2001:db8::7]", "/"},
      {"ws://user:secret@game.example:81/", false, "game.example", 81, false, "game.example:81", "/"},
      {"ws://game.example:/", false, "game.example", 80, false, "game.example", "/"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.url);
    auto t = parse_target(k.url);
    // Stops the whole test at a refused row, because the checks below dereference t.
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->tls, k.tls);
    EXPECT_EQ(t->host, k.host);
    EXPECT_EQ(t->port, k.port);
    EXPECT_EQ(t->host_is_address, k.address);
    EXPECT_EQ(t->host_header, k.host_header);
    EXPECT_EQ(t->resource, k.resource);
  }
}

TEST(ParseTarget, RefusalsNeverRepeatTheAddress) {
  // Ports 0 and 65536 sit just outside the accepted range, and 12ab starts as a number but does
  // not end as one.
  const char* cases[] = {
      "http://game.example/",  "https://game.example/", "game.example:80",    "ws:///nohost",
      "ws://game.example:0/",  "ws://game.example:65536/", "ws://game.example:12ab/", "ws://secret@[v1.x]/",
      "ws://ga me.example/",   "",
  };
  for (const char* url : cases) {
    SCOPED_TRACE(url);
    auto t = parse_target(url);
    ASSERT_FALSE(t);
    EXPECT_FALSE(t.error().empty());
    // Text before the @ can be a credential, so the error must not quote it.
    EXPECT_EQ(t.error().find("secret"), std::string::npos);
    EXPECT_EQ(t.error().find("game.example"), std::string::npos);
  }
}

TEST(RedirectTarget, ResolvesAgainstTheCurrentAddressAndNeverStepsDownToCleartext) {
  struct Case {
    const char* from;
    const char* location;
    const char* url;  // null: refused
  };
  // "three" replaces the last segment of /one/two and drops ?q but keeps port 81, while
  // "//b.example:82/p" keeps only the scheme. Going from ws to wss is accepted, the reverse is
  // refused.
  const Case cases[] = {
      {"ws://a.example:81/one/two?q", "three", "ws://a.example:81/one/three"},
      {"ws://a.example:81/one/two", "/root?x=1", "ws://a.example:81/root?x=1"},
      {"ws://a.example/one", "//b.example:82/p", "ws://b.example:82/p"},
      {"ws://a.example/", "wss://b.example/secure", "wss://b.example/secure"},
      {"wss://a.example/", "wss://b.example/", "wss://b.example/"},
      {"wss://a.example/one", "two", "wss://a.example/two"},
      {"wss://a.example/", "ws://b.example/", nullptr},
      {"ws://a.example/", "https://b.example/", nullptr},
      {"ws://a.example/", "http://b.example/", nullptr},
      {"ws://a.example/", "ws://b.example:99999/", nullptr},
      {"ws://a.example/", "ws://bad host/", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.from) + " -> " + k.location);
    auto from = parse_target(k.from);
    ASSERT_TRUE(from);
    auto t = redirect_target(*from, k.location);
    if (k.url) {
      ASSERT_TRUE(t) << t.error();
      // Parsing the expected address lets the two targets be compared part by part.
      auto want = parse_target(k.url);
      ASSERT_TRUE(want);
      EXPECT_EQ(t->tls, want->tls);
      EXPECT_EQ(t->host, want->host);
      EXPECT_EQ(t->port, want->port);
      EXPECT_EQ(t->resource, want->resource);
    } else {
      EXPECT_FALSE(t);
    }
  }
}

}  // namespace
}  // namespace tarvoln::net
