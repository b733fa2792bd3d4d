// The owner of a file descriptor: closed when the owner goes, so that no
// early return leaks one. Closing calls nothing but close() and keeps errno,
// so an owner may also live in code that runs in a signal handler.
#ifndef ZV_FILE_DESCRIPTOR_H
#define ZV_FILE_DESCRIPTOR_H

#include <unistd.h>

#include <cerrno>

class ZVFileDescriptor {
public:
    ZVFileDescriptor() = default;
    // Takes `fd` over; a negative one is held as "none".
    explicit ZVFileDescriptor(int fd) : fd_(fd) {}
    ~ZVFileDescriptor() { Reset(); }
    ZVFileDescriptor(ZVFileDescriptor &&other) noexcept : fd_(other.Release()) {}
    ZVFileDescriptor &operator=(ZVFileDescriptor &&other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ZVFileDescriptor(const ZVFileDescriptor &) = delete;
    ZVFileDescriptor &operator=(const ZVFileDescriptor &) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Hands the descriptor to the caller, who closes it from now on.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // Closes the held descriptor (if any) and holds `fd` instead. Leaves
    // errno as it was, so that an owner going out of scope never changes
    // the error its function reports.
    void Reset(int fd = -1)
    {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
        fd_ = fd;
    }

    // Closes now, for a writer that must see the delayed write errors that
    // only close reports; false with errno set when closing failed.
    bool Close()
    {
        const int fd = Release();
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

#endif
