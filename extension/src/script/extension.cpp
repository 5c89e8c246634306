// The library's entry: the class record of TarvolnClient and its first method table (methods
// 1 to 114 and the signals; the craft file's table follows), and the exported entry function.
#include <dlfcn.h>
#include <link.h>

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

// Marks the library never to be unmapped, so that a thread the unload could not stop (a name
// lookup in the system's resolver cannot be cancelled) runs on in mapped code: the engine's
// unload still returns, and a later load gets this copy again. True when the code stays; linked
// into the program, it always does.
bool stay_loaded() {
  Dl_info info;
  link_map* self = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&stay_loaded), &info, reinterpret_cast<void**>(&self), RTLD_DL_LINKMAP) ||
      !self)
    return false;
  if (self->l_name[0] == '\0') return true;
  void* handle = dlopen(self->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (!handle) return false;
  // The flag keeps the library; the reference this open took is not needed for that.
  dlclose(handle);
  return true;
}

// The binding layer's de-initialisation, with every network thread stopped and joined at the
// Scene level; a thread that outlasts the wait keeps the library's code in the process.
void deinitialize(void* userdata, iface::InitLevel level) {
  if (level == iface::InitLevel::Scene) {
    try {
      if (size_t left = net::stop_all(STOP_TIMEOUT)) {
        binding::print_error("TarvolnClient: " + std::to_string(left) + " network thread(s) did not stop" +
                             (stay_loaded() ? "; the library stays loaded until the game exits"
                                            : "; the library could not be kept loaded"));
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
