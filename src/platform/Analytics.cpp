// Default analytics: no backend to report to yet, so initializing only says so in the log.
#include "platform/Analytics.h"

#include "platform/Log.h"

void Analytics::Initialize() {
    Log::Info("Analytics initialized");
}
