// A stack trace that arrives as text (a platform hook's) through the error log's source-location
// extractor: it answers a location or "Unknown location", whatever the text holds.
#include "core/errorlog.h"
#include "fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString location = tarvo::extractSourceLocation(tarvo::StackTrace::fromText(tarvo::fuzz::text(data, size)));
    if (location.isEmpty())
        std::abort();
    return 0;
}
