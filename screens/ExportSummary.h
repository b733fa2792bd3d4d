// What one Recover did: each category's counts in writing order, and all of
// them together.
#ifndef RESTAVIO_EXPORT_SUMMARY_H
#define RESTAVIO_EXPORT_SUMMARY_H

#include <cstddef>
#include <vector>

#include "ExportResult.h"

struct ExportSummary {
    struct Part {
        int kind = -1;
        ExportResult result;
    };
    std::vector<Part> parts;
    ExportResult total;
    size_t outOfSight = 0;  // ticked items the list's filter hid, written all the same
};

#endif
