// Ownership of a libjpeg-turbo handle, for the decoders and encoders that
// make and keep thumbnails.
#ifndef RESTAVIO_TURBO_JPEG_H
#define RESTAVIO_TURBO_JPEG_H

#include <turbojpeg.h>

#include <memory>

struct TjFree {
    void operator()(void *h) const
    {
        if (h)
            tjDestroy(h);
    }
};
using TjHandle = std::unique_ptr<void, TjFree>;

#endif
