#pragma once
// The operations and fields registry. Each component type that has a
//   static void Describe(engine::TypeBuilder<T>& t)
// lists there its public operations (what buttons, the scripted driver and other components may
// call by name) and the fields of its data model (what tests, the driver's print and a debug view
// may read). Registration happens the first time a component of the type is added.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class Component;

// What a field read gives: nothing, a bool, an integer, a number, a text, or an object
// (resolved at read time; null when the referred object is gone).
using Value = std::variant<std::monostate, bool, int64_t, double, std::string, Object*>;

std::string ValueToString(const Value& v);

enum class ArgKind { Bool, Int, Float, String };
std::string_view ArgKindName(ArgKind k);

// Parses a text argument as the operation declares it. Returns an error text, empty on success.
std::string ParseArg(ArgKind kind, std::string_view text, Value* out);

struct OperationInfo {
  std::string name;
  std::vector<ArgKind> args;
  // Runs the operation on a component of the type with already-parsed arguments.
  std::function<Value(Component&, const std::vector<Value>&)> invoke;
};

struct FieldInfo {
  std::string name;
  std::function<Value(const Component&)> read;
};

struct TypeInfo {
  std::string name;
  std::function<bool(const Component&)> isInstance;
  std::map<std::string, OperationInfo, std::less<>> operations;
  std::map<std::string, FieldInfo, std::less<>> fields;
  std::vector<std::string> fieldOrder;

  const OperationInfo* FindOperation(std::string_view op) const;
  const FieldInfo* FindField(std::string_view field) const;
};

namespace detail {
template <class X>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool From(const Value& v) { return std::get<bool>(v); }
};
template <>
struct ArgTraits<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int From(const Value& v) { return static_cast<int>(std::get<int64_t>(v)); }
};
template <>
struct ArgTraits<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float From(const Value& v) { return static_cast<float>(std::get<double>(v)); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static std::string From(const Value& v) { return std::get<std::string>(v); }
};

template <class X>
using Plain = std::remove_cvref_t<X>;

template <class F>
Value ToValue(const F& f) {
  using P = Plain<F>;
  if constexpr (std::is_same_v<P, bool>) {
    return f;
  } else if constexpr (std::is_enum_v<P>) {
    return static_cast<int64_t>(f);
  } else if constexpr (std::is_integral_v<P>) {
    return static_cast<int64_t>(f);
  } else if constexpr (std::is_floating_point_v<P>) {
    return static_cast<double>(f);
  } else if constexpr (std::is_convertible_v<const P&, std::string>) {
    return std::string(f);
  } else if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_pointer_t<P>>) {
    return static_cast<Object*>(f);
  } else if constexpr (requires { f.get(); } && std::is_base_of_v<Object, std::remove_pointer_t<decltype(f.get())>>) {
    return static_cast<Object*>(f.get());
  } else {
    static_assert(sizeof(F) == 0, "field type cannot be read through the registry");
  }
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Takes over the operations and fields that a described base class lists.
  template <class B>
  TypeBuilder& Inherit() {
    static_assert(std::is_base_of_v<B, T>);
    TypeBuilder<B> b(info_);
    B::Describe(b);
    return *this;
  }

  // A member function whose arguments are bool, int, float or strings.
  template <class R, class C, class... A>
  TypeBuilder& Op(std::string name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    OperationInfo op;
    op.name = name;
    op.args = {detail::ArgTraits<detail::Plain<A>>::kind...};
    op.invoke = [fn](Component& c, const std::vector<Value>& args) -> Value {
      return Call(static_cast<T&>(c), fn, args, std::index_sequence_for<A...>{});
    };
    info_.operations[name] = std::move(op);
    return *this;
  }
  // A data member, read as a Value (numbers, bools, enums, strings, object pointers and Refs).
  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    return Getter(std::move(name), [member](const T& t) { return detail::ToValue(t.*member); });
  }
  template <class G>
  TypeBuilder& Getter(std::string name, G getter) {
    info_.fields[name] = FieldInfo{name, [getter](const Component& c) -> Value {
                                     return Value(getter(static_cast<const T&>(c)));
                                   }};
    info_.fieldOrder.push_back(std::move(name));
    return *this;
  }

 private:
  template <class R, class C, class... A, size_t... I>
  static Value Call(T& t, R (C::*fn)(A...), const std::vector<Value>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      (t.*fn)(detail::ArgTraits<detail::Plain<A>>::From(args[I])...);
      return {};
    } else {
      return detail::ToValue((t.*fn)(detail::ArgTraits<detail::Plain<A>>::From(args[I])...));
    }
  }
  TypeInfo& info_;
};

class Registry {
 public:
  // Registers T (once) when it has a static Describe; a no-op otherwise.
  template <class T>
  static void Ensure() {
    if constexpr (requires(TypeBuilder<T>& b) { T::Describe(b); }) {
      static bool done = [] {
        TypeInfo info;
        info.name = std::string(T::kTypeName);
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        TypeBuilder<T> b(info);
        T::Describe(b);
        Add(std::move(info));
        return true;
      }();
      (void)done;
    }
  }
  static const TypeInfo* Find(std::string_view typeName);
  // Runs an operation from text arguments; returns an error text, empty on success.
  static std::string Invoke(Component& target, std::string_view op, const std::vector<std::string>& args,
                            Value* result = nullptr);
  // The same, with the operation looked up in a given (base) type's list.
  static std::string Invoke(Component& target, const TypeInfo& type, std::string_view op,
                            const std::vector<std::string>& args, Value* result = nullptr);
  static std::vector<std::string> TypeNames();

 private:
  static void Add(TypeInfo info);
};

}  // namespace engine
