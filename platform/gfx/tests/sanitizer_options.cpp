// Leak reports from inside the system libraries (font configuration, Qt,
// OpenAL) are not ours to fix; the suppressions are built into the test
// programs so that they hold however the tests are started.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6\nleak:libopenal\nleak:libdbus\nleak:libglib\nleak:libfreetype\n";
}
