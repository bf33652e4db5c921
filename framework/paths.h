// Where the program finds its files. Data paths ("data/...", "music/...") stay relative to
// the working directory; this picks that directory once at start.
#pragma once

// When "data" and "music" are not both in the working directory, changes to the folder
// that holds them: the executable's own directory, or <executable dir>/../share/tessarin
// (the installed layout). Leaves the working directory alone when neither has them.
// `argv0` is used only when the executable's path cannot be read from the system.
void UseDataDirectory(const char* argv0);
