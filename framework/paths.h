// Where the program finds its files. The scenes read "data/..." relative to the working
// directory; the song is read from the path UseAssetFolders returns. Both are settled once,
// at start, before anything is loaded.
#pragma once

#include <string>

// Looks for the folders "data" and "music" each on its own, in this order: the working
// directory, the executable's own directory, <executable dir>/../share/tessarin (the
// installed layout). When "data" is found outside the working directory, the working
// directory moves to the folder that holds it. For each of the two found outside the
// original working directory, one line on standard error, prefixed with `program`, names
// the folder used. Returns the song's path: "music/music.xm" when "music" is in the original
// working directory and it did not move (or when none of the places has "music"), otherwise
// an absolute path. `argv0` is used only when the executable's path cannot be read from the
// system. Nothing is printed and nothing moves when the working directory has both.
std::string UseAssetFolders(const char* argv0, const char* program);

// The running executable's folder, from the system (or from `argv0` when the system cannot
// tell); empty when neither gives it.
std::string ExecutableDirectory(const char* argv0);
