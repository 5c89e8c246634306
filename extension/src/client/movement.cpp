// Script methods of movement, combat and hunting. The commands live in commands.cpp; the views
// answer from the rules alone.
#include "client/client.hpp"
#include "script/registration.hpp"
#include "views/lookups.hpp"

namespace tarvoln::client {

// Answers the scripts' questions about hunting and lists the methods of movement, combat and
// hunting by their script names. The views here use no state of the client: each hands its
// arguments, if it has any, to a function in views and returns the result. The table at the end
// ties views and commands alike to the names that scripts call.
Dictionary TarvolnClient::frenzy_info() { return views::frenzy_info(); }
Array TarvolnClient::target_rules() { return views::target_rules(); }
String TarvolnClient::ranking_line(const Array& codes) { return views::ranking_line(codes); }
Array TarvolnClient::cycle_target(const Array& codes) { return views::cycle_target(codes); }
Dictionary TarvolnClient::advance_info() { return views::advance_info(); }

namespace {

using binding::method;

// The first string is the script's name for the method, the others name its arguments in order.
// Renaming one here changes what scripts have to write.
const script::Rows ROWS{
    method<&TarvolnClient::enter_cave>("enter_cave", "cave", "depth"),
    method<&TarvolnClient::cross>("cross", "area_id"),
    method<&TarvolnClient::windgate>("windgate", "room"),
    method<&TarvolnClient::windgate_cave>("windgate_cave", "cave"),
    method<&TarvolnClient::frenzy>("frenzy"),
    method<&TarvolnClient::frenzy_info>("frenzy_info"),
    method<&TarvolnClient::set_hunt_rules>("set_hunt_rules", "changes"),
    method<&TarvolnClient::target_rules>("target_rules"),
    method<&TarvolnClient::ranking_line>("ranking_line", "codes"),
    method<&TarvolnClient::cycle_target>("cycle_target", "codes"),
    method<&TarvolnClient::reset_meters>("reset_meters"),
    method<&TarvolnClient::set_mend_below>("set_mend_below", "percent"),
    method<&TarvolnClient::set_advance>("set_advance", "on", "kills", "stop_for_boss", "wait_for_rift"),
    method<&TarvolnClient::advance_info>("advance_info"),
    method<&TarvolnClient::step>("step", "dir"),
    method<&TarvolnClient::attack>("attack"),
    method<&TarvolnClient::cast>("cast", "ability", "target"),
};

}  // namespace
}  // namespace tarvoln::client
