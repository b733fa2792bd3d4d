// The library's table, held for every thread of the run.
#include "RecoveryService.h"

#include <atomic>

namespace {

std::atomic<DataRecoveryService *> g_service{nullptr};

}  // namespace

DataRecoveryService *GetRecoveryService()
{
    return g_service.load();
}

void SetRecoveryService(DataRecoveryService *service)
{
    g_service.store(service);
}
