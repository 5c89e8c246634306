#pragma once
// An in-process WebSocket server on 127.0.0.1 for tests, written on raw TCP (and OpenSSL for
// TLS) so that it can misbehave on cue: answer the upgrade wrongly, send any frame, stop reading,
// end the TCP stream or reset it.
//
// Everything is blocking and meant to be driven from one test thread while the client runs on its
// own network thread. Every wait has a time limit, so a broken client fails a test instead of
// hanging it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages.hpp"

namespace tarvoln::loopback {

using namespace std::chrono_literals;

namespace opcode {
inline constexpr uint8_t continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9, pong = 0xA;
}

struct Frame {
  uint8_t opcode = 0;
  bool fin = true;
  bool masked = false;
  std::vector<uint8_t> payload;
};

// The certificate a TLS server presents.
enum class Cert : uint8_t {
  Trusted,   // issued by the test authority for localhost and 127.0.0.1
  Misnamed,  // issued by the test authority, for another name
  Untrusted  // for localhost, issued by an authority nobody trusts
};

struct Options {
  bool tls = false;
  Cert cert = Cert::Trusted;
  // A small receive buffer on accepted sockets, so a server that stops reading fills up quickly.
  int receive_buffer = 0;
};

// The client's messages up to its close frame, and that frame; none when the stream ended first.
struct Tail {
  std::vector<protocol::ClientMsg> messages;
  std::optional<Frame> close;
};

class Conn {
 public:
  Conn(Conn&&) noexcept;
  Conn& operator=(Conn&&) noexcept;
  ~Conn();

  // The client's request head, up to and without the empty line.
  std::optional<std::string> read_request(std::chrono::milliseconds timeout = 5s);
  // Reads the upgrade request and answers 101 with the accept key it calls for, followed in the
  // same write by `then`; false when no well-formed upgrade request came.
  bool accept_upgrade(std::chrono::milliseconds timeout = 5s, std::span<const uint8_t> then = {});
  // The Sec-WebSocket-Accept value for a request's key.
  static std::string accept_key(std::string_view key);

  // A server frame's bytes, or its header alone announcing any length (in the 64-bit form past
  // 16 bits, so that lengths the protocol forbids can be sent too), to be written at once.
  static std::vector<uint8_t> frame(uint8_t opcode, std::span<const uint8_t> payload, bool fin = true);
  static std::vector<uint8_t> header(uint8_t opcode, uint64_t length, bool fin = true);

  bool write(std::span<const uint8_t> bytes);
  bool write(std::string_view bytes);
  bool send_frame(uint8_t opcode, std::span<const uint8_t> payload, bool fin = true);
  bool send_binary(std::span<const uint8_t> payload) { return send_frame(opcode::binary, payload); }
  // A frame header alone, as `header` makes it.
  bool send_header(uint8_t opcode, uint64_t length, bool fin = true);
  // Writes `chunk` again and again until a write fails (the client has gone), a write makes no
  // progress for `stall` (the client reads no more) or `max_bytes` are out; returns the bytes
  // written.
  uint64_t keep_sending(std::span<const uint8_t> chunk, uint64_t max_bytes, std::chrono::milliseconds stall = 2s);
  bool send(const protocol::ServerMsg& msg);
  bool send_text(std::string_view text);
  bool send_ping(std::string_view payload);
  bool send_pong(std::string_view payload);
  // A close frame with a code and reason, or with no payload at all.
  bool send_close(uint16_t code, std::string_view reason);
  bool send_close_empty();

  // The next frame from the client, unmasked; none on time-out, end of stream or error.
  std::optional<Frame> read_frame(std::chrono::milliseconds timeout = 5s);
  // The next binary frame decoded as a client message, skipping control frames.
  std::optional<protocol::ClientMsg> read_message(std::chrono::milliseconds timeout = 5s);
  // Binary frames decoded as client messages up to and with the close frame, control frames skipped.
  Tail read_to_close(std::chrono::milliseconds timeout = 5s);
  // Whether the client ends the stream (or resets it) within the time, reading and discarding.
  bool wait_end(std::chrono::milliseconds timeout = 5s);

  // The TCP end without a close frame (for TLS, without close notification).
  void end();
  // A reset instead of an orderly end.
  void reset();

 private:
  friend class Server;
  struct Impl;
  explicit Conn(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Server {
 public:
  explicit Server(Options options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  uint16_t port() const;
  // ws://127.0.0.1:port/path, or wss://localhost:port/path so that the name is checked.
  std::string url(std::string_view path = "/") const;
  // The next connection, TLS handshake done; none on time-out or a failed handshake.
  std::optional<Conn> accept(std::chrono::milliseconds timeout = 5s);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes the test certificate authority (once per process) and points SSL_CERT_FILE at it, so a
// client that loads the system's default roots trusts it. Call before any client starts.
void trust_test_ca();

// A port on 127.0.0.1 where nothing listens.
uint16_t closed_port();

}  // namespace tarvoln::loopback
