#pragma once
// The two message sets and their records.
//
// Encode and decode through protocol::encode and protocol::decode<Msg> (protocol.hpp).
#include <string>

#include "protocol/client.hpp"
#include "protocol/protocol.hpp"
#include "protocol/records.hpp"
#include "protocol/server.hpp"
