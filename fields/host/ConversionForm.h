// The host's form of the conversions: speed first. Dividing by a power of ten through its
// reciprocal, digits printed two at a time and texts moved in whole words cost tables and code that
// the host has room for.
#pragma once

namespace Numbers {

constexpr bool kFastConversions = true;

}  // namespace Numbers
