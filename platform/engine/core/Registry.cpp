/*
 * Keeps one map from type name to that type's operations and fields, and runs operations given as
 * text. Invoke finds the type and the operation, checks the argument count, parses each text by
 * its declared kind, and only then calls the stored function. Problems come back as an error text,
 * and an empty string means success.
 */
#include "platform/engine/core/Registry.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "platform/engine/core/CharConv.h"
#include "platform/engine/core/Component.h"

namespace engine {

namespace {
// The transparent comparator lets a string_view be looked up without building a string. Map nodes
// do not move, so pointers handed out by Find survive later additions.
std::map<std::string, TypeInfo, std::less<>>& Types() {
  static std::map<std::string, TypeInfo, std::less<>> types;
  return types;
}
}  // namespace

std::string ValueToString(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    // Prints the shortest text that reads back as the same double. A float field was widened
    // first, so 0.1f shows as 0.10000000149011612.
    std::string operator()(double d) const { return fmt::format("{}", d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(Object* o) const { return o ? std::string(o->TypeName()) : "null"; }
  };
  return std::visit(V{}, v);
}

std::string_view ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
  }
  return "?";
}

// Writes *out only on success. The stored alternative must match the kind, because the operation
// later reads it with std::get, which throws on a mismatch.
std::string ParseArg(ArgKind kind, std::string_view text, Value* out) {
  switch (kind) {
    case ArgKind::Bool:
      // Only these exact spellings count; "True" is refused.
      if (text == "true" || text == "1") *out = true;
      else if (text == "false" || text == "0") *out = false;
      else return fmt::format("\"{}\" is not a bool (true or false)", text);
      return {};
    case ArgKind::Int: {
      int64_t v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // The end check refuses trailing text such as "12abc". The range check is needed because the
      // value is later narrowed to int: 3000000000 fits in v but is refused.
      if (ec != std::errc() || p != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX)
        return fmt::format("\"{}\" is not a 32-bit integer", text);
      *out = v;
      return {};
    }
    case ArgKind::Float: {
      // strtod would follow the locale.
      double v = 0;
      auto [p, ec] = FromChars(text.data(), text.data() + text.size(), v);
      // Infinities and NaN are refused even when they parse.
      if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
        return fmt::format("\"{}\" is not a number", text);
      *out = v;
      return {};
    }
    case ArgKind::String: *out = std::string(text); return {};
  }
  return "unknown argument kind";
}

const OperationInfo* TypeInfo::FindOperation(std::string_view op) const {
  auto it = operations.find(op);
  return it == operations.end() ? nullptr : &it->second;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  auto it = fields.find(field);
  return it == fields.end() ? nullptr : &it->second;
}

void Registry::Add(TypeInfo info) {
  // The key is copied first, so it does not depend on info after the move. Adding a name again
  // replaces its entry.
  std::string name = info.name;
  Types()[name] = std::move(info);
}

const TypeInfo* Registry::Find(std::string_view typeName) {
  auto it = Types().find(typeName);
  return it == Types().end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::TypeNames() {
  std::vector<std::string> out;
  for (auto& [k, v] : Types()) out.push_back(k);
  return out;
}

std::string Registry::Invoke(Component& target, std::string_view opName, const std::vector<std::string>& args,
                             Value* result) {
  const TypeInfo* type = Find(target.TypeName());
  if (!type) return fmt::format("type {} has no registered operations", target.TypeName());
  return Invoke(target, *type, opName, args, result);
}

// The target must really be of the given type or derive from it, since the stored function casts
// to that type without a check.
std::string Registry::Invoke(Component& target, const TypeInfo& typeInfo, std::string_view opName,
                             const std::vector<std::string>& args, Value* result) {
  const TypeInfo* type = &typeInfo;
  const OperationInfo* op = type->FindOperation(opName);
  if (!op) return fmt::format("{} has no operation {}", type->name, opName);
  if (args.size() != op->args.size())
    return fmt::format("{}.{} takes {} argument(s), got {}", type->name, opName, op->args.size(), args.size());
  // Every argument is parsed before the call, so a bad one leaves the target untouched.
  std::vector<Value> parsed(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    std::string err = ParseArg(op->args[i], args[i], &parsed[i]);
    if (!err.empty()) return fmt::format("{}.{} argument {}: {}", type->name, opName, i + 1, err);
  }
  // A failed operation is an error for the caller (the driver stops on it, a button logs it),
  // not a success.
  try {
    Value v = op->invoke(target, parsed);
    // result is written only when the operation returns normally; a void operation stores the
    // empty value.
    if (result) *result = std::move(v);
  } catch (const std::exception& e) {
    return fmt::format("{}.{} failed: {}", type->name, opName, e.what());
  } catch (...) {
    return fmt::format("{}.{} failed with an unknown error", type->name, opName);
  }
  return {};
}

}  // namespace engine
