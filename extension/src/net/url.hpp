#pragma once
// Server addresses: what a ws or wss URL names, and where a redirect leads.
//
// Error texts never repeat the address: it can carry user information.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tarvoln::net {

struct Target {
  bool tls = false;
  std::string host;         // for name resolution: an IPv6 address without brackets
  uint16_t port = 0;
  bool host_is_address = false;  // an IP literal: no server name is sent in TLS
  std::string host_header;  // host, bracketed for IPv6, with the port unless it is the default
  std::string resource;     // path and query, at least "/"
  std::string url;          // the whole address, the base a relative redirect resolves against
};

Result<Target, std::string> parse_target(std::string_view url);

// Where a redirect's Location leads from `from`; a relative location resolves against it.
// Refuses a scheme other than ws and wss, and a step down from wss to ws.
Result<Target, std::string> redirect_target(const Target& from, std::string_view location);

}  // namespace tarvoln::net
