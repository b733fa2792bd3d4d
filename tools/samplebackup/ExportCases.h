// A small backup of the shapes on which exports once said something other
// than what the backup holds: note line breaks in both body shapes, a note in
// the trash, contact values of every kind, Safari visits, a multi-day all-day
// event, reminders, and a picture message whose preview has a row of its own.
#ifndef SAMPLE_EXPORT_CASES_H
#define SAMPLE_EXPORT_CASES_H

#include "BackupBuilder.h"

namespace sample {

void AddExportCases(BackupBuilder &builder);

}  // namespace sample

#endif
