// synth: deterministic instrument synthesis for the song. Every generator returns a mono
// 16-bit sample normalised to a fixed peak; the same call gives the same data on every run
// (noise comes from SynthRandom with a fixed seed, never from the clock).
//
// Pitched sounds are built additively from harmonics whose cycle counts are whole numbers
// over the loop, so their loops join without a click. Each sample carries the frequency of
// its tone and its rate; XmTuning turns these into the XM relative note and finetune that
// make a played note sound at its own pitch (C-4 = 261.63 Hz). Unpitched sounds (drums,
// effects) play at their recorded speed when triggered at C-4.
#pragma once

#include <cstdint>
#include <vector>

// xorshift32; the sequence depends only on the seed.
class SynthRandom {
 public:
  explicit SynthRandom(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next();
  float Bipolar();  // -1 .. 1

 private:
  uint32_t state_;
};

struct SynthSample {
  std::vector<int16_t> data;
  double rate = 44100.0;  // frames per second
  double toneHz = 0.0;    // pitch of the recorded tone; 0 = unpitched
  int loopStart = 0;      // frames
  int loopLength = 0;     // frames; 0 = one-shot
};

// Relative note and finetune (1/128 semitone) for an XM sample, linear frequency table.
void XmTuning(const SynthSample& sample, int* relativeNote, int* finetune);

SynthSample SynthKick();       // pitch-swept sine with a click, 0.45 s
SynthSample SynthSnare();      // two body tones and filtered noise, 0.3 s
SynthSample SynthClosedHat();  // metallic high noise, short
SynthSample SynthOpenHat();    // the same, ringing 0.4 s
SynthSample SynthCrash();      // bright noise wash, 2 s
SynthSample SynthTom();        // swept sine, tuned by the played note
SynthSample SynthBass();       // saw-like tone whose filter closes, then a looped cycle
SynthSample SynthPad();        // three detuned soft saws, 1 s seamless loop
SynthSample SynthLead();       // two detuned pulse-like voices, looped
SynthSample SynthPluck();      // bright decaying pluck for arpeggios, one-shot
SynthSample SynthBell();       // glassy bell of inharmonic partials, one-shot, 1.6 s
SynthSample SynthImpact();     // effect: low boom, noise burst and a metallic ring, 2.5 s
SynthSample SynthRiser();      // effect: noise swept upward through a resonant band, 4 s
