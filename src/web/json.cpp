/*
 * Formats text and JSON values for argument failure messages: strings come out quoted and escaped
 * as JSON, doubles in their shortest round-trip form, and other values as their type name with any
 * scalar value.
 */
#include "web/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"

namespace brenvo::web {

std::string to_json_string(std::string_view text) {
  // nlohmann's dump throws on invalid UTF-8 by default, so such text first goes through
  // to_utf8_lossy.
  const std::string valid = is_valid_utf8(text) ? std::string(text) : to_utf8_lossy(text);
  return nlohmann::json(valid).dump();
}

namespace {

// A floating-point number as the argument failures write it: shortest round-trip form, always
// with a decimal point or an exponent (1.0 stays "1.0").
std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  // The first precision whose text reads back as the same double wins; 17 significant digits
  // always suffice. For 0.1 that is precision 1, "0.1".
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  std::string text = buffer;
  // "%g" drops the point for whole numbers, so 1.0 prints "1" and becomes "1.0", while 1e+20 keeps
  // its exponent and gains nothing.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case Type::string:
      return "string " + to_json_string(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace brenvo::web
