// The library's entry: the class record of TarvolnClient and its first method table (methods
// 1 to 114 and the signals; the craft file's table follows), and the exported entry function.
#include <chrono>
#include <string>

#include "binding.hpp"
#include "net/net.hpp"
#include "script/registration.hpp"

namespace tarvoln::script {

namespace {

const binding::ClassDecl<TarvolnClient> CLASS{CLASS_NAME, "Node", 1, &TarvolnClient::make};
const OrderedTable MAIN_TABLE{1, 0, MAIN_METHODS, true};

// Long enough for a thread to finish its closing handshake.
constexpr std::chrono::milliseconds STOP_TIMEOUT{3000};

void (*g_binding_deinitialize)(void*, iface::InitLevel) = nullptr;

// The binding layer's de-initialisation, with every network thread stopped and joined at the
// Scene level, so that no thread outlives the library's code.
void deinitialize(void* userdata, iface::InitLevel level) {
  if (level == iface::InitLevel::Scene) {
    try {
      if (size_t left = net::stop_all(STOP_TIMEOUT)) {
        binding::print_error("TarvolnClient: " + std::to_string(left) + " network thread(s) did not stop");
      }
    } catch (const std::exception& e) {
      binding::report_fault("TarvolnClient unload", e.what());
    } catch (...) {
      binding::report_fault("TarvolnClient unload", "unknown fault");
    }
  }
  if (g_binding_deinitialize) g_binding_deinitialize(userdata, level);
}

}  // namespace

}  // namespace tarvoln::script

TARVOLN_EXPORT tarvoln::iface::Bool tarvoln_library_init(tarvoln::iface::GetProcAddress get_proc_address,
                                                         tarvoln::iface::LibraryPtr library,
                                                         tarvoln::iface::Initialization* initialization) {
  using namespace tarvoln;
  iface::Bool ready = binding::entry(get_proc_address, library, initialization);
  if (ready) {
    script::g_binding_deinitialize = initialization->deinitialize;
    initialization->deinitialize = &script::deinitialize;
  }
  return ready;
}
