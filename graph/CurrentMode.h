// The driver mode in use, shared by the library's own files: InitGraph sets it, drawing reads it.
#pragma once

#include "graph/DriverFormat.h"

namespace Graph {

// The mode in use once InitGraph has succeeded; nullptr before and after CloseGraph.
const DriverMode* CurrentMode();

}  // namespace Graph
