#pragma once
// What the queued static objects offer the registration at an initialisation level.
#include "engine_interface.hpp"

namespace tarvoln::binding {

class ClassDeclBase {
 public:
  virtual ~ClassDeclBase() = default;
  virtual const char* class_name() const = 0;
  virtual const char* parent_name() const = 0;
  // The record handed to the engine; without a virtual record in the queue, no lookup.
  virtual iface::ClassCreationInfo creation_info(bool runtime, bool with_virtuals) const = 0;
  // The remote-call registration hook; the classes here register none.
  virtual void register_rpcs() const {}
};

class TableBase {
 public:
  virtual ~TableBase() = default;
  virtual int rank() const = 0;
  virtual void register_methods(const char* class_name) const = 0;
  virtual void register_constants(const char* class_name) const = 0;
};

}  // namespace tarvoln::binding
