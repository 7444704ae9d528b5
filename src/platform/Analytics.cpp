// Default analytics: there is no remote service, so initialization is only a log line.
#include "platform/Analytics.h"

#include "platform/Log.h"

void Analytics::Initialize() {
    Log::Debug("Analytics initialized");
}
