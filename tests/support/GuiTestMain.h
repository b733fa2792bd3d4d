// The body of a GUI test program's main(): the suite's own start-up and
// tear-down around the tests, on a started toolkit.
#ifndef TESTS_SUPPORT_GUI_TEST_MAIN_H
#define TESTS_SUPPORT_GUI_TEST_MAIN_H

#include "TestFiles.h"
#include "TestToolkit.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

inline int RunTestsOnToolkit(int argc, char **argv, const std::function<void()> &setUp,
                             const std::function<void()> &tearDown = {})
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))  // test discovery at build time has no display
        return RUN_ALL_TESTS();
    const PrivateHome home;  // before the toolkit, which reads it once
    if (!StartToolkit(argv[0]))
        return 1;
    if (setUp)
        setUp();
    const int result = RUN_ALL_TESTS();
    if (tearDown)
        tearDown();
    StopToolkit();
    return result;
}

}  // namespace testsupport

#endif
