/*
 * Runs a small WebSocket server on the loopback address, plain or over TLS, for tests to script
 * from the server's side. A Server listens on a port the system picks, and each accepted client
 * becomes a Conn that owns its socket and TLS session. A Conn collects received bytes in one
 * buffer; the request and frame readers take whole units from its front, so the upgrade has to be
 * read before the first frame. Frames are built by hand, so a test can also send headers and
 * lengths that match no payload. The TLS certificates are made once per process, when first
 * needed.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "protocol/protocol.hpp"

namespace tarvoln::loopback {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("loopback server: " + what); }

// ---- the test certificate authority ----

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertFree>;

// Never returns an empty key: a failed generation throws.
Key new_key() {
  Key k(EVP_EC_gen("P-256"));
  if (!k) fail("key generation");
  return k;
}

void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // No configuration database is attached, so the values must be complete in themselves. The
  // issuer and the subject in the context are what "keyid" and "hash" are worked out from.
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) fail("certificate extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so this one remains ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for `key`, signed by `issuer_key` (self-signed when `issuer` is null).
Certificate make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, bool ca,
                      const char* alt_names, long serial) {
  Certificate cert(X509_new());
  // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago until a week ahead, counted from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  // The key has to be in place before the extensions, because the subject key identifier is a hash
  // of it.
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                             0);
  // A self-signed certificate is its own signer. Its subject name must be set by now, since the
  // next line copies it as the issuer name.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (ca) {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Only this branch reads alt_names, so an authority may pass null and a server certificate may
    // not.
    add_ext(cert.get(), signer, NID_subject_alt_name, alt_names);
    // Copied from the issuer's subject key identifier, so the issuer must have been made with the
    // `ca` branch first.
    add_ext(cert.get(), signer, NID_authority_key_identifier, "keyid");
  }
  // Signing comes last because the signature covers everything set above.
  if (!X509_sign(cert.get(), issuer_key, EVP_sha256())) fail("certificate signature");
  return cert;
}

struct Identity {
  Certificate cert;
  Key key;
};

// Three server identities for three outcomes: `trusted` has the right names and a signer found in
// ca_file, `misnamed` has the same signer but another host's name, and `untrusted` has the right
// names but a signer that is not in the file.
struct Authority {
  std::string ca_file;
  Identity trusted, misnamed, untrusted;
};

Authority& authority() {
  // Built by the first caller and kept until the process ends; the language makes other threads
  // wait for that first build.
  static Authority a = [] {
    Authority a;
    Key ca_key = new_key();
    Certificate ca = make_cert(ca_key.get(), "Tarvoln Test Authority", nullptr, ca_key.get(), true, nullptr, 1);
    // This authority's certificate is never written to ca_file, which is what makes `untrusted`
    // fail a check against that file.
    Key rogue_key = new_key();
    Certificate rogue = make_cert(rogue_key.get(), "Rogue Authority", nullptr, rogue_key.get(), true, nullptr, 1);

    a.trusted.key = new_key();
    a.trusted.cert = make_cert(a.trusted.key.get(), "localhost", ca.get(), ca_key.get(), false,
                               "DNS:localhost,IP:127.0.0.1", 2);
    a.misnamed.key = new_key();
    a.misnamed.cert =
        make_cert(a.misnamed.key.get(), "elsewhere.invalid", ca.get(), ca_key.get(), false, "DNS:elsewhere.invalid", 3);
    a.untrusted.key = new_key();
    a.untrusted.cert = make_cert(a.untrusted.key.get(), "localhost", rogue.get(), rogue_key.get(), false,
                                 "DNS:localhost,IP:127.0.0.1", 2);

    // The process id keeps test programs that run at the same time from overwriting each other's
    // file.
    auto dir = std::filesystem::temp_directory_path() / ("tarvoln-test-ca-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    a.ca_file = (dir / "ca.pem").string();
    FILE* f = std::fopen(a.ca_file.c_str(), "w");
    if (!f) fail("cannot write the authority's certificate");
    PEM_write_X509(f, ca.get());
    std::fclose(f);
    return a;
  }();
  return a;
}

// ---- sockets ----

bool wait_fd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Worked out anew on each pass: a 100 ms wait interrupted after 30 ms goes on for 70 ms. A
    // passed deadline is raised to 0, since a negative time-out would make poll wait forever, and
    // the one poll still finds data that is already there.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    // Also true when poll reports an error or a hang-up; the read that follows finds out which.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value of a header in a request head, by case-insensitive name.
std::optional<std::string> header(const std::string& head, std::string_view name) {
  // With the colon included, a longer header name that merely begins the same way does not match.
  const std::string want = lower(name) + ":";
  // Starting at the first line break skips the request line. The last header has no break after
  // it, because read_request cuts the head before the blank line, so `end` may be npos there.
  size_t pos = head.find("\r\n");
  while (pos != std::string::npos) {
    size_t start = pos + 2;
    size_t end = head.find("\r\n", start);
    std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (lower(line.substr(0, want.size())) == want) {
      std::string v = line.substr(want.size());
      v.erase(0, v.find_first_not_of(" \t"));
      // For a value of blanks alone, the line above has already emptied it; npos + 1 is then 0 and
      // the erase does nothing.
      v.erase(v.find_last_not_of(" \t") + 1);
      return v;
    }
    pos = end;
  }
  return std::nullopt;
}

}  // namespace

// ---- Conn ----

struct Conn::Impl {
  int fd = -1;
  SSL* ssl = nullptr;
  std::deque<uint8_t> in;  // received, not yet consumed; consumed from the front

  ~Impl() {
    // The session goes first because it uses the socket. SSL_set_fd leaves the descriptor with us,
    // so it needs its own close.
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }

  // Some bytes into `in`; false on end, error or time-out.
  bool fill(Clock::time_point deadline) {
    uint8_t buf[16384];
    for (;;) {
      if (fd < 0) return false;
      // OpenSSL may hold decrypted bytes from a record it has already read. poll cannot see those,
      // and waiting for the socket could time out with data at hand.
      if (!(ssl && SSL_pending(ssl) > 0) && !wait_fd(fd, POLLIN, deadline)) return false;
      if (ssl) {
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n > 0) {
          in.insert(in.end(), buf, buf + n);
          return true;
        }
        int err = SSL_get_error(ssl, n);
        // Not a failure: a record may have arrived only in part. The loop goes back to the wait,
        // which checks the deadline again.
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) continue;
        return false;
      }
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) {
        in.insert(in.end(), buf, buf + n);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
  }

  // On failure the bytes received so far stay in `in`, so a later call carries on from them.
  bool need(size_t n, Clock::time_point deadline) {
    while (in.size() < n)
      if (!fill(deadline)) return false;
    return true;
  }

  bool write(const uint8_t* p, size_t n) {
    // Goes on after a partial write until everything is out. With nothing to write it returns
    // true, even on a closed connection.
    while (n > 0) {
      if (fd < 0) return false;
      if (ssl) {
        int w = SSL_write(ssl, p, static_cast<int>(n));
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
      } else {
        // Without the flag, writing to a client that has gone would raise SIGPIPE.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
      }
    }
    return true;
  }
};

Conn::Conn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Conn::Conn(Conn&&) noexcept = default;
Conn& Conn::operator=(Conn&&) noexcept = default;
Conn::~Conn() = default;

std::optional<std::string> Conn::read_request(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::string have(impl_->in.begin(), impl_->in.end());
    if (auto end = have.find("\r\n\r\n"); end != std::string::npos) {
      std::string head(have.substr(0, end));
      // Drops the head and its four-byte terminator: with "GET / HTTP/1.1" and "Host: a", `end` is
      // 23 and 27 bytes go. Frames that came along with the request stay in the buffer for
      // read_frame.
      impl_->in.erase(impl_->in.begin(), impl_->in.begin() + static_cast<long>(end + 4));
      return head;
    }
    if (!impl_->fill(deadline)) return std::nullopt;
  }
}

std::string Conn::accept_key(std::string_view key) {
  // The key is used as the text it arrived as, not decoded, followed by the fixed GUID of the
  // WebSocket standard.
  std::string input = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha1(), nullptr);
  // A SHA-1 digest is 20 bytes, which gives 28 Base64 characters and the terminator
  // EVP_EncodeBlock adds, so 64 is enough.
  unsigned char out[64];
  int n = EVP_EncodeBlock(out, digest, static_cast<int>(len));
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

bool Conn::accept_upgrade(std::chrono::milliseconds timeout, std::span<const uint8_t> then) {
  auto head = read_request(timeout);
  if (!head) return false;
  // Qualified because the member function Conn::header would otherwise hide the free one.
  auto key = loopback::header(*head, "Sec-WebSocket-Key");
  if (!key) return false;
  std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Accept: " +
                       accept_key(*key) + "\r\n\r\n";
  // `then` goes out in the same write as the answer, so the client can receive the first frames
  // together with the end of the handshake.
  answer.append(then.begin(), then.end());
  return write(answer);
}

bool Conn::write(std::span<const uint8_t> bytes) { return impl_->write(bytes.data(), bytes.size()); }
bool Conn::write(std::string_view bytes) {
  return impl_->write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Never masked, the length in its shortest form.
std::vector<uint8_t> Conn::header(uint8_t op, uint64_t n, bool fin) {
  std::vector<uint8_t> f{static_cast<uint8_t>((fin ? 0x80 : 0) | op)};
  if (n < 126) {
    f.push_back(static_cast<uint8_t>(n));
  } else if (n <= 0xFFFF) {
    f.push_back(126);
    f.push_back(static_cast<uint8_t>(n >> 8));
    f.push_back(static_cast<uint8_t>(n));
  } else {
    f.push_back(127);
    for (int i = 7; i >= 0; --i) f.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
  return f;
}

std::vector<uint8_t> Conn::frame(uint8_t op, std::span<const uint8_t> payload, bool fin) {
  std::vector<uint8_t> f = header(op, payload.size(), fin);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

bool Conn::send_frame(uint8_t op, std::span<const uint8_t> payload, bool fin) {
  return write(std::span<const uint8_t>(frame(op, payload, fin)));
}

// Announces a payload without sending one; the caller writes as much or as little of it as the
// test needs.
bool Conn::send_header(uint8_t op, uint64_t length, bool fin) {
  return write(std::span<const uint8_t>(header(op, length, fin)));
}

uint64_t Conn::keep_sending(std::span<const uint8_t> chunk, uint64_t max_bytes, std::chrono::milliseconds stall) {
  // An empty chunk would never raise `sent`, and the loop below would not end.
  if (impl_->fd < 0 || chunk.empty()) return 0;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(stall).count();
  // Seconds and the rest in microseconds: 1500 ms becomes 1 and 500000. A stall of zero means no
  // time-out to the socket, so the writes would then wait without limit.
  timeval tv{static_cast<time_t>(us / 1'000'000), static_cast<suseconds_t>(us % 1'000'000)};
  ::setsockopt(impl_->fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // Counts whole chunks only: a chunk cut short by the stall is left out although part of it may
  // have gone. The last chunk can pass the limit, so 4096-byte chunks with a limit of 10000 end at
  // 12288.
  uint64_t sent = 0;
  while (sent < max_bytes && impl_->write(chunk.data(), chunk.size())) sent += chunk.size();
  timeval none{0, 0};
  ::setsockopt(impl_->fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  return sent;
}

namespace {
// Only a view: the text must live until the write is done.
std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
}  // namespace

bool Conn::send(const protocol::ServerMsg& msg) {
  auto bytes = protocol::encode(msg);
  return send_binary(bytes);
}
bool Conn::send_text(std::string_view text) { return send_frame(opcode::text, bytes_of(text)); }
bool Conn::send_ping(std::string_view payload) { return send_frame(opcode::ping, bytes_of(payload)); }
bool Conn::send_pong(std::string_view payload) { return send_frame(opcode::pong, bytes_of(payload)); }
bool Conn::send_close(uint16_t code, std::string_view reason) {
  // The code goes first, high byte first: 1000 is sent as 0x03, 0xE8.
  std::vector<uint8_t> p{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  p.insert(p.end(), reason.begin(), reason.end());
  return send_frame(opcode::close, p);
}
bool Conn::send_close_empty() { return send_frame(opcode::close, {}); }

// Nothing is consumed until the whole frame has arrived, so after a time-out the next call starts
// again at the same header.
std::optional<Frame> Conn::read_frame(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto& in = impl_->in;
  if (!impl_->need(2, deadline)) return std::nullopt;
  Frame f;
  f.fin = (in[0] & 0x80) != 0;
  f.opcode = in[0] & 0x0F;
  f.masked = (in[1] & 0x80) != 0;
  uint64_t len = in[1] & 0x7F;
  size_t head = 2;
  if (len == 126) {
    if (!impl_->need(4, deadline)) return std::nullopt;
    len = (uint64_t{in[2]} << 8) | in[3];
    head = 4;
  } else if (len == 127) {
    if (!impl_->need(10, deadline)) return std::nullopt;
    len = 0;
    // Each byte shifts the earlier ones up by eight bits, so the first one received ends as the
    // highest.
    for (int i = 0; i < 8; ++i) len = (len << 8) | in[2 + static_cast<size_t>(i)];
    head = 10;
  }
  // Stays zero for an unmasked frame, so the XOR below leaves its payload unchanged.
  uint8_t mask[4] = {0, 0, 0, 0};
  if (f.masked) {
    if (!impl_->need(head + 4, deadline)) return std::nullopt;
    for (size_t i = 0; i < 4; ++i) mask[i] = in[head + i];
    head += 4;
  }
  // Checked before waiting for the payload, so an announced length above 64 MiB fails at once
  // instead of being collected.
  if (len > (64u << 20)) return std::nullopt;
  if (!impl_->need(head + static_cast<size_t>(len), deadline)) return std::nullopt;
  f.payload.assign(in.begin() + static_cast<long>(head), in.begin() + static_cast<long>(head + len));
  for (size_t i = 0; i < f.payload.size(); ++i) f.payload[i] ^= mask[i % 4];
  in.erase(in.begin(), in.begin() + static_cast<long>(head + len));
  return f;
}

std::optional<protocol::ClientMsg> Conn::read_message(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // All skipped frames share one deadline. When it has passed, the zero time-out still lets
    // frames already in the buffer through.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto f = read_frame(std::max(left, std::chrono::milliseconds(0)));
    if (!f) return std::nullopt;
    if (f->opcode != opcode::binary) continue;
    auto m = protocol::decode<protocol::ClientMsg>(f->payload);
    // A message that cannot be decoded gives the same empty result as a time-out or a closed
    // connection.
    if (!m) return std::nullopt;
    return std::move(m).value();
  }
}

Tail Conn::read_to_close(std::chrono::milliseconds timeout) {
  Tail t;
  // The time-out starts anew for each frame, so the whole call may take longer than that. `close`
  // stays empty when the stream ends, stalls or holds a bad message before a close frame.
  while (auto f = read_frame(timeout)) {
    if (f->opcode == opcode::close) {
      t.close = std::move(f);
      break;
    }
    if (f->opcode != opcode::binary) continue;
    auto m = protocol::decode<protocol::ClientMsg>(f->payload);
    if (!m) break;
    t.messages.push_back(std::move(m).value());
  }
  return t;
}

bool Conn::wait_end(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    impl_->in.clear();
    if (impl_->fill(deadline)) continue;
    // fill fails both at the end of the stream and at the deadline; the clock tells them apart.
    // Everything received until then is thrown away.
    return Clock::now() < deadline;
  }
}

// Closes the sending direction alone, with no WebSocket close frame and no TLS close_notify before
// it; what the client still sends can be read.
void Conn::end() {
  if (impl_->fd < 0) return;
  ::shutdown(impl_->fd, SHUT_WR);
}

void Conn::reset() {
  if (impl_->fd < 0) return;
  // Lingering for zero seconds makes close drop unsent data and send a reset instead of an orderly
  // end.
  linger l{1, 0};
  ::setsockopt(impl_->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  if (impl_->ssl) {
    SSL_free(impl_->ssl);
    impl_->ssl = nullptr;
  }
  ::close(impl_->fd);
  // Marks the connection as gone: reads and writes fail from here on, and the destructor does not
  // close a descriptor number that may be in use again.
  impl_->fd = -1;
}

// ---- Server ----

struct Server::Impl {
  Options options;
  int listener = -1;
  uint16_t port = 0;
  SSL_CTX* ctx = nullptr;

  ~Impl() {
    // Each session holds its own reference to the context, so a Conn may outlive its Server.
    if (ctx) SSL_CTX_free(ctx);
    if (listener >= 0) ::close(listener);
  }
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  // OpenSSL writes to the socket without MSG_NOSIGNAL: a client that has gone must fail the
  // write, not kill the test.
  static const bool no_sigpipe = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)no_sigpipe;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("socket");
  // Stored at once, so that a later fail() lets Impl's destructor close it.
  impl_->listener = fd;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Set before listen, because accepted sockets take their buffer size from the listener.
  if (options.receive_buffer > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &options.receive_buffer, sizeof options.receive_buffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one, which getsockname reads back below.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("bind");
  if (::listen(fd, 16) != 0) fail("listen");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl_->port = ntohs(addr.sin_port);

  if (options.tls) {
    trust_test_ca();
    auto& a = authority();
    const Identity& id = options.cert == Cert::Trusted    ? a.trusted
                         : options.cert == Cert::Misnamed ? a.misnamed
                                                          : a.untrusted;
    impl_->ctx = SSL_CTX_new(TLS_server_method());
    if (!impl_->ctx || SSL_CTX_use_certificate(impl_->ctx, id.cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(impl_->ctx, id.key.get()) != 1)
      fail("TLS context");
  }
}

Server::~Server() = default;

uint16_t Server::port() const { return impl_->port; }

std::string Server::url(std::string_view path) const {
  // The TLS address uses the name "localhost", which the trusted certificate carries. `path` is
  // appended as it is, so it has to bring its own leading slash.
  return (impl_->options.tls ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(impl_->port) +
         std::string(path);
}

std::optional<Conn> Server::accept(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  if (!wait_fd(impl_->listener, POLLIN, deadline)) return std::nullopt;
  int fd = ::accept4(impl_->listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto c = std::make_unique<Conn::Impl>();
  // Owned from here on, so the early return after a failed handshake closes the socket as well.
  c->fd = fd;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (impl_->ctx) {
    // Bounded: a client that gives up mid-handshake must not hang the test.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    c->ssl = SSL_new(impl_->ctx);
    SSL_set_fd(c->ssl, fd);
    // Blocks while the handshake runs, so the client has to be making progress at the same time,
    // not after this call returns.
    if (SSL_accept(c->ssl) != 1) {
      // OpenSSL keeps its errors per thread, and a leftover one could make SSL_get_error misjudge
      // a later call on another connection.
      ERR_clear_error();
      return std::nullopt;
    }
  }
  return Conn(std::move(c));
}

// Must run before a client loads OpenSSL's default certificate locations, as that is when the
// variable is read. It replaces an existing value for the whole process.
void trust_test_ca() {
  static std::once_flag once;
  std::call_once(once, [] { ::setenv("SSL_CERT_FILE", authority().ca_file.c_str(), 1); });
}

uint16_t closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  // The port stays 0 from the initialization above, so the system picks a free one.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // bound, never listened: connecting there is refused
  return ntohs(addr.sin_port);
}

}  // namespace tarvoln::loopback
