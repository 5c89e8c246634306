#pragma once
// The engine binding layer, as an extension includes it.
#include "class.hpp"
#include "methods.hpp"
#include "object.hpp"
#include "runtime.hpp"
#include "types.hpp"
#include "variant.hpp"
