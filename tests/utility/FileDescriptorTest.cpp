// The descriptor owner: every way a descriptor leaves an owner closes it
// exactly once, or hands it on.
#include "ZVFileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <utility>

namespace {

bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(FileDescriptor, ClosesWhenItGoesAndNotAfterHandingOn)
{
    int fd = OpenNull();
    {
        ZVFileDescriptor owner(fd);
    }
    EXPECT_FALSE(IsOpen(fd));

    fd = OpenNull();
    {
        ZVFileDescriptor owner(fd);
        EXPECT_EQ(owner.Release(), fd);
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(IsOpen(fd));
    ::close(fd);
}

TEST(FileDescriptor, MovingAndResettingCloseOnlyWhatIsReplaced)
{
    const int first = OpenNull();
    const int second = OpenNull();
    {
        ZVFileDescriptor a(first);
        ZVFileDescriptor b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), first);
        ZVFileDescriptor c(second);
        c = std::move(b);  // `second` goes, `first` moves on
        EXPECT_FALSE(IsOpen(second));
        EXPECT_TRUE(IsOpen(first));
        c.Reset();
        EXPECT_FALSE(IsOpen(first));
        EXPECT_FALSE(c);
    }
}

TEST(FileDescriptor, CloseReportsAndHoldsNothingAfterwards)
{
    const int fd = OpenNull();
    ZVFileDescriptor owner(fd);
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(owner);
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_TRUE(owner.Close());  // nothing held: nothing to fail

    ZVFileDescriptor none(-1);
    EXPECT_FALSE(none);
}

// Callers set errno for their caller and then return, the owner closing on
// the way out.
TEST(FileDescriptor, GoingOutOfScopeKeepsTheErrorBeingReported)
{
    {
        ZVFileDescriptor owner(OpenNull());
        errno = EINVAL;
    }
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
