/*
 * Turns address text into a Target the connection code can use, or an error text. Both public
 * functions parse first and then share one checker, target_of, so a redirect's destination passes
 * the same scheme, host and port checks as a first address. A redirect resolves against the url
 * kept in the previous Target, so a chain of hops works by passing each result back in.
 */
#include "net/url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>
#include <charconv>

namespace tarvoln::net {

namespace urls = boost::urls;

namespace {

Result<Target, std::string> target_of(const urls::url_view& u) {
  Target t;
  switch (u.scheme_id()) {
    case urls::scheme::ws: t.tls = false; break;
    case urls::scheme::wss: t.tls = true; break;
    default: return Err{std::string("unsupported scheme (only ws and wss)")};
  }
  switch (u.host_type()) {
    case urls::host_type::ipv4:
    case urls::host_type::ipv6: t.host_is_address = true; break;
    case urls::host_type::name: break;
    default: return Err{std::string("unsupported host")};
  }
  t.host = u.host_address();
  if (t.host.empty()) return Err{std::string("address has no host")};

  // A missing port, or a bare colon after the host, leaves this default in place.
  const uint16_t standard = t.tls ? 443 : 80;
  t.port = standard;
  const auto port = u.port();
  if (!port.empty()) {
    unsigned long n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // Overflow sets ec; the range test refuses 0 and 65536.
    if (ec != std::errc() || end != port.data() + port.size() || n == 0 || n > 65535)
      return Err{std::string("invalid port")};
    t.port = static_cast<uint16_t>(n);
  }

  t.host_header = u.host_type() == urls::host_type::ipv6 ? "[" + t.host + "]" : t.host;
  if (t.port != standard) t.host_header += ":" + std::to_string(t.port);
  t.resource = u.encoded_path();
  // After an authority the path is empty or absolute; the parser lets "host:12ab/" through as
  // port 12 and path "ab/".
  if (!t.resource.empty() && t.resource[0] != '/') return Err{std::string("invalid address")};
  if (t.resource.empty()) t.resource = "/";
  // True for a bare "?" too, so "/a?" keeps its question mark.
  if (u.has_query()) {
    t.resource += '?';
    t.resource += u.encoded_query();
  }
  t.url = u.buffer();
  return t;
}

}  // namespace

Result<Target, std::string> parse_target(std::string_view url) {
  auto u = urls::parse_uri(url);
  if (!u) return Err{"invalid address: " + u.error().message()};
  return target_of(*u);
}

Result<Target, std::string> redirect_target(const Target& from, std::string_view location) {
  auto ref = urls::parse_uri_reference(location);
  if (!ref) return Err{"invalid redirect location: " + ref.error().message()};
  auto base = urls::parse_uri(from.url);
  if (!base) return Err{"invalid address: " + base.error().message()};
  urls::url dest;
  if (auto r = urls::resolve(*base, *ref, dest); !r) return Err{"invalid redirect location: " + r.error().message()};
  auto t = target_of(dest);
  if (!t) return Err{"redirect refused: " + t.error()};
  // Checked after resolving, because a relative location takes its scheme from the base; ws to wss
  // is allowed.
  if (from.tls && !t->tls) return Err{std::string("redirect from wss to ws refused")};
  return t;
}

}  // namespace tarvoln::net
