// Off Windows the scaler takes its road at load by itself: on Linux x86-64 it reads
// PIXELATE_SCALER_ROAD through the C library, for the stand-in's copy of the scaler and
// the plug-in's alike; the browser's module has no environment.
#include "plugin.h"

namespace pixelate {

void takeScalerRoadFromEnvironment() {}

}  // namespace pixelate
