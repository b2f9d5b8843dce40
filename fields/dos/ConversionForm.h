// The DOS program's form of the conversions: size first. DEMO.EXE has to stay within 16 KiB, and
// a line typed by hand is converted in far less time than the next key takes; so no tables of
// reciprocals or digit pairs, and one digit a step. The results are the same bits either way.
#pragma once

namespace Numbers {

constexpr bool kFastConversions = false;

}  // namespace Numbers
