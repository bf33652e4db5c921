// synth: the song's instruments, generated from sines, noise and simple filters.
#include "tools/assetgen/synth.h"

#include <cmath>

#include "tools/assetgen/biquad.h"
#include "tools/assetgen/own_math.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = 44100.0;
constexpr double kC4 = 261.6255653005986;  // XM's C-4 at the default tuning
// Ten percent below the 16-bit limit, so the largest value Finish writes is 29490.
constexpr double kPeak = 0.9 * 32767.0;

// The fraction is dropped; 0.5 s gives 22050 frames.
uint32_t Frames(double seconds) { return static_cast<uint32_t>(seconds * kRate); }

// Fades the last `frames` values linearly to zero, so a one-shot ends without a click.
void FadeTail(std::vector<double>& out, uint32_t frames) {
  // `frames` must not exceed the signal's length, because the unsigned n - frames would wrap. The
  // factors run from 1 down to 1/frames, so a 400-frame fade ends at 1/400 of the signal.
  const uint32_t n = static_cast<uint32_t>(out.size());
  for (uint32_t i = n - frames; i < n; ++i) out[i] *= (n - i) / static_cast<double>(frames);
}

// Scales the signal to the common peak and rounds it to 16 bits.
SynthSample Finish(const std::vector<double>& signal, double toneHz, int loopStart = 0,
                   int loopLength = 0) {
  // The tiny floor keeps the division below defined for a silent signal.
  double peak = 1e-9;
  for (double v : signal) peak = std::fmax(peak, std::fabs(v));
  SynthSample s;
  s.data.resize(signal.size());
  for (size_t i = 0; i < signal.size(); ++i) {
    // Dividing by the peak makes every instrument equally loud at its maximum, so gains inside a
    // generator set only the balance between its parts, or how hard tanh is driven.
    s.data[i] = static_cast<int16_t>(std::lround(signal[i] / peak * kPeak));
  }
  s.rate = kRate;
  // A tone of 0 marks an unpitched sound; XmTuning then treats it as a C-4.
  s.toneHz = toneHz;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  return s;
}

// Six detuned square waves: the metallic core of hats and cymbals.
double Metal(double t, double scale) {
  static const double kRatios[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double sum = 0.0;
  // The fractional part of t * r * scale is the position in the cycle: the first half gives +1,
  // the second -1. The average of the six stays within -1 to 1.
  for (double r : kRatios) sum += std::fmod(t * r * scale, 1.0) < 0.5 ? 1.0 : -1.0;
  return sum / 6.0;
}

// A loop of `length` frames in which voice v runs cycles[v] whole cycles; harmonic h of each
// voice has amplitude amp(h) and a fixed phase from the table, so the loop is seamless.
template <typename Amp>
std::vector<double> AdditiveLoop(int length, const std::vector<int>& cycles, int harmonics,
                                 Amp amp) {
  std::vector<double> table(length);
  for (int i = 0; i < length; ++i) table[i] = om::Sin(kTwoPi * i / length);
  std::vector<double> out(length, 0.0);
  SynthRandom phase(0x5EED1234u);
  for (int c : cycles) {
    for (int h = 1; h <= harmonics; ++h) {
      const double a = amp(h);
      // Skipping happens before the random draw, so a silent harmonic uses up no phase; moving
      // this line would change the phases of all later harmonics.
      if (a == 0.0) continue;
      // Table frames to advance per output frame. Harmonic 28 of a 263-cycle voice steps 7364;
      // after `length` steps it has made 7364 whole turns and is back at its start index.
      const int64_t step = static_cast<int64_t>(h) * c % length;
      int64_t index = phase.Next() % static_cast<uint32_t>(length);
      for (int i = 0; i < length; ++i) {
        out[i] += a * table[index];
        index += step;
        // One subtraction is enough, as index and step are both below length.
        if (index >= length) index -= length;
      }
    }
  }
  return out;
}

}  // namespace

uint32_t SynthRandom::Next() {
  // An xorshift generator: a zero state would stay zero forever, so seeds must be nonzero. The
  // fixed seeds make each instrument's noise repeat exactly.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

float SynthRandom::Bipolar() {
  // The top 24 bits, 0 to 16777215, fit a float exactly and map onto -1 to 1 with both ends
  // included.
  return static_cast<float>(Next() >> 8) / 8388607.5f - 1.0f;
}

void XmTuning(const SynthSample& sample, int* relativeNote, int* finetune) {
  const double tone = sample.toneHz > 0.0 ? sample.toneHz : kC4;
  // A note N plays the sample at 8363 * 2^((N - C-4 + relative + finetune / 128) / 12) frames
  // per second; the tone then sounds at the note's pitch when this offset holds.
  const double semitones = 12.0 * om::Log2(kC4 * sample.rate / (8363.0 * tone));
  int whole = static_cast<int>(std::lround(semitones));
  int fine = static_cast<int>(std::lround((semitones - whole) * 128.0));
  if (fine > 127) {
    fine -= 128;
    ++whole;
  }
  *relativeNote = whole;
  *finetune = fine;
}

SynthSample SynthKick() {
  SynthRandom noise(0x4B1Cu);
  Biquad click;
  click.LowPass(3000.0, 0.7);
  const uint32_t n = Frames(0.45);
  std::vector<double> out(n);
  double phase = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    // The pitch falls from 164 Hz towards 44 Hz. Phase is summed frame by frame, since sin(2 pi f
    // t) with a changing f would sound at the wrong pitch.
    phase += kTwoPi * (44.0 + 120.0 * om::Exp(-t / 0.035)) / kRate;
    const double body = om::Sin(phase) * om::Exp(-t / 0.22) * std::fmin(1.0, t / 0.002);
    // The click has no fade-in, unlike the body, so its attack stays sharp.
    const double hit = click.Run(noise.Bipolar()) * om::Exp(-t / 0.004);
    out[i] = om::Tanh(1.6 * (body + 0.6 * hit));
  }
  FadeTail(out, 400);
  return Finish(out, 0.0);
}

SynthSample SynthSnare() {
  SynthRandom noise(0x5A4Eu);
  Biquad hp, lp;
  hp.HighPass(1200.0, 0.7);
  lp.LowPass(9000.0, 0.7);
  const uint32_t n = Frames(0.3);
  std::vector<double> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double body = 0.55 * om::Sin(kTwoPi * 185.0 * t) * om::Exp(-t / 0.045) +
                        0.3 * om::Sin(kTwoPi * 330.0 * t) * om::Exp(-t / 0.025);
    const double rattle = lp.Run(hp.Run(noise.Bipolar())) * om::Exp(-t / 0.11);
    // The ramp sits outside the tanh, so it softens the start of both body and rattle.
    out[i] = om::Tanh(1.8 * (body + 1.1 * rattle)) * std::fmin(1.0, t / 0.001);
  }
  FadeTail(out, 400);
  return Finish(out, 0.0);
}

namespace {

SynthSample Hat(double decay, double seconds, uint32_t seed) {
  SynthRandom noise(seed);
  Biquad hp1, hp2;
  // Two high-passes in series cut the low end more steeply than one.
  hp1.HighPass(7000.0, 0.7);
  hp2.HighPass(7000.0, 0.7);
  const uint32_t n = Frames(seconds);
  std::vector<double> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    // At scale 8 the square waves run from 1642 to 6400 Hz, all below the 7000 Hz cutoff, so
    // mostly their overtones are heard.
    const double src = 0.6 * Metal(t, 8.0) + 0.5 * noise.Bipolar();
    out[i] = hp2.Run(hp1.Run(src)) * om::Exp(-t / decay);
  }
  FadeTail(out, 200);
  return Finish(out, 0.0);
}

}  // namespace

SynthSample SynthClosedHat() { return Hat(0.025, 0.12, 0x4A71u); }
// After 0.45 s the envelope is still near 6 percent, which FadeTail takes down.
SynthSample SynthOpenHat() { return Hat(0.16, 0.45, 0x4A72u); }

SynthSample SynthCrash() {
  SynthRandom noise(0xC4A5u);
  Biquad hp, lp;
  hp.HighPass(3500.0, 0.7);
  lp.LowPass(14000.0, 0.7);
  const uint32_t n = Frames(2.2);
  std::vector<double> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double src = 0.5 * Metal(t, 5.3) + 0.8 * noise.Bipolar();
    // The two decays have weights adding to 1: a quick splash over a longer wash. At 0.5 s about
    // 0.26 is left.
    const double env = std::fmin(1.0, t / 0.003) * (0.7 * om::Exp(-t / 0.5) + 0.3 * om::Exp(-t / 0.12));
    out[i] = lp.Run(hp.Run(src)) * env;
  }
  FadeTail(out, 2000);
  return Finish(out, 0.0);
}

SynthSample SynthTom() {
  const double tone = 130.8127826502993;  // C-3
  SynthRandom noise(0x7011u);
  Biquad lp;
  lp.LowPass(2500.0, 0.7);
  const uint32_t n = Frames(0.6);
  std::vector<double> out(n);
  double phase = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    // Starts at 1.6 times the tone, about 209 Hz, and settles on C-3, the pitch reported to
    // Finish.
    phase += kTwoPi * tone * (1.0 + 0.6 * om::Exp(-t / 0.03)) / kRate;
    out[i] = (om::Sin(phase) * om::Exp(-t / 0.18) + 0.25 * lp.Run(noise.Bipolar()) * om::Exp(-t / 0.02)) *
             std::fmin(1.0, t / 0.001);
  }
  FadeTail(out, 400);
  return Finish(out, tone);
}

SynthSample SynthBass() {
  // One cycle is `period` frames; harmonics of whole cycles keep every cycle boundary at 0.
  const int period = 674;
  const int cycles = 48;
  const double tone = kRate / period;
  std::vector<double> table(period);
  for (int i = 0; i < period; ++i) table[i] = om::Sin(kTwoPi * i / period);
  std::vector<double> out(static_cast<size_t>(period) * cycles, 0.0);
  for (int c = 0; c < cycles; ++c) {
    const double t = static_cast<double>(c) * period / kRate;
    // The cutoff changes only between cycles, where every harmonic crosses zero, so no step is
    // heard. The last cycle is the loop and takes the resting 320 Hz; the cycle before it is
    // already at about 320.1.
    const double cutoff = c == cycles - 1 ? 320.0 : 320.0 + 2600.0 * om::Exp(-t / 0.07);
    for (int h = 1; h <= 48; ++h) {
      const double f = h * tone;
      // A 1/h sawtooth spectrum shaped by a second-order low-pass curve, which scales a harmonic
      // at the cutoff by 0.707.
      double a = (1.0 / h) / std::sqrt(1.0 + om::Pow(f / cutoff, 4.0));
      if (h == 1) a += 0.6;  // sub weight
      for (int i = 0; i < period; ++i) out[static_cast<size_t>(c) * period + i] += a * table[(h * i) % period];
    }
  }
  // Touches only the first cycle, so the loop is unaffected.
  for (size_t i = 0; i < 100; ++i) out[i] *= i / 100.0;
  // The loop is the last cycle: start 31678, length 674, ending exactly at frame 32352.
  return Finish(out, tone, period * (cycles - 1), period);
}

SynthSample SynthPad() {
  // 1 s loop; voices of 261, 262 and 263 cycles beat slowly against each other.
  const int length = 44100;
  // With a loop of one second, cycles equal Hz. The top partial is 28 * 263 = 7364 Hz, well under
  // half the sample rate.
  std::vector<double> out = AdditiveLoop(length, {261, 262, 263}, 28, [](int h) {
    return (1.0 / h) / (1.0 + (h / 5.0) * (h / 5.0));
  });
  return Finish(out, 262.0, 0, length);
}

SynthSample SynthLead() {
  const int length = 44100;
  std::vector<double> out = AdditiveLoop(length, {523, 524}, 20, [](int h) {
    // Weaker even harmonics give a hollow, square-like colour.
    const double odd = (h % 2) ? 1.0 : 0.35;
    return odd / h / (1.0 + (h / 9.0) * (h / 9.0));
  });
  // The pitch lies midway between the two voices, which beat once a second.
  return Finish(out, 523.5, 0, length);
}

SynthSample SynthPluck() {
  const double tone = 523.2511306011972;  // C-5
  const uint32_t n = Frames(0.5);
  std::vector<double> out(n, 0.0);
  for (int h = 1; h <= 16; ++h) {
    // Decay per second grows with the harmonic, from 5.1 for the first to about 44 for the
    // sixteenth, so the bright attack quickly mellows.
    const double rate = 4.0 + 1.1 * om::Pow(h, 1.3);
    for (uint32_t i = 0; i < n; ++i) {
      const double t = i / kRate;
      out[i] += om::Sin(kTwoPi * tone * h * t) * om::Exp(-t * rate) / h;
    }
  }
  for (uint32_t i = 0; i < 40; ++i) out[i] *= i / 40.0;
  FadeTail(out, 400);
  return Finish(out, tone);
}

SynthSample SynthBell() {
  // Partials of a struck bar: the higher ones die first, so the tone darkens as it rings.
  static const double kRatio[5] = {1.0, 2.0, 2.76, 4.07, 5.40};
  static const double kLevel[5] = {1.0, 0.45, 0.35, 0.18, 0.12};
  static const double kDecay[5] = {1.8, 2.6, 3.6, 5.5, 8.0};  // per second
  const double tone = 523.2511306011972;  // C-5
  const uint32_t n = Frames(1.6);
  std::vector<double> out(n, 0.0);
  for (int p = 0; p < 5; ++p) {
    for (uint32_t i = 0; i < n; ++i) {
      const double t = i / kRate;
      // kDecay holds rates, so time is multiplied here, not divided by a time constant as in the
      // drums.
      out[i] += kLevel[p] * om::Sin(kTwoPi * tone * kRatio[p] * t) * om::Exp(-t * kDecay[p]);
    }
  }
  for (uint32_t i = 0; i < 60; ++i) out[i] *= i / 60.0;
  FadeTail(out, 600);
  return Finish(out, tone);
}

SynthSample SynthImpact() {
  SynthRandom noise(0x1A9Cu);
  Biquad lp;
  lp.LowPass(1800.0, 0.8);
  static const double kPartials[4] = {1.0, 2.76, 5.40, 8.93};
  const uint32_t n = Frames(2.5);
  std::vector<double> out(n);
  double phase = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    phase += kTwoPi * (28.0 + 70.0 * om::Exp(-t / 0.15)) / kRate;
    double ring = 0.0;
    // Partial p decays at 1.2 + p per second with level 1/(p + 1), so the highest, near 1965 Hz,
    // is the weakest and shortest.
    for (int p = 0; p < 4; ++p) ring += om::Sin(kTwoPi * 220.0 * kPartials[p] * t) * om::Exp(-t * (1.2 + p)) / (p + 1);
    out[i] = (1.0 * om::Sin(phase) * om::Exp(-t / 0.7) + 0.7 * lp.Run(noise.Bipolar()) * om::Exp(-t / 0.25) +
              0.25 * ring) *
             std::fmin(1.0, t / 0.002);
  }
  FadeTail(out, 4000);
  return Finish(out, 0.0);
}

SynthSample SynthRiser() {
  SynthRandom noise(0x7153u);
  Biquad band;
  // Exactly 32 rows of the song, at 6 ticks a row and 128 BPM (0.1171875 s a row).
  const double seconds = 3.75;
  const uint32_t n = Frames(seconds);
  std::vector<double> out(n);
  double phase = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i / kRate, x = t / seconds;
    // An exponential sweep from 250 to 6000 Hz, equal in octaves per second; halfway it is at
    // about 1225 Hz.
    const double centre = 250.0 * om::Pow(24.0, x);
    // Retuned each frame, before Run, so the band follows the sweep.
    band.BandPass(centre, 3.0);
    // The tone climbs three octaves, from 110 to 880 Hz.
    phase += kTwoPi * (110.0 * om::Pow(8.0, x)) / kRate;
    const double tone = om::Sin(phase) + 0.3 * om::Sin(2.0 * phase);
    // The level starts at zero, so no fade-in is needed, and reaches about a third at the halfway
    // point.
    out[i] = (band.Run(noise.Bipolar()) * 1.5 + 0.18 * tone) * om::Pow(x, 1.6);
  }
  // The sound is loudest at its end, so this 7 ms fade makes the cut abrupt but free of a click.
  FadeTail(out, 300);
  return Finish(out, 0.0);
}
