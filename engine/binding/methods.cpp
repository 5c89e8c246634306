/*
 * Turns table rows into the description structs the engine's registration functions take. The
 * structs point into local names and vectors, so those locals stay alive until the registering
 * call returns.
 */
#include "methods.hpp"

namespace tarvoln::binding::detail {

using values::StringName;

namespace {

struct ArgumentInfos {
  std::vector<StringName> names;
  std::vector<iface::PropertyInfo> infos;
  std::vector<iface::ArgMeta> metadata;

  explicit ArgumentInfos(const std::vector<ArgDesc>& args) {
    names.reserve(args.size());
    for (const ArgDesc& a : args) names.emplace_back(a.name);
    for (size_t i = 0; i < args.size(); ++i) {
      // All names are in place before the first address is taken, as growing the vector afterwards
      // would leave these pointers dangling.
      infos.push_back({args[i].type, &names[i], nullptr, 0, nullptr});
      metadata.push_back(args[i].meta);
    }
  }
};

}  // namespace

void register_method(const char* class_name, const MethodRow& row) {
  // Entry::call and ptrcall read this name from the row for their fault reports.
  row.class_name = class_name;
  const Interface& a = api();
  StringName cls(class_name), name(row.name), result_name("");
  ArgumentInfos args(row.args);
  iface::PropertyInfo result{};
  if (row.result) result = {row.result->type, &result_name, nullptr, 0, nullptr};
  iface::ClassMethodInfo info{};
  info.name = &name;
  // The engine passes this pointer back as userdata on each call, so the row must stay at the same
  // address while the method is registered.
  info.method_userdata = const_cast<MethodRow*>(&row);
  info.call = row.call;
  info.ptrcall = row.ptrcall;
  info.flags = row.flags;
  info.has_return_value = row.result ? 1 : 0;
  info.return_value_info = row.result ? &result : nullptr;
  info.return_value_metadata = row.result ? row.result->meta : iface::ArgMeta::None;
  info.argument_count = static_cast<uint32_t>(row.args.size());
  info.arguments_info = args.infos.data();
  info.arguments_metadata = args.metadata.data();
  info.default_argument_count = 0;
  info.default_arguments = nullptr;
  a.classdb_register_extension_class_method(library(), &cls, &info);
}

void register_signal(const char* class_name, const SignalRow& row) {
  const Interface& a = api();
  StringName cls(class_name), name(row.name);
  ArgumentInfos args(row.args);
  a.classdb_register_extension_class_signal(library(), &cls, &name, args.infos.data(),
                                            static_cast<int64_t>(args.infos.size()));
}

}  // namespace tarvoln::binding::detail
