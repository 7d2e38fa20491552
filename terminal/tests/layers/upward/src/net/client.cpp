// Fixture of the layer check: one include that runs upward (net -> app).
#include "net/client.h"
#include "core/cubit.h"
#include "app/ui/myapp.h"
