// The connection itself, on Boost.Beast over Asio and OpenSSL. The only translation unit that
// sees Beast: it compiles slowly.
//
// Everything runs asynchronously on one io_context owned by the network thread. A synchronous
// read that times out leaves a Beast stream failed for good, so instead one read is always
// outstanding and never cancelled, writes are issued beside it, and a message the client queues
// wakes the writer at once. Between the WebSocket layer and the stream under it sits a watch of
// our own: it checks each frame header the server sends as the bytes arrive, and times every
// write, the WebSocket layer's own answers included.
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
#include <functional>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <variant>

#include "net/frames.hpp"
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

// What the watch below the WebSocket layer found wrong with the server's frames.
class FrameCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "tarvoln.frames"; }
  std::string message(int ev) const override {
    switch (static_cast<FrameMeter::Fault>(ev)) {
      case FrameMeter::Fault::too_large:
        return "frame too large";
      case FrameMeter::Fault::length_top_bit:
        return "The WebSocket frame length had its top bit set";
      case FrameMeter::Fault::control_too_long:
        return "The WebSocket control frame size was invalid";
      case FrameMeter::Fault::none:
        break;
    }
    return "frame fault";
  }
};

const FrameCategory& frame_category() {
  static const FrameCategory c;
  return c;
}

// When the write under way began, if one is; `started` is told of each.
struct WriteClock {
  int writes = 0;
  Clock::time_point since{};
  std::function<void()> started;
};

// The stream under the WebSocket layer, passed through: every byte the server sends is fed to a
// FrameMeter on its way up. Once armed (the upgrade done), a read hands up only what comes before
// the header of a frame at fault, and the next read fails with the fault, so the WebSocket layer
// delivers every message completed before it and never asks for the offending frame's payload.
// Until then a read hands up nothing past the upgrade answer, holding the rest back: frames to be
// looked at once armed, or the body of an answer that refused the upgrade. Every write, whoever
// makes it, is on the clock.
template <class Next>
class Watched {
 public:
  using executor_type = typename Next::executor_type;
  using next_layer_type = Next;

  template <class... Args>
  explicit Watched(Args&&... args) : next_(std::forward<Args>(args)...), meter_(protocol::MAX_MESSAGE) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  Next& next_layer() noexcept { return next_; }
  const Next& next_layer() const noexcept { return next_; }

  // From now on the server's bytes are frames.
  void arm() { armed_ = true; }
  const FrameMeter& meter() const { return meter_; }

  WriteClock& clock() { return clock_; }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_compose<Token, void(error_code, std::size_t)>(ReadOp<Buffers>{*this, buffers}, token, next_);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return asio::async_compose<Token, void(error_code, std::size_t)>(WriteOp<Buffers>{*this, buffers}, token, next_);
  }

  template <class Handler>
  friend void async_teardown(beast::role_type role, Watched& s, Handler&& handler) {
    using websocket::async_teardown;
    async_teardown(role, s.next_, std::forward<Handler>(handler));
  }

 private:
  template <class Buffers>
  struct ReadOp {
    Watched& s;
    Buffers buffers;
    enum class Step : uint8_t { start, read, held, failed } step = Step::start;

    template <class Self>
    void operator()(Self& self, error_code ec = {}, std::size_t n = 0) {
      switch (step) {
        case Step::start:
          // What needs no reading is still handed over later, never inside this call.
          if (!s.held_.empty()) {
            step = Step::held;
          } else if (s.armed_ && s.meter_.fault() != FrameMeter::Fault::none) {
            step = Step::failed;
          } else {
            step = Step::read;
            s.next_.async_read_some(buffers, std::move(self));
            return;
          }
          asio::post(s.next_.get_executor(), std::move(self));
          return;
        case Step::failed:
          self.complete(s.fault_error(), 0);
          return;
        case Step::held: {
          n = asio::buffer_copy(buffers, asio::buffer(s.held_));
          s.held_.erase(s.held_.begin(), s.held_.begin() + static_cast<std::ptrdiff_t>(n));
          break;
        }
        case Step::read:
          if (ec) {
            self.complete(ec, n);
            return;
          }
          break;
      }
      if (!s.armed_) {
        // Before the upgrade is done: the answer's head alone goes up, and past it whatever the
        // answer holds, untouched.
        if (s.meter_.past_answer()) {
          self.complete(ec, n);
          return;
        }
        const std::size_t head = s.pass(buffers, n, true);
        s.hold(buffers, head, n);
        self.complete(ec, head);
        return;
      }
      const std::size_t clean = s.pass(buffers, n, false);
      if (clean == 0 && n > 0) {
        self.complete(s.fault_error(), 0);
        return;
      }
      self.complete(ec, clean);
    }
  };

  // Feeds the first `n` bytes of `buffers` to the meter; how many of them may go up.
  template <class Buffers>
  std::size_t pass(const Buffers& buffers, std::size_t n, bool stop_after_answer) {
    std::size_t passed = 0;
    for (auto it = asio::buffer_sequence_begin(buffers); n > 0 && it != asio::buffer_sequence_end(buffers); ++it) {
      const asio::const_buffer b(*it);
      const std::size_t take = std::min(n, b.size());
      const std::size_t ok =
          meter_.pass(std::span<const uint8_t>(static_cast<const uint8_t*>(b.data()), take), stop_after_answer);
      passed += ok;
      if (ok < take) break;
      n -= take;
    }
    return passed;
  }

  // Keeps bytes `from` to `to` of `buffers` for the reads to come; nothing is held then, as a read
  // that finds bytes held takes them instead of reading.
  template <class Buffers>
  void hold(const Buffers& buffers, std::size_t from, std::size_t to) {
    if (from >= to) return;
    beast::buffers_suffix<Buffers> rest(buffers);
    rest.consume(from);
    held_.resize(to - from);
    asio::buffer_copy(asio::buffer(held_), rest, to - from);
  }

  error_code fault_error() const { return error_code(static_cast<int>(meter_.fault()), frame_category()); }

  template <class Buffers>
  struct WriteOp {
    Watched& s;
    Buffers buffers;
    bool started = false;

    template <class Self>
    void operator()(Self& self, error_code ec = {}, std::size_t n = 0) {
      if (!started) {
        started = true;
        ++s.clock_.writes;
        s.clock_.since = Clock::now();
        if (s.clock_.started) s.clock_.started();
        s.next_.async_write_some(buffers, std::move(self));
        return;
      }
      --s.clock_.writes;
      self.complete(ec, n);
    }
  };

  Next next_;
  FrameMeter meter_;
  bool armed_ = false;
  std::vector<uint8_t> held_;  // read from the server, not yet handed up
  WriteClock clock_;
};

using PlainWs = websocket::stream<Watched<beast::tcp_stream>>;
using TlsWs = websocket::stream<Watched<beast::ssl_stream<beast::tcp_stream>>>;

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

template <class Ws>
auto& watch(Ws& ws) {
  return ws.next_layer();
}

class Link : public std::enable_shared_from_this<Link> {
 public:
  Link(asio::io_context& io, std::string url, Receiver<protocol::ClientMsg>& commands, Sender<NetEvent>& events,
       const Limits& limits)
      : io_(io), url_(std::move(url)), commands_(commands), events_(events), limits_(limits),
        write_timer_(io), close_timer_(io), abandon_timer_(io), read_buf_(protocol::MAX_MESSAGE + 1) {}

  void start() { spawn(main()); }

  // Something was queued, or the client went: start the writer unless it runs already.
  void wake() {
    if (!open_ || writer_running_ || ended_) return;
    writer_running_ = true;
    visit_ws([&](auto& ws) { spawn(writer(ws)); });
  }

  // The library is going: what was queued goes out and the link closes as if the client had
  // dropped it, but only until the close limit; then whatever is still under way is abandoned.
  void stop() {
    if (running_ == 0 || stopping_) return;
    stopping_ = true;
    closing_ = true;
    std::weak_ptr<Link> weak = weak_from_this();
    abandon_timer_.expires_after(limits_.close);
    abandon_timer_.async_wait([weak](const error_code& e) {
      if (auto s = weak.lock(); s && !e) s->io_.stop();
    });
    wake();
  }

  Result<Unit, std::string> result() const {
    if (failure_) return Err{*failure_};
    return Unit{};
  }

 private:
  // Runs one task of the link; once none is left, nothing may keep the io_context waiting.
  void spawn(asio::awaitable<void> task) {
    ++running_;
    asio::co_spawn(io_, std::move(task), [self = shared_from_this()](std::exception_ptr e) {
      if (e) self->fault(e);
      if (--self->running_ == 0) self->settle();
    });
  }

  void settle() {
    write_timer_.cancel();
    close_timer_.cancel();
    abandon_timer_.cancel();
    close_socket();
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

  template <class F>
  void visit_ws(F&& f) {
    if (auto* p = std::get_if<std::unique_ptr<PlainWs>>(&ws_)) {
      f(**p);
    } else if (auto* t = std::get_if<std::unique_ptr<TlsWs>>(&ws_)) {
      f(**t);
    }
  }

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
    auto& tls = watch(*ws).next_layer();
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
      watch(ws).arm();
      ws.set_option(websocket::stream_base::timeout{limits_.close, websocket::stream_base::none(), false});
      ws.binary(true);
      ws.auto_fragment(false);
      // The watch below ends the link at the header of a frame that takes a message past the
      // cap; this is only a second guard.
      ws.read_message_max(protocol::MAX_MESSAGE);
      ws.control_callback([this, &ws](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::close) on_close_frame(close_reason(ws));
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
    clock_ = &watch(ws).clock();
    clock_->started = [this] { watch_writes(); };
    const protocol::ClientMsg hello = protocol::ClientMsg::Hello{protocol::PROTOCOL_VERSION};
    if (!co_await write_one(ws, protocol::encode(hello))) co_return;
    events_.send(NetEvent::Connected{});
    open_ = true;
    writer_running_ = true;
    spawn(reader(ws));
    co_await writer(ws);
  }

  // Sends until the queue is empty, then ends; the next queued message starts it again (wake),
  // so an idle link waits on nothing but its read. Once the client has gone, whatever it queued
  // before still goes out, in order, and then the close frame.
  //
  // Every message is its own frame and write; when several wait, the socket is corked meanwhile
  // so they leave in as few packets as fit, and uncorked after the last.
  template <class Ws>
  asio::awaitable<void> writer(Ws& ws) {
    auto self = shared_from_this();
    std::deque<protocol::ClientMsg> batch;
    while (!ended_) {
      const bool gone = commands_.take_all(batch);
      if (batch.empty()) {
        if (gone || closing_) co_await close_gracefully(ws);
        break;
      }
      const bool corked = batch.size() > 1 && cork(ws, true);
      while (!batch.empty() && !ended_) {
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
    error_code ec;
    co_await ws.async_write(asio::buffer(bytes), with(ec));
    if (ec) {
      finish_failed("send failed: " + error_text(ec));
      co_return false;
    }
    co_return !ended_;
  }

  // One timer watches every write, ours and the WebSocket layer's answers alike: armed by a
  // write when it is not armed, it re-arms itself for the write under way at its expiry and stops
  // when none is, so a write costs no timer update.
  void watch_writes() {
    if (watchdog_armed_ || ended_ || !clock_) return;
    watchdog_armed_ = true;
    std::weak_ptr<Link> weak = weak_from_this();
    write_timer_.expires_at(clock_->since + limits_.write);
    write_timer_.async_wait([weak](const error_code& e) {
      if (auto s = weak.lock()) s->on_watchdog(e);
    });
  }

  void on_watchdog(const error_code& e) {
    watchdog_armed_ = false;
    if (e || ended_ || clock_->writes == 0) return;
    if (Clock::now() - clock_->since >= limits_.write) {
      finish_failed("send failed: timed out");
      return;
    }
    watch_writes();
  }

  template <class Ws>
  asio::awaitable<void> reader(Ws& ws) {
    auto self = shared_from_this();
    for (;;) {
      std::size_t total = 0;
      error_code ec;
      do {
        if (total == read_buf_.size()) {
          // Unreachable while the watch holds the cap; never spin on an empty buffer.
          finish_failed("bad message from server: " + protocol::text(protocol::CodecError::too_large(total)));
          co_return;
        }
        total += co_await ws.async_read_some(asio::buffer(read_buf_.data() + total, read_buf_.size() - total),
                                             with(ec));
      } while (!ec && !ws.is_message_done());
      if (ended_) co_return;
      if (ec) {
        finish_failed(read_failure(ws, ec));
        co_return;
      }
      if (ws.got_text()) continue;
      auto msg = protocol::decode<protocol::ServerMsg>(std::span<const uint8_t>(read_buf_.data(), total));
      if (!msg) {
        finish_failed("bad message from server: " + protocol::text(msg.error()));
        co_return;
      }
      if (!events_.send(NetEvent::Message{std::move(msg).value()})) {
        // Nobody hears any more: close once what was queued before has gone out.
        closing_ = true;
        wake();
        co_return;
      }
    }
  }

  static std::string frame_failure(const FrameMeter& meter) {
    if (meter.fault() == FrameMeter::Fault::too_large)
      return "bad message from server: " + protocol::text(protocol::CodecError::too_large(meter.announced()));
    return frame_category().message(static_cast<int>(meter.fault()));
  }

  template <class Ws>
  static std::string close_reason(Ws& ws) {
    const auto& cr = ws.reason();
    if (cr.code == websocket::close_code::none) return "server closed the connection";
    return std::string(cr.reason.data(), cr.reason.size());
  }

  template <class Ws>
  std::string read_failure(Ws& ws, const error_code& ec) const {
    if (ec.category() == frame_category()) return frame_failure(watch(ws).meter());
    if (ec == websocket::error::closed) return close_reason(ws);
    if (closed_error(ec)) return "connection closed";
    return error_text(ec);
  }

  // The server's close frame: the end is reported at once. The WebSocket layer answers it and
  // waits for the TCP end; that wait is bounded and keeps nobody waiting.
  void on_close_frame(std::string reason) {
    if (ended_) return;  // the answer to our own close
    ended_ = true;
    failure_ = reason;
    write_timer_.cancel();
    commands_.close();
    events_.send(NetEvent::Disconnected{std::move(reason)});
    events_.close();
    bound_close();
  }

  void bound_close() {
    std::weak_ptr<Link> weak = weak_from_this();
    close_timer_.expires_after(limits_.close);
    close_timer_.async_wait([weak](const error_code& e) {
      if (e) return;
      if (auto s = weak.lock()) s->close_socket();
    });
  }

  // The end the client asked for: a close frame without code or reason, the server's answer
  // awaited for a bounded time.
  template <class Ws>
  asio::awaitable<void> close_gracefully(Ws& ws) {
    if (ended_) co_return;
    ended_ = true;
    write_timer_.cancel();
    bound_close();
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
  asio::steady_timer abandon_timer_;
  // Room for one byte past the cap: a message at the cap whose last frame is still to come (an
  // empty one, say) still has somewhere to be read to, and only the watch says "too large".
  std::vector<uint8_t> read_buf_;
  std::optional<ssl::context> tls_;
  std::variant<std::monostate, std::unique_ptr<PlainWs>, std::unique_ptr<TlsWs>> ws_;
  WriteClock* clock_ = nullptr;
  int running_ = 0;  // tasks under way
  bool watchdog_armed_ = false;
  bool open_ = false;  // Hello sent: the writer may run
  bool writer_running_ = false;
  bool closing_ = false;   // close once the queue is drained, whether or not the client has gone
  bool stopping_ = false;  // the library is going
  bool ended_ = false;
  std::optional<std::string> failure_;
};

}  // namespace

Result<Unit, std::string> run(const std::string& url, Receiver<protocol::ClientMsg>& commands,
                              Sender<NetEvent>& events, const Limits& limits, Control& control) {
  Result<Unit, std::string> result = Unit{};
  {
    asio::io_context io(1);
    auto link = std::make_shared<Link>(io, url, commands, events, limits);
    std::weak_ptr<Link> weak = link;
    const auto stop = [&io, weak] {
      asio::post(io, [weak] {
        if (auto s = weak.lock()) s->stop();
      });
    };
    // A stop that came before the link began still gives it the close limit.
    const bool stopped_already = !control.install(stop);
    commands.on_ready([&io, weak] {
      asio::post(io, [weak] {
        if (auto s = weak.lock()) s->wake();
      });
    });
    link->start();
    if (stopped_already) stop();
    try {
      io.run();
    } catch (...) {
      // A handler threw outside any task: nothing of the link can be trusted to go on.
      if (!control.stop_requested()) result = Err{std::string("network failure")};
    }
    control.uninstall();
    commands.close();
    if (!control.stop_requested() && result) result = link->result();
    link.reset();
  }
  return result;
}

}  // namespace tarvoln::net::detail
