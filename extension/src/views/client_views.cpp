// The view members of the client record.
#include "client/client.hpp"
#include "views/occupants.hpp"

namespace tarvoln::client {

bool TarvolnClient::wears_rank(const items::Item& item) const {
  return views::wears_rank(item, character ? &*character : nullptr);
}

}  // namespace tarvoln::client
