#include <utility>
#include <variant>

#include "client/client.hpp"

namespace tarvoln::client {

namespace {

template <class Msg>
concept Handled = requires(TarvolnClient& c, Msg&& m) { c.on(std::move(m)); };

// Every variant of the message set has its handler, or the library does not build.
template <class V>
struct AllHandled;
template <class... Msg>
struct AllHandled<std::variant<Msg...>> {
  static constexpr bool value = (Handled<Msg> && ...);
};
static_assert(AllHandled<ServerMsg::variant>::value, "a server message variant has no handler");

}  // namespace

void TarvolnClient::dispatch(ServerMsg message) {
  std::visit([this](auto&& m) { on(std::move(m)); }, static_cast<ServerMsg::variant&&>(message));
}

}  // namespace tarvoln::client
