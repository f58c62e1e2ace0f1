// The gauge module's own object.  Everything it exports (Linkage and
// ImportTable) lives in gaugepack/core/frame.cpp and is linked in whole with
// the other parts; this file only gives the module target a source.
#include "gaugepack/core/frame.h"
