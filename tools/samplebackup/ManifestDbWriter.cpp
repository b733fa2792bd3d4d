// Placeholder until the writer of the newer manifest lands.
#include "BackupBuilder.h"

namespace sample {

bool WriteManifestDb(const BackupBuilder &) { return false; }

}  // namespace sample
