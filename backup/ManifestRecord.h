// One record of a backup's manifest: the device file (domain and path) a
// stored file holds, with what the manifest says of it.
#ifndef ZV_MANIFESTRECORD_H
#define ZV_MANIFESTRECORD_H

#include "ZvBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zvib {

class ManifestRecord : public ZvBase {
public:
    struct Property {
        std::string name;
        std::string value;  // data form: text when printable, else upper-case hex
    };

    std::string storedName;
    std::string domain;
    std::string path;
    std::string linkTarget;
    std::string dataHash;       // data form
    std::string encryptionKey;  // data form
    uint16_t mode = 0;
    uint32_t inodeHigh = 0;
    uint32_t inodeLow = 0;
    uint32_t userId = 0;
    uint32_t groupId = 0;
    // Seconds since 1970 as the file stores them.
    int32_t modifiedSeconds = 0;
    int32_t accessedSeconds = 0;
    int32_t changedSeconds = 0;
    uint64_t fileLength = 0;
    uint8_t protectionClass = 0;
    std::vector<Property> properties;
};

}  // namespace zvib

#endif
