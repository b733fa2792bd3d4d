// The library's table of functions, bound once by the main frame (or the
// command line) for the whole run. Whoever calls the library reads it here.
#ifndef RESTAVIO_RECOVERY_SERVICE_H
#define RESTAVIO_RECOVERY_SERVICE_H

struct DataRecoveryService;

// Safe on any thread; null until bound.
DataRecoveryService *GetRecoveryService();
void SetRecoveryService(DataRecoveryService *service);

#endif
