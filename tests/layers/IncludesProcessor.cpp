// Compiles only where the plug-in framework is linked.
#include "processor/VelmoraProcessor.h"

int layerProbe() { return VelmoraProcessor().getNumPrograms(); }
