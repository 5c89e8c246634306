/*
 * Connects a C++ record type to the engine's class callbacks. Constructing a ClassDecl queues its
 * registration entries, and creation_info later hands over the static callbacks with the
 * declaration as their userdata. Creation and recreation both go through attach, which builds the
 * record and ties it to the object; the virtual callbacks then take exclusive access to that
 * record before they touch it. Exceptions are caught and reported inside the callbacks, because
 * one leaving a noexcept function would end the process.
 */
#pragma once
// Declares an engine class made of a C++ record:
//
//   struct Node { static Node make(binding::ObjectHandle base); void process(double delta); ... };
//   static const binding::ClassDecl<Node> NODE{"TestNode", "Node", 1, &Node::make};
//
// The engine creates an object of the class by constructing the base class and attaching a
// record built by the factory; freeing the object drops the record. A record with a member
// process(double) answers the engine's _process; every class answers _ready.
#include <memory>
#include <string>

#include "declare.hpp"
#include "methods.hpp"
#include "object.hpp"
#include "registry.hpp"
#include "runtime.hpp"

namespace tarvoln::binding {

inline constexpr const char* BASE_FREED = "Cannot construct Base; was object freed during initialization?";

template <class T>
class ClassDecl final : public ClassDeclBase {
 public:
  using Factory = T (*)(ObjectHandle base);

  // `rank` is the place of the declaring source file among the files that add to the class.
  ClassDecl(const char* name, const char* parent, int rank, Factory factory)
      : name_(name), parent_(parent), factory_(factory) {
    // process and ready find their declaration here, not through a parameter. There is one pointer
    // per T, so a second declaration of the same T would replace it.
    self_ = this;
    auto& queue = RegistrationQueue::global();
    // The queue keeps the bare pointer, so the declaration has to outlive every use of these
    // entries.
    queue.add({class_key<T>(), iface::InitLevel::Scene, rank, EntryKind::ClassRecord, this});
    queue.add({class_key<T>(), iface::InitLevel::Scene, rank, EntryKind::MethodRecord, this});
    queue.add({class_key<T>(), iface::InitLevel::Scene, rank, EntryKind::VirtualRecord, this});
  }

  const char* class_name() const override { return name_; }
  const char* parent_name() const override { return parent_; }

  iface::ClassCreationInfo creation_info(bool runtime, bool with_virtuals) const override {
    iface::ClassCreationInfo info{};
    info.is_virtual = 0;
    info.is_abstract = 0;
    info.is_exposed = 1;
    info.is_runtime = runtime ? 1 : 0;
    info.create_instance = &create;
    info.free_instance = &free;
    info.recreate_instance = &recreate;
    info.get_virtual = with_virtuals ? &get_virtual : nullptr;
    info.class_userdata = const_cast<ClassDecl*>(this);
    return info;
  }

 private:
  // Settled at compile time: without a process callable with a double, get_virtual does not offer
  // the callback and its body compiles to no record call.
  static constexpr bool HAS_PROCESS = requires(T& t, double d) { t.process(d); };

  static const ClassDecl& decl(void* userdata) { return *static_cast<const ClassDecl*>(userdata); }

  // Builds a record for a living object and attaches it; a fault if the object dies meanwhile.
  static InstanceBase* attach(const ClassDecl& d, iface::ObjectPtr object) {
    const detail::Interface& api = detail::api();
    uint64_t id = api.object_get_instance_id(object);
    // The id is looked up again and compared with the pointer, since the pointer alone cannot show
    // that the object was freed. An id of 0 counts as dead.
    auto alive = [&] { return id != 0 && api.object_get_instance_from_id(id) == object; };
    if (!alive()) throw Fault(BASE_FREED);
    auto storage = std::make_unique<Instance<T>>(d.factory_, ObjectHandle(object, id));
    // The factory runs the record's own code, which may free the object, so the check is repeated
    // before anything is attached. On a throw the unique_ptr still owns the record and drops it.
    if (!alive()) throw Fault(BASE_FREED);
    values::StringName name(d.name_);
    // Converted to InstanceBase before it becomes a void pointer, because free and instance_of
    // cast back to exactly that type.
    InstanceBase* base = storage.get();
    api.object_set_instance(object, &name, base);
    // ObjectHandle::emit looks up this binding by the same token to reach the record's access
    // state.
    api.object_set_instance_binding(object, detail::instance_token(), base, detail::instance_binding_callbacks());
    // From here the record belongs to the engine object and is deleted through free.
    storage.release();
    return base;
  }

  static iface::ObjectPtr create(void* userdata, iface::Bool notify_postinitialize) noexcept {
    const ClassDecl& d = decl(userdata);
    iface::ObjectPtr object = nullptr;
    uint64_t id = 0;
    try {
      check_main_thread("create called");
      const detail::Interface& api = detail::api();
      values::StringName parent(d.parent_);
      object = api.classdb_construct_object(&parent);
      if (!object) throw Fault(std::string("cannot construct a ") + d.parent_);
      id = api.object_get_instance_id(object);
      attach(d, object);
      // Sent only after attach, so the record is already in place when the object is notified.
      if (notify_postinitialize) api.object_notify_postinitialize(object);
      return object;
    } catch (const std::exception& e) {
      report_fault(std::string(d.name_) + " create", e.what());
    } catch (...) {
      report_fault(std::string(d.name_) + " create", "unknown fault");
    }
    // The base object would be left behind with no owner.
    try {
      const detail::Interface& api = detail::api();
      // If the factory freed the object, the id no longer leads to it and destroying it again is
      // skipped.
      if (object && id && api.object_get_instance_from_id(id) == object) api.object_destroy(object);
    } catch (...) {
    }
    return nullptr;
  }

  static iface::InstancePtr recreate(void* userdata, iface::ObjectPtr object) noexcept {
    const ClassDecl& d = decl(userdata);
    try {
      check_main_thread("recreate called");
      return attach(d, object);
    } catch (const std::exception& e) {
      // Unlike create, a failure here leaves the object alone, as it existed before the call.
      report_fault(std::string(d.name_) + " recreate", e.what());
    } catch (...) {
      report_fault(std::string(d.name_) + " recreate", "unknown fault");
    }
    return nullptr;
  }

  static void free(void*, iface::InstancePtr instance) noexcept {
    // InstanceBase has a virtual destructor, so this also destroys the T record inside.
    delete static_cast<InstanceBase*>(instance);
  }

  static void process(iface::InstancePtr instance, const void* const* args, void*) noexcept {
    try {
      check_main_thread("_process called");
      if constexpr (HAS_PROCESS) {
        double delta = args && args[0] ? *static_cast<const double*>(args[0]) : 0.0;
        Instance<T>& inst = detail::instance_of<T>(instance);
        // Held for the whole call: another method on the same node is refused meanwhile, unless
        // the record emits a signal, which suspends this access.
        AccessGuard guard(inst.access, Access::Exclusive);
        inst.record.process(delta);
      }
    } catch (const std::exception& e) {
      report_fault(std::string(self_->name_) + "._process", e.what());
    } catch (...) {
      report_fault(std::string(self_->name_) + "._process", "unknown fault");
    }
  }

  static void ready(iface::InstancePtr instance, const void* const*, void*) noexcept {
    try {
      check_main_thread("_ready called");
      Instance<T>& inst = detail::instance_of<T>(instance);
      AccessGuard guard(inst.access, Access::Exclusive);
      self_->register_rpcs();
    } catch (const std::exception& e) {
      report_fault(std::string(self_->name_) + "._ready", e.what());
    } catch (...) {
      report_fault(std::string(self_->name_) + "._ready", "unknown fault");
    }
  }

  static iface::CallVirtual get_virtual(void*, const values::StringName* name, uint32_t hash) noexcept {
    try {
      if (!name) return nullptr;
      if constexpr (HAS_PROCESS) {
        // The hash is compared first, so a StringName is built only for a likely match; both must
        // agree before the callback is returned.
        if (hash == iface::HASH_VIRTUAL_PROCESS && *name == values::StringName("_process")) return &process;
      }
      if (hash == iface::HASH_VIRTUAL_READY && *name == values::StringName("_ready")) return &ready;
    } catch (...) {
    }
    return nullptr;
  }

  const char* name_;
  const char* parent_;
  Factory factory_;
  static inline const ClassDecl* self_ = nullptr;
};

}  // namespace tarvoln::binding
