// The libheif functions the thumbnail reader calls, defined here and passed
// on to the library, which is opened when the first picture needs it: its
// codec libraries were a noticeable part of the program's start. Without the
// library every picture reads as undecodable.
#include <libheif/heif.h>

#include "OnDemandLibrary.h"

namespace {

// The library object is made on the first call from whichever function below runs first, and all
// of them share it. C++ guarantees that this happens once even when several threads arrive
// together.
const OnDemandLibrary &Heif()
{
    // The name carries the library's major version, so a release with an incompatible interface
    // under another number is not picked up.
    static const OnDemandLibrary library("libheif.so.1");
    return library;
}

// The error that stands for an absent function. Its code is not heif_error_Ok, so the usual check
// of the code takes the failure path, and its message is a literal that nobody has to free.
heif_error Missing()
{
    return heif_error{heif_error_Unsupported_feature, heif_suberror_Unspecified, "libheif is not available"};
}

}  // namespace

heif_filetype_result heif_check_filetype(const uint8_t *data, int len)
{
    // The lookup runs once and its result is kept, null included, so a function that was not found
    // is not looked for again. The pointer type comes from the header's own declaration, but the
    // quoted name is not checked by the compiler and must match exactly. The functions below
    // follow the same pattern.
    static const auto real = Heif().Find<decltype(&heif_check_filetype)>("heif_check_filetype");
    return real ? real(data, len) : heif_filetype_no;
}

heif_context *heif_context_alloc(void)
{
    static const auto real = Heif().Find<decltype(&heif_context_alloc)>("heif_context_alloc");
    // Null tells the caller that there is no context to read into.
    return real ? real() : nullptr;
}

void heif_context_free(heif_context *context)
{
    static const auto real = Heif().Find<decltype(&heif_context_free)>("heif_context_free");
    if (real)
        real(context);
}

// The context keeps pointing into `mem`, so the caller must keep those bytes alive and unchanged
// until the context is freed.
heif_error heif_context_read_from_memory_without_copy(heif_context *context, const void *mem, size_t size,
                                                      const heif_reading_options *options)
{
    static const auto real = Heif().Find<decltype(&heif_context_read_from_memory_without_copy)>(
        "heif_context_read_from_memory_without_copy");
    return real ? real(context, mem, size, options) : Missing();
}

heif_error heif_context_get_primary_image_handle(heif_context *context, heif_image_handle **handle)
{
    static const auto real = Heif().Find<decltype(&heif_context_get_primary_image_handle)>(
        "heif_context_get_primary_image_handle");
    // On failure `*handle` is not written here, so callers must check the error code before they
    // use it.
    return real ? real(context, handle) : Missing();
}

int heif_image_handle_get_width(const heif_image_handle *handle)
{
    static const auto real = Heif().Find<decltype(&heif_image_handle_get_width)>("heif_image_handle_get_width");
    return real ? real(handle) : 0;
}

int heif_image_handle_get_height(const heif_image_handle *handle)
{
    static const auto real = Heif().Find<decltype(&heif_image_handle_get_height)>("heif_image_handle_get_height");
    // A size of 0 stands for an unknown height, as it does for the width above.
    return real ? real(handle) : 0;
}

int heif_image_handle_get_number_of_thumbnails(const heif_image_handle *handle)
{
    static const auto real = Heif().Find<decltype(&heif_image_handle_get_number_of_thumbnails)>(
        "heif_image_handle_get_number_of_thumbnails");
    // Without the function a picture reads as having no embedded thumbnails.
    return real ? real(handle) : 0;
}

int heif_image_handle_get_list_of_thumbnail_IDs(const heif_image_handle *handle, heif_item_id *ids, int count)
{
    static const auto real = Heif().Find<decltype(&heif_image_handle_get_list_of_thumbnail_IDs)>(
        "heif_image_handle_get_list_of_thumbnail_IDs");
    // `count` is the room in `ids`. The return value says how many entries were filled, so with 0
    // the array is left untouched.
    return real ? real(handle, ids, count) : 0;
}

// A thumbnail handle obtained here is the caller's to release, separately from the handle of its
// picture.
heif_error heif_image_handle_get_thumbnail(const heif_image_handle *handle, heif_item_id id, heif_image_handle **thumbnail)
{
    static const auto real = Heif().Find<decltype(&heif_image_handle_get_thumbnail)>("heif_image_handle_get_thumbnail");
    return real ? real(handle, id, thumbnail) : Missing();
}

void heif_image_handle_release(const heif_image_handle *handle)
{
    static const auto real = Heif().Find<decltype(&heif_image_handle_release)>("heif_image_handle_release");
    if (real)
        real(handle);
}

heif_error heif_decode_image(const heif_image_handle *handle, heif_image **image, heif_colorspace colorspace,
                             heif_chroma chroma, const heif_decoding_options *options)
{
    static const auto real = Heif().Find<decltype(&heif_decode_image)>("heif_decode_image");
    // As with the handles, `*image` stays unwritten when the function is absent.
    return real ? real(handle, image, colorspace, chroma, options) : Missing();
}

int heif_image_get_width(const heif_image *image, heif_channel channel)
{
    static const auto real = Heif().Find<decltype(&heif_image_get_width)>("heif_image_get_width");
    // The library itself answers -1 for a channel the image does not have, so callers need only
    // one check for both cases.
    return real ? real(image, channel) : -1;
}

int heif_image_get_height(const heif_image *image, heif_channel channel)
{
    static const auto real = Heif().Find<decltype(&heif_image_get_height)>("heif_image_get_height");
    return real ? real(image, channel) : -1;
}

const uint8_t *heif_image_get_plane_readonly(const heif_image *image, heif_channel channel, int *stride)
{
    static const auto real = Heif().Find<decltype(&heif_image_get_plane_readonly)>("heif_image_get_plane_readonly");
    // `*stride` is set only by the real function, so test the pointer first. Rows lie `stride`
    // bytes apart, which can be more than the width needs.
    return real ? real(image, channel, stride) : nullptr;
}

// The plane pointer handed out above belongs to the image and must not be used after this call.
void heif_image_release(const heif_image *image)
{
    static const auto real = Heif().Find<decltype(&heif_image_release)>("heif_image_release");
    if (real)
        real(image);
}
