#pragma once
// Engine values as JSON, for the runner: nil null, bool, int and float numbers (a float
// always with a decimal point or exponent), String a string, Array an array, Dictionary an
// object in key order, the other types one-key objects such as {"Vector2i": [x, y]}.
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "variant.hpp"

namespace tarvoln::run {

using Json = nlohmann::ordered_json;

// Dictionary keys that are not texts are written as their JSON text.
Json to_json(const values::Variant& value);

// The same forms read back; an object of any other shape is a Dictionary with String keys.
// Throws std::invalid_argument naming what does not fit.
values::Variant from_json(const Json& json);

}  // namespace tarvoln::run
