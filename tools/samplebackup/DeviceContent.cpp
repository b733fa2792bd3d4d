// Placeholder until the device databases land: no content.
#include "DeviceContent.h"

namespace sample {

void AddDemoContent(BackupBuilder &) {}
void AddLargeContent(BackupBuilder &, const ContentCounts &) {}

}  // namespace sample
