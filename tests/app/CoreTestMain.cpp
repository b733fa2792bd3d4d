// Test entry for the core without a display: the toolkit's base and image
// handlers only.
#include "Paths.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const testsupport::PrivateHome home;
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "the toolkit could not be initialised\n");
        return 1;
    }
    // Started through a link by the program-folder test: report and leave.
    if (std::getenv("RESTAVIO_TEST_PRINT_PROGRAM_FOLDER")) {
        std::printf("%s\n", static_cast<const char *>(GetProgramFolder().utf8_str()));
        return 0;
    }
    wxInitAllImageHandlers();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    WaitForTaskThreads();
    return result;
}
