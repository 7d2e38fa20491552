// Fixture of the layer check: a headless file that includes a widget header.
#include "widgets/scale.h"
