// Links libpulse (its address kept in a volatile, so neither compiler nor linker can drop the
// library): a program the toolkit check must refuse.
#include <pulse/version.h>

int main() {
  const char* (*volatile version)() = pa_get_library_version;
  return version == nullptr;
}
