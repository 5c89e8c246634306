// The connection itself, on Boost.Beast over Asio and OpenSSL. The only translation unit that
// sees Beast: it compiles slowly.
//
// Everything runs asynchronously on one io_context owned by the network thread. A synchronous
// read that times out leaves a Beast stream failed for good, so instead one read is always
// outstanding and never cancelled, writes are issued beside it, and a message the client queues
// wakes the writer at once.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <variant>

#include "net/link.hpp"
#include "net/url.hpp"
#include "protocol/protocol.hpp"

namespace tarvoln::net::detail {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using beast::error_code;

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

auto with(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

// The read errors that say the connection ended without anything worse to report. A TLS peer
// that goes without its close notification ends the same way as a plain TCP end.
bool closed_error(const error_code& ec) {
  return ec == asio::error::eof || ec == ssl::error::stream_truncated || ec == asio::error::bad_descriptor ||
         ec == asio::error::not_connected || ec == asio::error::operation_aborted;
}

std::string error_text(const error_code& ec) {
  if (ec == beast::error::timeout) return "timed out";
  return ec.message();
}

// What one handshake attempt came to.
struct Attempt {
  bool ok = false;
  std::string error;                    // when not ok and not redirected
  std::optional<std::string> location;  // a redirect
};

class Link : public std::enable_shared_from_this<Link> {
 public:
  Link(asio::io_context& io, std::string url, Receiver<protocol::ClientMsg>& commands, Sender<NetEvent>& events,
       const Limits& limits)
      : io_(io), url_(std::move(url)), commands_(commands), events_(events), limits_(limits),
        write_timer_(io), close_timer_(io), read_buf_(protocol::MAX_MESSAGE) {}

  asio::awaitable<void> main() {
    auto self = shared_from_this();
    if (auto failed = co_await open()) {
      finish_failed("could not connect: " + *failed);
      co_return;
    }
    if (auto* p = std::get_if<std::unique_ptr<PlainWs>>(&ws_)) {
      co_await session(**p);
    } else if (auto* t = std::get_if<std::unique_ptr<TlsWs>>(&ws_)) {
      co_await session(**t);
    }
  }

  // Something was queued: start the writer unless it runs already.
  void wake() {
    if (!open_ || writer_running_ || ended_) return;
    auto self = shared_from_this();
    const auto start = [&](auto& ws) {
      writer_running_ = true;
      asio::co_spawn(io_, writer(ws), [self](std::exception_ptr e) {
        if (e) self->fault(e);
      });
    };
    if (auto* p = std::get_if<std::unique_ptr<PlainWs>>(&ws_)) {
      start(**p);
    } else if (auto* t = std::get_if<std::unique_ptr<TlsWs>>(&ws_)) {
      start(**t);
    }
  }

  void fault(std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      finish_failed(x.what());
    } catch (...) {
      finish_failed("network failure");
    }
  }

  Result<Unit, std::string> result() const {
    if (failure_) return Err{*failure_};
    return Unit{};
  }

 private:
  // ---- the open ----

  asio::awaitable<std::optional<std::string>> open() {
    auto parsed = parse_target(url_);
    if (!parsed) co_return parsed.error();
    Target target = std::move(*parsed);
    const auto deadline = Clock::now() + limits_.open;
    for (int redirects = 0;; ++redirects) {
      Attempt a = co_await attempt(target, deadline);
      if (a.ok) co_return std::nullopt;
      if (!a.location) co_return a.error;
      if (redirects == 3) co_return std::string("too many redirects");
      auto next = redirect_target(target, *a.location);
      if (!next) co_return next.error();
      target = std::move(*next);
    }
  }

  asio::awaitable<Attempt> attempt(const Target& t, Clock::time_point deadline) {
    error_code ec;
    // Shared with the guard's handler, which may still be queued after this frame is gone.
    auto resolver = std::make_shared<tcp::resolver>(io_);
    auto expired = std::make_shared<bool>(false);
    asio::steady_timer guard(io_);
    guard.expires_at(deadline);
    guard.async_wait([resolver, expired](const error_code& e) {
      if (e) return;
      *expired = true;
      resolver->cancel();
    });
    auto endpoints = co_await resolver->async_resolve(t.host, std::to_string(t.port), with(ec));
    guard.cancel();
    if (*expired) co_return Attempt{false, "timed out", {}};
    if (ec) co_return Attempt{false, ec.message(), {}};

    if (!t.tls) {
      auto ws = std::make_unique<PlainWs>(io_);
      auto& tcp_stream = beast::get_lowest_layer(*ws);
      tcp_stream.expires_at(deadline);
      co_await tcp_stream.async_connect(endpoints, with(ec));
      if (ec) co_return Attempt{false, error_text(ec), {}};
      Attempt a = co_await upgrade(*ws, t, deadline);
      if (a.ok) ws_ = std::move(ws);
      co_return a;
    }

    if (!tls_) tls_.emplace(make_tls_context());
    auto ws = std::make_unique<TlsWs>(io_, *tls_);
    auto& tcp_stream = beast::get_lowest_layer(*ws);
    tcp_stream.expires_at(deadline);
    co_await tcp_stream.async_connect(endpoints, with(ec));
    if (ec) co_return Attempt{false, error_text(ec), {}};
    auto& tls = ws->next_layer();
    // A server name is a DNS name; an IP literal is checked against the certificate's addresses.
    if (!t.host_is_address && !SSL_set_tlsext_host_name(tls.native_handle(), t.host.c_str()))
      co_return Attempt{false, "could not set the TLS server name", {}};
    tls.set_verify_mode(ssl::verify_peer);
    tls.set_verify_callback(ssl::host_name_verification(t.host));
    co_await tls.async_handshake(ssl::stream_base::client, with(ec));
    if (ec) co_return Attempt{false, error_text(ec), {}};
    Attempt a = co_await upgrade(*ws, t, deadline);
    if (a.ok) ws_ = std::move(ws);
    co_return a;
  }

  static ssl::context make_tls_context() {
    ssl::context ctx(ssl::context::tls_client);
    ctx.set_default_verify_paths();
    ctx.set_verify_mode(ssl::verify_peer);
    SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION);
    return ctx;
  }

  template <class Ws>
  asio::awaitable<Attempt> upgrade(Ws& ws, const Target& t, Clock::time_point deadline) {
    // The WebSocket layer keeps its own time from here on.
    beast::get_lowest_layer(ws).expires_never();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    ws.set_option(websocket::stream_base::timeout{std::max(left, std::chrono::milliseconds(1)),
                                                  websocket::stream_base::none(), false});
    websocket::response_type res;
    error_code ec;
    co_await ws.async_handshake(res, t.host_header, t.resource, with(ec));
    if (!ec) {
      ws.set_option(websocket::stream_base::timeout{limits_.close, websocket::stream_base::none(), false});
      ws.binary(true);
      ws.auto_fragment(false);
      // The size cap is applied while the message arrives, so its full length can be told.
      ws.read_message_max(0);
      // After the server's close frame Beast answers it and waits for the TCP end; bound that wait.
      ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::close) on_close_frame();
      });
      error_code ignored;
      beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
      co_return Attempt{true, {}, {}};
    }
    if (ec == websocket::error::upgrade_declined) {
      const unsigned status = res.result_int();
      if (status >= 300 && status <= 399) {
        auto it = res.find(http::field::location);
        if (it == res.end() || it->value().empty())
          co_return Attempt{false, fmt::format("redirect without a location (status {})", status), {}};
        co_return Attempt{false, {}, std::string(it->value())};
      }
      co_return Attempt{false, fmt::format("the server refused the upgrade (status {})", status), {}};
    }
    co_return Attempt{false, error_text(ec), {}};
  }

  // ---- the connection ----

  template <class Ws>
  asio::awaitable<void> session(Ws& ws) {
    auto self = shared_from_this();
    const protocol::ClientMsg hello = protocol::ClientMsg::Hello{protocol::PROTOCOL_VERSION};
    if (!co_await write_one(ws, protocol::encode(hello))) co_return;
    events_.send(NetEvent::Connected{});
    asio::co_spawn(io_, reader(ws), [self](std::exception_ptr e) {
      if (e) self->fault(e);
    });
    open_ = true;
    writer_running_ = true;
    co_await writer(ws);
  }

  // Sends until the queue is empty, then ends; the next queued message starts it again (wake),
  // so an idle link waits on nothing but its read.
  //
  // Every message is its own frame and write; when several wait, the socket is corked meanwhile
  // so they leave in as few packets as fit, and uncorked after the last.
  template <class Ws>
  asio::awaitable<void> writer(Ws& ws) {
    auto self = shared_from_this();
    std::deque<protocol::ClientMsg> batch;
    while (!ended_) {
      if (!commands_.take_all_while_open(batch)) {
        co_await close_gracefully(ws);
        break;
      }
      if (batch.empty()) break;
      const bool corked = batch.size() > 1 && cork(ws, true);
      while (!batch.empty() && !ended_) {
        // Not one more message once the client has dropped its end.
        if (!commands_.sender_alive()) {
          batch.clear();
          break;
        }
        auto bytes = protocol::encode(batch.front());
        batch.pop_front();
        if (!co_await write_one(ws, std::move(bytes))) break;
      }
      if (corked && !ended_) cork(ws, false);
    }
    writer_running_ = false;
  }

  template <class Ws>
  static bool cork(Ws& ws, bool on) {
#ifdef TCP_CORK
    const int v = on ? 1 : 0;
    return ::setsockopt(beast::get_lowest_layer(ws).socket().native_handle(), IPPROTO_TCP, TCP_CORK, &v,
                        sizeof v) == 0;
#else
    (void)ws;
    (void)on;
    return false;
#endif
  }

  // False when the link has ended, by this write or otherwise.
  template <class Ws>
  asio::awaitable<bool> write_one(Ws& ws, std::vector<uint8_t> bytes) {
    write_started_ = Clock::now();
    writing_ = true;
    watch_writes();
    error_code ec;
    co_await ws.async_write(asio::buffer(bytes), with(ec));
    writing_ = false;
    if (ec) {
      finish_failed("send failed: " + error_text(ec));
      co_return false;
    }
    co_return !ended_;
  }

  // One timer watches every write: armed by a write when it is not armed, it re-arms itself for
  // the write under way at its expiry and stops when none is, so a write costs no timer update.
  void watch_writes() {
    if (watchdog_armed_) return;
    watchdog_armed_ = true;
    std::weak_ptr<Link> weak = weak_from_this();
    write_timer_.expires_at(write_started_ + limits_.write);
    write_timer_.async_wait([weak](const error_code& e) {
      if (auto s = weak.lock()) s->on_watchdog(e);
    });
  }

  void on_watchdog(const error_code& e) {
    watchdog_armed_ = false;
    if (e || ended_ || !writing_) return;
    if (Clock::now() - write_started_ >= limits_.write) {
      finish_failed("send failed: timed out");
      return;
    }
    watch_writes();
  }

  template <class Ws>
  asio::awaitable<void> reader(Ws& ws) {
    auto self = shared_from_this();
    std::array<uint8_t, 16384> sink;
    for (;;) {
      // Count the whole message, but keep no more than the largest one accepted.
      uint64_t total = 0;
      error_code ec;
      do {
        auto dst = total < read_buf_.size()
                       ? asio::buffer(read_buf_.data() + total, read_buf_.size() - static_cast<size_t>(total))
                       : asio::buffer(sink);
        total += co_await ws.async_read_some(dst, with(ec));
      } while (!ec && !ws.is_message_done());
      if (ended_) co_return;
      if (ec) {
        finish_failed(read_failure(ws, ec));
        co_return;
      }
      if (ws.got_text()) continue;
      if (total > protocol::MAX_MESSAGE) {
        finish_failed("bad message from server: " + protocol::text(protocol::CodecError::too_large(total)));
        co_return;
      }
      auto msg = protocol::decode<protocol::ServerMsg>(std::span<const uint8_t>(read_buf_.data(), total));
      if (!msg) {
        finish_failed("bad message from server: " + protocol::text(msg.error()));
        co_return;
      }
      if (!events_.send(NetEvent::Message{std::move(msg).value()})) {
        co_await close_gracefully(ws);
        co_return;
      }
    }
  }

  void on_close_frame() {
    close_received_ = true;
    std::weak_ptr<Link> weak = weak_from_this();
    close_timer_.expires_after(limits_.close);
    close_timer_.async_wait([weak](const error_code& e) {
      if (e) return;
      if (auto s = weak.lock()) s->close_socket();
    });
  }

  template <class Ws>
  std::string read_failure(Ws& ws, const error_code& ec) const {
    // Once a close frame came, its reason holds whatever the TCP end that followed looked like.
    if (ec == websocket::error::closed || close_received_) {
      const auto& cr = ws.reason();
      if (cr.code == websocket::close_code::none) return "server closed the connection";
      return std::string(cr.reason.data(), cr.reason.size());
    }
    if (closed_error(ec)) return "connection closed";
    return error_text(ec);
  }

  // The end the client asked for: a close frame without code or reason, the server's answer
  // awaited for a bounded time.
  template <class Ws>
  asio::awaitable<void> close_gracefully(Ws& ws) {
    if (ended_) co_return;
    ended_ = true;
    write_timer_.cancel();
    std::weak_ptr<Link> weak = weak_from_this();
    close_timer_.expires_after(limits_.close);
    close_timer_.async_wait([weak](const error_code& e) {
      if (e) return;
      if (auto s = weak.lock()) s->close_socket();
    });
    error_code ec;
    co_await ws.async_close(websocket::close_code::none, with(ec));
    close_timer_.cancel();
    close_socket();
  }

  void finish_failed(std::string reason) {
    if (ended_) return;
    ended_ = true;
    failure_ = std::move(reason);
    write_timer_.cancel();
    close_timer_.cancel();
    close_socket();
  }

  void close_socket() {
    std::visit(
        [](auto& p) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, std::monostate>) {
            if (p) beast::get_lowest_layer(*p).close();
          }
        },
        ws_);
  }

  asio::io_context& io_;
  std::string url_;
  Receiver<protocol::ClientMsg>& commands_;
  Sender<NetEvent>& events_;
  Limits limits_;
  asio::steady_timer write_timer_;
  asio::steady_timer close_timer_;
  std::vector<uint8_t> read_buf_;
  std::optional<ssl::context> tls_;
  std::variant<std::monostate, std::unique_ptr<PlainWs>, std::unique_ptr<TlsWs>> ws_;
  Clock::time_point write_started_{};
  bool writing_ = false;
  bool watchdog_armed_ = false;
  bool open_ = false;  // Hello sent: the writer may run
  bool writer_running_ = false;
  bool ended_ = false;
  bool close_received_ = false;
  std::optional<std::string> failure_;
};

}  // namespace

Result<Unit, std::string> run(const std::string& url, Receiver<protocol::ClientMsg>& commands,
                              Sender<NetEvent>& events, const Limits& limits, Control& control) {
  Result<Unit, std::string> result = Unit{};
  {
    asio::io_context io(1);
    auto link = std::make_shared<Link>(io, url, commands, events, limits);
    // A stop abandons whatever is under way: the io_context's end releases it all.
    if (!control.install([&io] { io.stop(); })) {
      commands.close();
      return Unit{};
    }
    std::weak_ptr<Link> weak = link;
    commands.on_ready([&io, weak] {
      asio::post(io, [weak] {
        if (auto s = weak.lock()) s->wake();
      });
    });
    asio::co_spawn(io, link->main(), [link](std::exception_ptr e) {
      if (e) link->fault(e);
    });
    try {
      io.run();
    } catch (...) {
      link->fault(std::current_exception());
    }
    control.uninstall();
    commands.close();
    if (!control.stop_requested()) result = link->result();
    link.reset();
  }
  return result;
}

}  // namespace tarvoln::net::detail
