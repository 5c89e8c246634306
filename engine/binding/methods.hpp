#pragma once
// Method tables. Each source file that adds methods to a class holds one ordered table; each
// row names a C++ member or static function, whose signature gives the method's kind
// (mutating, const or static), flags, parameter and result types and metadata. One template
// makes both entry points of every row:
//
//   static const binding::MethodTable<Node> METHODS{1, {
//       binding::method<&Node::add>("add", "amount"),        // mutating: exclusive access
//       binding::method<&Node::total>("total"),              // const: shared access
//       binding::method<&Node::sum>("sum", "a", "b"),        // static: no node needed
//       binding::signal<int64_t, values::String>("changed", "value", "why"),
//   }};
#include <cstdint>
#include <new>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "access.hpp"
#include "declare.hpp"
#include "engine_interface.hpp"
#include "object.hpp"
#include "registry.hpp"
#include "runtime.hpp"
#include "types.hpp"
#include "variant.hpp"

namespace tarvoln::binding {

enum class MethodKind { Mutating, Const, Static };

// The storage of one object of class T.
template <class T>
struct Instance final : InstanceBase {
  template <class Make>
  Instance(Make&& make, ObjectHandle base) : record(make(base)) {}
  T record;
};

// Identifies a class in the registration queue.
template <class T>
const void* class_key() {
  static const char tag = 0;
  return &tag;
}

struct ArgDesc {
  const char* name;
  Type type;
  iface::ArgMeta meta;
};

struct MethodRow {
  const char* name;
  MethodKind kind;
  uint32_t flags;
  iface::MethodCall call;
  iface::MethodPtrCall ptrcall;
  std::vector<ArgDesc> args;
  std::optional<ArgDesc> result;
  mutable const char* class_name = "?";  // set at registration; names the method in reports
};

struct SignalRow {
  const char* name;
  std::vector<ArgDesc> args;
};

// A method row that belongs to class C (void for a static function).
template <class C>
struct MethodRowOf {
  MethodRow row;
};

// A row of T's table: one of T's methods, a static function, or a signal.
template <class T>
struct Row {
  Row(MethodRowOf<T> m) : item(std::move(m.row)) {}
  Row(MethodRowOf<void> m) requires(!std::is_void_v<T>) : item(std::move(m.row)) {}
  Row(SignalRow s) : item(std::move(s)) {}
  std::variant<MethodRow, SignalRow> item;
};

namespace detail {

template <class Sig>
struct Signature;

template <MethodKind K, class C, class R, class... A>
struct SignatureOf {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
  using Values = std::tuple<std::decay_t<A>...>;
  static constexpr MethodKind kind = K;
};

template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : SignatureOf<MethodKind::Mutating, C, R, A...> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) noexcept> : SignatureOf<MethodKind::Mutating, C, R, A...> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : SignatureOf<MethodKind::Const, C, R, A...> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const noexcept> : SignatureOf<MethodKind::Const, C, R, A...> {};
template <class R, class... A>
struct Signature<R (*)(A...)> : SignatureOf<MethodKind::Static, void, R, A...> {};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : SignatureOf<MethodKind::Static, void, R, A...> {};

constexpr uint32_t flags_of(MethodKind kind) {
  switch (kind) {
    case MethodKind::Mutating: return iface::METHOD_FLAG_NORMAL;
    case MethodKind::Const: return iface::METHOD_FLAG_NORMAL | iface::METHOD_FLAG_CONST;
    case MethodKind::Static: return iface::METHOD_FLAG_NORMAL | iface::METHOD_FLAG_STATIC;
  }
  return iface::METHOD_FLAG_NORMAL;
}

// Names a method in fault reports; built by each entry point on every call.
struct CallContext {
  const char* class_name;
  const char* method;
  std::string text() const { return std::string(class_name) + "." + method; }
};

inline void refuse_argument(iface::CallError& err, size_t index, Type expected) {
  err.error = iface::CallErrorCode::InvalidArgument;
  err.argument = static_cast<int32_t>(index);
  err.expected = static_cast<int32_t>(expected);
}

// One argument of a variant call: taken as it is when its type is the parameter's, else
// through the engine's strict conversion, else refused naming its position.
template <class P>
bool convert_argument(P& out, const values::Variant& v, size_t index, iface::CallError& err) {
  using E = EngineType<P>;
  if (v.type() == E::type) {
    out = v.get<typename E::Stored>();
  } else if (can_convert_strict(v.type(), E::type)) {
    using CForm = typename E::CForm;
    alignas(CForm) unsigned char buffer[sizeof(CForm)];
    to_type_constructor(E::type)(buffer, &v);
    CForm* converted = std::launder(reinterpret_cast<CForm*>(buffer));
    struct Drop {
      CForm* c;
      ~Drop() { c->~CForm(); }
    } drop{converted};
    out = E::from_form(std::move(*converted));
  } else {
    refuse_argument(err, index, E::type);
    return false;
  }
  // Typed containers are refused: a method's Array and Dictionary parameters are untyped.
  if constexpr (std::is_same_v<P, values::Array> || std::is_same_v<P, values::Dictionary>) {
    if (out.is_typed()) {
      refuse_argument(err, index, E::type);
      return false;
    }
  }
  return true;
}

template <class Values, size_t... I>
bool convert_arguments(Values& values, const values::Variant* const* args, iface::CallError& err,
                       std::index_sequence<I...>) {
  // In order; the first refusal ends it, later arguments are not looked at.
  return (convert_argument(std::get<I>(values), *args[I], I, err) && ...);
}

template <class T>
Instance<T>& instance_of(iface::InstancePtr instance) {
  return *static_cast<Instance<T>*>(static_cast<InstanceBase*>(instance));
}

template <auto F>
struct Entry {
  using S = Signature<decltype(F)>;
  using C = typename S::Class;
  using R = typename S::Result;
  static constexpr size_t N = std::tuple_size_v<typename S::Args>;

  template <class Invoke>
  static void run(iface::InstancePtr instance, Invoke&& invoke) {
    if constexpr (S::kind == MethodKind::Static) {
      invoke([](auto&&... a) -> decltype(auto) { return F(std::forward<decltype(a)>(a)...); });
    } else {
      if (!instance) throw Fault("needs an instance");
      Instance<C>& inst = instance_of<C>(instance);
      AccessGuard guard(inst.access, S::kind == MethodKind::Const ? Access::Shared : Access::Exclusive);
      invoke([&inst](auto&&... a) -> decltype(auto) { return (inst.record.*F)(std::forward<decltype(a)>(a)...); });
    }
  }

  static void call(void* userdata, iface::InstancePtr instance, const values::Variant* const* args,
                   int64_t argument_count, values::Variant* ret, iface::CallError* error) noexcept {
    const auto* row = static_cast<const MethodRow*>(userdata);
    const CallContext context{row->class_name, row->name};
    iface::CallError local;
    iface::CallError& err = error ? *error : local;
    err = {};
    try {
      check_main_thread("called");
      if (argument_count != static_cast<int64_t>(N)) {
        err.error = argument_count < static_cast<int64_t>(N) ? iface::CallErrorCode::TooFewArguments
                                                            : iface::CallErrorCode::TooManyArguments;
        err.expected = static_cast<int32_t>(N);
        return;
      }
      typename S::Values values;
      if (!convert_arguments(values, args, err, std::make_index_sequence<N>{})) return;
      if constexpr (S::kind != MethodKind::Static) {
        if (!instance) {
          err.error = iface::CallErrorCode::InstanceIsNull;
          return;
        }
      }
      run(instance, [&](auto&& body) {
        if constexpr (std::is_void_v<R>) {
          std::apply(body, values);
          if (ret) *ret = values::Variant();
        } else {
          values::Variant result(std::apply(body, values));
          if (ret) *ret = std::move(result);
        }
      });
    } catch (const std::exception& e) {
      report_fault(context.text(), e.what());
      err.error = iface::CallErrorCode::Failed;
    } catch (...) {
      report_fault(context.text(), "unknown fault");
      err.error = iface::CallErrorCode::Failed;
    }
  }

  template <size_t... I>
  static decltype(auto) with_pointers(auto&& body, const void* const* args, std::index_sequence<I...>) {
    return body(EngineType<std::decay_t<std::tuple_element_t<I, typename S::Args>>>::from_c(args[I])...);
  }

  static void ptrcall(void* userdata, iface::InstancePtr instance, const void* const* args, void* ret) noexcept {
    const auto* row = static_cast<const MethodRow*>(userdata);
    const CallContext context{row->class_name, row->name};
    try {
      check_main_thread("called");
      run(instance, [&](auto&& body) {
        if constexpr (std::is_void_v<R>) {
          with_pointers(body, args, std::make_index_sequence<N>{});
        } else {
          std::decay_t<R> result = with_pointers(body, args, std::make_index_sequence<N>{});
          if (ret) EngineType<std::decay_t<R>>::to_c(ret, result);
        }
      });
    } catch (const std::exception& e) {
      report_fault(context.text(), e.what());
    } catch (...) {
      report_fault(context.text(), "unknown fault");
    }
  }
};

template <class S, size_t... I>
std::vector<ArgDesc> argument_list(const char* const* names, std::index_sequence<I...>) {
  return {ArgDesc{names[I], EngineType<std::decay_t<std::tuple_element_t<I, typename S::Args>>>::type,
                  EngineType<std::decay_t<std::tuple_element_t<I, typename S::Args>>>::meta}...};
}

template <class S, size_t... I>
constexpr bool parameters_fit(std::index_sequence<I...>) {
  return (is_parameter_type_v<std::tuple_element_t<I, typename S::Args>> && ...);
}

void register_method(const char* class_name, const MethodRow& row);
void register_signal(const char* class_name, const SignalRow& row);

}  // namespace detail

// A method row: the script name, then one name per parameter.
template <auto F, class... Names>
MethodRowOf<typename detail::Signature<decltype(F)>::Class> method(const char* name, Names... parameter_names) {
  using S = detail::Signature<decltype(F)>;
  using R = typename S::Result;
  constexpr size_t n = std::tuple_size_v<typename S::Args>;
  static_assert(sizeof...(Names) == n, "a method row names each parameter");
  static_assert(detail::parameters_fit<S>(std::make_index_sequence<n>{}),
                "parameters are engine types (int64_t, double, bool, String, Array, ...) by value or const&");
  static_assert(is_result_type_v<R>, "the result is void or an engine type");
  const char* names[] = {parameter_names..., nullptr};
  MethodRow row{name,
                S::kind,
                detail::flags_of(S::kind),
                &detail::Entry<F>::call,
                &detail::Entry<F>::ptrcall,
                detail::argument_list<S>(names, std::make_index_sequence<n>{}),
                std::nullopt};
  if constexpr (!std::is_void_v<R>) {
    using E = EngineType<std::decay_t<R>>;
    row.result = ArgDesc{"", E::type, E::meta};
  }
  return {std::move(row)};
}

// A signal row: the argument types, then the signal's name and one name per argument.
template <class... A, class... Names>
SignalRow signal(const char* name, Names... argument_names) {
  static_assert(sizeof...(A) == sizeof...(Names), "a signal row names each argument");
  static_assert((EngineType<A>::known && ...), "signal arguments are engine types");
  return SignalRow{name, {ArgDesc{argument_names, EngineType<A>::type, iface::ArgMeta::None}...}};
}

// One source file's table of T's methods and signals, registered in row order. `rank` is the
// file's place among the files that add to T.
template <class T>
class MethodTable final : public TableBase {
 public:
  MethodTable(int rank, std::initializer_list<Row<T>> rows) : rank_(rank), rows_(rows) {
    auto& queue = RegistrationQueue::global();
    queue.add({class_key<T>(), iface::InitLevel::Scene, rank, EntryKind::MethodAction, this});
    queue.add({class_key<T>(), iface::InitLevel::Scene, rank, EntryKind::ConstantAction, this});
  }

  int rank() const override { return rank_; }
  const std::vector<Row<T>>& rows() const { return rows_; }

  void register_methods(const char* class_name) const override {
    for (const Row<T>& r : rows_) {
      if (const auto* m = std::get_if<MethodRow>(&r.item)) {
        detail::register_method(class_name, *m);
      } else {
        detail::register_signal(class_name, std::get<SignalRow>(r.item));
      }
    }
  }
  // The classes here have no integer constants.
  void register_constants(const char*) const override {}

 private:
  int rank_;
  std::vector<Row<T>> rows_;
};

}  // namespace tarvoln::binding
