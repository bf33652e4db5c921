// The program: the configuration dialog, the window and the demo until it ends.
// Exit code 0 after a normal end, -1 when start-up failed or the dialog was cancelled.
#include <memory>
#include <string>

#include "demo/demo_application.h"
#include "framework/paths.h"

int main(int /*argc*/, char** argv) {
  const std::string songPath = UseAssetFolders(argv[0], "tessarin");
  // On the heap: the application holds a whole frame copy.
  std::unique_ptr<DemoApplication> app(new DemoApplication);
  app->songPath = songPath;
  int result = app->Initialize() ? app->Execute() : -1;
  app.reset();  // frees the song, closes the sound, releases the presenters
  return result;
}
