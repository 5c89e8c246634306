#pragma once
// The two message sets, their records, and the debug form of a message.
//
// Encode and decode through protocol::encode and protocol::decode<Msg> (protocol.hpp).
#include <string>

#include "protocol/client.hpp"
#include "protocol/protocol.hpp"
#include "protocol/records.hpp"
#include "protocol/server.hpp"

namespace tarvoln::protocol {

// The variant's name and its fields, for test failures and logs. Passwords, tokens and token
// lists show as "<hidden>".
std::string debug(const ClientMsg& m);
std::string debug(const ServerMsg& m);
std::string debug(const CombatEvent& e);

}  // namespace tarvoln::protocol
