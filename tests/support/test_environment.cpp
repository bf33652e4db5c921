// Linked into every unit-test executable: before any test runs, SDL gets its headless
// drivers and scratch files go to the build's own test-tmp/ folder (TMPDIR for
// std::filesystem::temp_directory_path, TEST_TMPDIR for ::testing::TempDir), so that test
// runs of several builds on one machine never share a folder. A variable already set in the
// environment is kept.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TEST_TMPDIR", TESSARIN_TEST_TMP, 0);
    setenv("TMPDIR", TESSARIN_TEST_TMP, 0);
  }
} environment;

}  // namespace
