// Scene: one part of the demo's sequence. The sequencer calls Proc once per frame on the
// demo thread; the scene draws the whole frame, and decides from the music position and
// the frame clock when to write transition words and the next scene's number.
//
// Proc arguments: row and order of the music (0 without a song), seconds of playing time
// (0 without a song), the frame clock's ticks, the sequencer's scene index (write 0..8 to
// hand over; 8 ends the demo) and its transition word. The result is not used.
// No virtual destructor: the sequencer destroys every scene through its concrete type.
#pragma once

#include <cstdint>

class Scene {
 public:
  virtual int Proc(int /*row*/, int /*order*/, float /*seconds*/, int /*ticks*/,
                   uint8_t* /*sceneIndex*/, int* /*transitionWord*/) {
    return 1;
  }
};
