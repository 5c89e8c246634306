// The round trip through the network thread: queue -> socket -> loopback echo server -> event
// queue, for one message at a time (median and p99) and for a burst of 10,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "loopback_server.hpp"
#include "net/net.hpp"

namespace {

using namespace tarvoln;
using Clock = std::chrono::steady_clock;

// Answers every binary frame with one small server message, until the client closes.
class Echo {
 public:
  explicit Echo(bool tls) : server_(loopback::Options{.tls = tls}) {
    thread_ = std::thread([this] {
      auto c = server_.accept();
      if (!c || !c->accept_upgrade()) return;
      const auto payload = protocol::encode(protocol::ServerMsg(protocol::ServerMsg::Notice{"pong"}));
      std::vector<uint8_t> reply{0x82, static_cast<uint8_t>(payload.size())};
      reply.insert(reply.end(), payload.begin(), payload.end());
      // Every frame already received is answered in one write, so the server costs the client
      // as little as it can.
      std::vector<uint8_t> out;
      for (;;) {
        auto f = c->read_frame(std::chrono::seconds(30));
        if (!f) break;
        bool closing = false;
        for (; f; f = c->read_frame(std::chrono::milliseconds(0))) {
          if (f->opcode == loopback::opcode::close) {
            closing = true;
            break;
          }
          if (f->opcode == loopback::opcode::binary && f->payload.size() > 2)
            out.insert(out.end(), reply.begin(), reply.end());
        }
        if (!out.empty()) c->write(std::span<const uint8_t>(out));
        out.clear();
        if (closing) {
          c->send_close_empty();
          break;
        }
      }
      c->end();
    });
  }
  ~Echo() { thread_.join(); }
  std::string url() const { return server_.url(); }

 private:
  loopback::Server server_;
  std::thread thread_;
};

// Spins on the event queue: the measure is the thread's latency, not a poller's sleep.
bool next_message(net::Net& net) {
  for (;;) {
    auto t = net.poll();
    if (t.value) {
      if (std::holds_alternative<net::NetEvent::Message>(*t.value)) return true;
      if (std::holds_alternative<net::NetEvent::Disconnected>(*t.value)) return false;
    } else if (t.closed) {
      return false;
    }
  }
}

bool wait_connected(net::Net& net) {
  for (;;) {
    auto t = net.poll();
    if (t.value) return std::holds_alternative<net::NetEvent::Connected>(*t.value);
    if (t.closed) return false;
  }
}

const protocol::ClientMsg ping = protocol::ClientMsg::Chat{protocol::ChatChannel::Local, "ping"};

void BM_RoundTrip(benchmark::State& state) {
  loopback::trust_test_ca();
  Echo echo(state.range(0) != 0);
  net::Net net = net::Net::spawn(echo.url());
  if (!wait_connected(net)) {
    state.SkipWithError("no connection");
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    net.send(ping);
    if (!next_message(net)) {
      state.SkipWithError("link ended");
      return;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
BENCHMARK(BM_RoundTrip)->ArgName("tls")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Burst10000(benchmark::State& state) {
  constexpr int burst = 10000;
  loopback::trust_test_ca();
  Echo echo(state.range(0) != 0);
  net::Net net = net::Net::spawn(echo.url());
  if (!wait_connected(net)) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < burst; ++i) net.send(ping);
    for (int i = 0; i < burst; ++i) {
      if (!next_message(net)) {
        state.SkipWithError("link ended");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_Burst10000)->ArgName("tls")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
