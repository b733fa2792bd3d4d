// The toolkit started for in-process GUI tests and benchmarks: a bare
// application on the (virtual) display whose main loop never runs.
#ifndef TESTS_SUPPORT_TEST_TOOLKIT_H
#define TESTS_SUPPORT_TEST_TOOLKIT_H

namespace testsupport {

// False, with a message, when there is no display.
bool StartToolkit(const char *programName);
// Ends what StartToolkit began.
void StopToolkit();

}  // namespace testsupport

#endif
