// A photo's thumbnail as the program keeps it between paints: compressed to
// a few kilobytes, where a bitmap of the same picture costs about forty. A
// grid turns it back into a bitmap only for the cells it draws.
#ifndef RESTAVIO_PACKED_THUMBNAIL_H
#define RESTAVIO_PACKED_THUMBNAIL_H

#include <cstddef>
#include <cstdint>
#include <memory>

class wxImage;

class PackedThumbnail {
public:
    enum class Kind : uint8_t {
        Waiting,  // not made yet
        Jpeg,     // an opaque picture
        Png,      // a picture with transparency, kept losslessly
        Video,    // the video icon, which is drawn, not stored
        Failed,   // no decoder took the file: the placeholder is shown
    };

    PackedThumbnail() = default;
    PackedThumbnail(PackedThumbnail &&) noexcept = default;
    PackedThumbnail &operator=(PackedThumbnail &&) noexcept = default;

    // Compresses a scaled picture (any thread). An invalid image, or one no
    // encoder takes, gives Failed.
    static PackedThumbnail FromImage(const wxImage &image);
    static PackedThumbnail OfVideo() { return PackedThumbnail(Kind::Video); }
    static PackedThumbnail OfFailure() { return PackedThumbnail(Kind::Failed); }

    Kind GetKind() const { return kind_; }
    bool IsWaiting() const { return kind_ == Kind::Waiting; }
    size_t Bytes() const { return size_; }

    // The picture again (any thread): the video icon for a video, an invalid
    // image while waiting, for a failure, or when the bytes do not decode.
    wxImage Unpack() const;

private:
    explicit PackedThumbnail(Kind kind) : kind_(kind) {}

    std::unique_ptr<unsigned char[]> data_;
    uint32_t size_ = 0;
    Kind kind_ = Kind::Waiting;
};

#endif
