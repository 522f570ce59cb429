// Shared pieces of the local service stand-ins.
#include "services/Services.h"

#include "engine/Runtime.h"
#include "services/JsonLinesLog.h"

namespace services {

void ResetServicesForTests() {
    // Tests read back what the stand-ins sent.
    JsonLinesLog::KeepLinesForTests(true);
    // Every stand-in and store resets with the world.
    engine::Runtime::ResetForTests();
}

}  // namespace services
