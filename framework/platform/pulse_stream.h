// EndOwnPulseStreams: asks the PulseAudio server to end this process's playback streams
// named `streamName`, so that an SDL audio device on them can be closed at once.
//
// SDL's PulseAudio driver waits in PulseAudio's loop until the server asks for more sound.
// Until the server's first such request, which can come up to two seconds after the stream
// opened, SDL_CloseAudioDevice waits with it. A stream the server has ended wakes that wait.
//
// Connects to the server SDL uses (the same environment), finds the streams of this process
// id with that name, ends them and disconnects, within `timeoutMs` in all. Returns the number
// of streams ended: 0 without a server or such a stream, or when the time ran out.
#pragma once

int EndOwnPulseStreams(const char* streamName, int timeoutMs);
