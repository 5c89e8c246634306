#include "client/client.hpp"

#include <deque>
#include <utility>

namespace tarvoln::client {

TarvolnClient::TarvolnClient(binding::ObjectHandle b) : base(b) {}

double TarvolnClient::clock_secs() { return static_cast<double>(binding::ticks_msec()) / 1000.0; }

void TarvolnClient::drop_link() {
  net.reset();  // the Net drops its sending end, then its receiving end
  ++link_serial_;
}

void TarvolnClient::attach(net::Net link) {
  drop_link();
  net.emplace(std::move(link));
}

void TarvolnClient::connect_to_server(const String& url) {
  // Spawned first: when the thread cannot start, the old link stays as it was.
  net::Net link = net::Net::spawn(url.utf8());
  attach(std::move(link));
}

void TarvolnClient::disconnect_from_server() {
  drop_link();
  journal_primed = false;
}

bool TarvolnClient::is_online() const { return net.has_value(); }

void TarvolnClient::send(ClientMsg message) {
  if (!net) {
    binding::print_warning(NOT_CONNECTED);
    return;
  }
  net->send(std::move(message));
}

void TarvolnClient::handle(net::NetEvent&& event) {
  if (std::holds_alternative<net::NetEvent::Connected>(event)) {
    emit("connected");
  } else if (auto* m = std::get_if<net::NetEvent::Message>(&event)) {
    dispatch(std::move(m->message));
  } else {
    String reason(std::get<net::NetEvent::Disconnected>(event).reason);
    drop_link();
    emit("disconnected", reason);
  }
}

// Each pass takes what is waiting on the link first, so a server that keeps sending cannot
// hold the frame. A handler may drop or replace the link at any event: the rest of that
// link's batch is then never handled. A link that a handler of the frame's first link put in
// place is drained in the same frame; one put in place by a handler of that second link waits
// for the next frame, so handlers that keep reconnecting cannot spin one frame for ever.
void TarvolnClient::process(double) {
  for (int pass = 0; net && pass < 2; ++pass) {
    std::deque<net::NetEvent> batch;
    const bool closed = net->poll_all(batch);
    const uint64_t serial = link_serial_;
    // Handled where they lie: a handler never reaches the batch.
    for (; !batch.empty() && link_serial_ == serial; batch.pop_front()) handle(std::move(batch.front()));
    if (link_serial_ == serial) {
      // Every waiting event handled and the link still the same: a link whose events ended
      // without its last word is gone all the same.
      if (closed && net) {
        drop_link();
        emit("disconnected", String(CONNECTION_CLOSED));
      }
      return;
    }
  }
}

}  // namespace tarvoln::client
