// libFuzzer target: a theme's face description of arbitrary bytes. A broken
// file keeps what was read before the fault; every stored path names the
// elements leading to it, and each lookup finds its own record.
#include "FaceDescription.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzzsupport::WriteScratch("face.xml", data, size);
    if (LoadFaceDescription(wxString::FromUTF8(path.c_str())) != 0)
        std::abort();
    for (const auto &[facePath, rect] : GetFaceStore()) {
        if (!facePath.StartsWith("/") || facePath.EndsWith("/") || !rect)
            std::abort();
        if (!HasFaceRect(facePath) || FindFaceRect(facePath) != rect.get())
            std::abort();
    }
    ClearFaceDescription();
    if (!GetFaceStore().empty())
        std::abort();
    return 0;
}
