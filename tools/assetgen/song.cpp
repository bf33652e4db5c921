// song: the demo's music, written position by position. Every position has its own pattern;
// the sections change where the demo changes scene, and the flash and shake rows of the
// visuals carry drum or effect hits.
//
// Form (position: content), in A minor, four bars of 16 rows per position:
//   0-1    intro: pads swell (Am F C G), soft plucks and hats, a riser into 2
//   2-5    groove: kick, bass, hats, then snare and plucks; fill and cut at 5 row 56
//   5r56-7 breakdown: Dm Am F E, lead enters, half-time beat, snare build and riser
//   8-11   main theme over Am F C G; hits at 10 rows 0 and 6; a break at 11 rows 48-63
//   12-17  second theme over F G Em Am; hit at 14 row 0; fill, then a burst at 17 row 56
//   17r63  pickup into the climax
//   18-25  climax over Am G F E; tom and stab hits on the shake rows, a build in 21 and
//          a hit on every row from 25 row 48
//   26-28  outro over F G Em Am, thinning out, resolving on A minor by 28 row 62
#include "tools/assetgen/song.h"

#include <algorithm>
#include <array>

#include "tools/assetgen/synth.h"

namespace {

constexpr int kRows = 64;
constexpr int kChannels = 14;
constexpr int kPositions = 29;

// Channels.
enum : int {
  kChKick,
  kChSnare,
  kChHat,
  kChBass,
  kChPad0,
  kChPad1,
  kChPad2,
  kChLead,
  kChEcho,
  kChArp,
  kChCrash,
  kChImpact,
  kChTom,
  kChRiser,
};

// Instruments (1-based, as in the pattern cells).
enum : int {
  kInKick = 1,
  kInSnare,
  kInClosedHat,
  kInOpenHat,
  kInCrash,
  kInTom,
  kInBass,
  kInPad,
  kInLead,
  kInPluck,
  kInImpact,
  kInRiser,
};

// Note names: XM note = octave * 12 + semitone + 1 (C-0 = 1).
enum : int { C = 0, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };
constexpr int Nt(int semitone, int octave) { return octave * 12 + semitone + 1; }
constexpr int kC4 = Nt(C, 4);  // drums and effects play at their recorded speed here

struct Chord {
  int bass;
  std::array<int, 3> pad;
};

const Chord kAm{Nt(A, 1), {Nt(A, 3), Nt(C, 4), Nt(E, 4)}};
const Chord kF{Nt(F, 1), {Nt(A, 3), Nt(C, 4), Nt(F, 4)}};
const Chord kC{Nt(C, 2), {Nt(G, 3), Nt(C, 4), Nt(E, 4)}};
const Chord kG{Nt(G, 1), {Nt(G, 3), Nt(B, 3), Nt(D, 4)}};
const Chord kDm{Nt(D, 2), {Nt(A, 3), Nt(D, 4), Nt(F, 4)}};
const Chord kE{Nt(E, 2), {Nt(Gs, 3), Nt(B, 3), Nt(E, 4)}};
const Chord kEm{Nt(E, 2), {Nt(G, 3), Nt(B, 3), Nt(E, 4)}};

using Progression = std::array<const Chord*, 4>;  // one chord per bar
const Progression kProgA{&kAm, &kF, &kC, &kG};
const Progression kProgTitle{&kDm, &kAm, &kF, &kE};
const Progression kProgB{&kF, &kG, &kEm, &kAm};
const Progression kProgClimax{&kAm, &kG, &kF, &kE};

struct Note {
  int row;
  int note;
  int length;  // rows until the key-off; 0 = let it ring
};
using Melody = std::vector<Note>;

// Main theme, statement and answer (over Am F C G).
const Melody kTheme1{{0, Nt(E, 5), 6},   {6, Nt(D, 5), 6},   {12, Nt(C, 5), 4},  {16, Nt(A, 4), 4},
                     {20, Nt(C, 5), 4},  {24, Nt(F, 5), 8},  {32, Nt(E, 5), 6},  {38, Nt(G, 5), 6},
                     {44, Nt(E, 5), 4},  {48, Nt(D, 5), 8},  {56, Nt(B, 4), 4},  {60, Nt(G, 4), 4}};
const Melody kTheme2{{0, Nt(A, 5), 6},   {6, Nt(G, 5), 6},   {12, Nt(E, 5), 4},  {16, Nt(F, 5), 4},
                     {20, Nt(E, 5), 4},  {24, Nt(C, 5), 8},  {32, Nt(G, 5), 4},  {36, Nt(E, 5), 4},
                     {40, Nt(G, 5), 4},  {44, Nt(C, 6), 4},  {48, Nt(B, 5), 8},  {56, Nt(A, 5), 2},
                     {58, Nt(G, 5), 2},  {60, Nt(D, 5), 4}};
// Breakdown melody (over Dm Am F E).
const Melody kTitleTune{{0, Nt(F, 5), 8},  {8, Nt(E, 5), 4},  {12, Nt(D, 5), 4},  {16, Nt(E, 5), 12},
                        {28, Nt(C, 5), 4}, {32, Nt(A, 4), 8}, {40, Nt(C, 5), 4},  {44, Nt(F, 5), 4},
                        {48, Nt(E, 5), 16}};
// Second theme (over F G Em Am).
const Melody kTheme3{{0, Nt(C, 5), 4},   {4, Nt(F, 5), 4},   {8, Nt(A, 5), 8},   {16, Nt(B, 5), 4},
                     {20, Nt(A, 5), 4},  {24, Nt(G, 5), 4},  {28, Nt(D, 5), 4},  {32, Nt(E, 5), 8},
                     {40, Nt(G, 5), 4},  {44, Nt(B, 5), 4},  {48, Nt(A, 5), 12}, {60, Nt(E, 5), 4}};
const Melody kTheme4{{0, Nt(A, 5), 6},   {6, Nt(G, 5), 6},   {12, Nt(F, 5), 4},  {16, Nt(G, 5), 6},
                     {22, Nt(F, 5), 6},  {28, Nt(D, 5), 4},  {32, Nt(E, 5), 4},  {36, Nt(D, 5), 4},
                     {40, Nt(B, 4), 8},  {48, Nt(C, 5), 6},  {54, Nt(B, 4), 6},  {60, Nt(A, 4), 4}};
// Climax theme (over Am G F E).
const Melody kTheme5{{0, Nt(A, 5), 4},   {4, Nt(C, 6), 4},   {8, Nt(E, 6), 8},   {16, Nt(D, 6), 6},
                     {22, Nt(B, 5), 6},  {28, Nt(G, 5), 4},  {32, Nt(A, 5), 4},  {36, Nt(C, 6), 4},
                     {40, Nt(F, 6), 6},  {46, Nt(E, 6), 2},  {48, Nt(Gs, 5), 8}, {56, Nt(B, 5), 8}};
const Melody kTheme6{{0, Nt(E, 6), 6},   {6, Nt(D, 6), 6},   {12, Nt(C, 6), 4},  {16, Nt(B, 5), 6},
                     {22, Nt(D, 6), 6},  {28, Nt(G, 5), 4},  {32, Nt(A, 5), 6},  {38, Nt(C, 6), 6},
                     {44, Nt(A, 5), 4},  {48, Nt(Gs, 5), 8}, {56, Nt(B, 5), 4},  {60, Nt(E, 6), 4}};
// Closing phrase: F, G, then the final A minor from row 32.
const Melody kCoda{{0, Nt(C, 5), 8}, {8, Nt(A, 4), 8}, {16, Nt(B, 4), 8}, {24, Nt(D, 5), 8}, {32, Nt(A, 4), 0}};

// Stereo place per channel (0 = the sample's own).
constexpr int kChannelPan[kChannels] = {0, 0, 0xA0, 0, 0x48, 0x80, 0xB8, 0x74, 0xB0, 0x58, 0, 0, 0x60, 0};

// Mix balance per instrument, in 1/64, applied to every volume a part asks for.
constexpr int kInstrumentGain[] = {0, 52, 64, 64, 64, 64, 64, 50, 64, 64, 64, 64, 64};

constexpr uint8_t Vol(int v) { return static_cast<uint8_t>(0x10 + std::clamp(v, 0, 64)); }

// Writes into one pattern; cells outside the pattern are ignored.
class PatternWriter {
 public:
  explicit PatternWriter(XmPattern& p) : p_(p) {}

  void Hit(int row, int channel, int note, int instrument, int volume) {
    if (row < 0 || row >= kRows) return;
    XmCell& c = p_.At(row, channel);
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = Vol(volume * kInstrumentGain[instrument] / 64);
    // A new note takes its sample's panning; the channel's own place is restored with it.
    if (kChannelPan[channel] && !c.effect) {
      c.effect = 0x8;
      c.param = static_cast<uint8_t>(kChannelPan[channel]);
    }
  }
  void SetVolume(int row, int channel, int volume) {
    if (row < 0 || row >= kRows) return;
    p_.At(row, channel).volume = Vol(volume);
  }
  void KeyOff(int row, int channel) {
    if (row < 0 || row >= kRows || p_.At(row, channel).note) return;
    p_.At(row, channel).note = kXmKeyOff;
  }

 private:
  XmPattern& p_;
};

// --- Parts -------------------------------------------------------------------------------

enum class Beat { kNone, kPulse, kFull, kHalf, kDrive, kOutro };

// A drum beat over rows [from, to).
void Drums(PatternWriter& w, Beat beat, int from = 0, int to = kRows) {
  for (int row = from; row < to; ++row) {
    const int step = row % 16, bar = row / 16;
    switch (beat) {
      case Beat::kNone:
        break;
      case Beat::kPulse:  // kick and offbeat hats, no snare
        if (step % 4 == 0) w.Hit(row, kChKick, kC4, kInKick, 60);
        if (step % 4 == 2) w.Hit(row, kChHat, kC4, kInClosedHat, 30);
        else if (step % 2 == 1) w.Hit(row, kChHat, kC4, kInClosedHat, 12);
        break;
      case Beat::kFull:
        if (step % 4 == 0) w.Hit(row, kChKick, kC4, kInKick, 62);
        if (step == 4 || step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 50);
        if (step == 15 && bar % 2 == 1) w.Hit(row, kChSnare, kC4, kInSnare, 20);
        if (step == 14 && bar == 3) {
          w.Hit(row, kChHat, kC4, kInOpenHat, 30);
        } else if (step % 4 == 2) {
          w.Hit(row, kChHat, kC4, kInClosedHat, 32);
        } else if (step % 2 == 1) {
          w.Hit(row, kChHat, kC4, kInClosedHat, 14);
        }
        break;
      case Beat::kHalf:
        if (step == 0 || (step == 10 && bar % 2 == 1)) w.Hit(row, kChKick, kC4, kInKick, 56);
        if (step == 8) w.Hit(row, kChSnare, kC4, kInSnare, 44);
        if (step % 4 == 2) w.Hit(row, kChHat, kC4, kInClosedHat, 18);
        break;
      case Beat::kDrive:  // full beat with 16th hats and an extra kick
        if (step % 4 == 0 || (step == 10 && bar % 2 == 1)) w.Hit(row, kChKick, kC4, kInKick, 64);
        if (step == 4 || step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 54);
        if (step == 7 && bar % 2 == 0) w.Hit(row, kChSnare, kC4, kInSnare, 18);
        if (step % 4 == 2) {
          w.Hit(row, kChHat, kC4, kInOpenHat, 24);
        } else {
          w.Hit(row, kChHat, kC4, kInClosedHat, step % 2 ? 16 : 24);
        }
        break;
      case Beat::kOutro:
        if (step == 0 || step == 8) w.Hit(row, kChKick, kC4, kInKick, 54);
        if (step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 36);
        if (step % 4 == 2) w.Hit(row, kChHat, kC4, kInClosedHat, 24);
        break;
    }
  }
}

// Snare roll over [from, to): every `every` rows at first, doubling in the last quarter, rising.
void SnareRoll(PatternWriter& w, int from, int to, int startVolume, int endVolume) {
  const int length = to - from;
  for (int row = from; row < to; ++row) {
    const int k = row - from;
    const int every = k < length / 2 ? 4 : (k < length * 3 / 4 ? 2 : 1);
    if (k % every) continue;
    w.Hit(row, kChSnare, kC4, kInSnare, startVolume + (endVolume - startVolume) * k / std::max(1, length - 1));
  }
}

// Descending toms, one per listed row.
void Toms(PatternWriter& w, std::initializer_list<int> rows, int volume) {
  static const int kToms[] = {Nt(A, 3), Nt(F, 3), Nt(D, 3), Nt(C, 3), Nt(A, 2), Nt(G, 2), Nt(E, 2)};
  int i = 0;
  for (int row : rows) w.Hit(row, kChTom, kToms[i++ % 7], kInTom, volume);
}

// The accent: crash and impact together, optionally with a kick.
void Accent(PatternWriter& w, int row, int volume, bool kick = true) {
  w.Hit(row, kChCrash, kC4, kInCrash, volume);
  w.Hit(row, kChImpact, kC4, kInImpact, volume);
  if (kick) w.Hit(row, kChKick, kC4, kInKick, 64);
}

enum class BassLine { kNone, kLong, kPump, kDrive };

void Bass(PatternWriter& w, const Progression& prog, BassLine line, int volume, int from = 0, int to = kRows) {
  static const int kPumpRows[] = {0, 3, 6, 8, 10, 11, 14};
  static const int kPumpOctave[] = {0, 0, 12, 0, 0, 12, 0};
  for (int bar = 0; bar < 4; ++bar) {
    const int root = prog[bar]->bass;
    const int base = bar * 16;
    if (line == BassLine::kLong) {
      if (base >= from && base < to) {
        w.Hit(base, kChBass, root, kInBass, volume);
        w.KeyOff(base + 14, kChBass);
      }
    } else if (line == BassLine::kPump) {
      for (int i = 0; i < 7; ++i) {
        const int row = base + kPumpRows[i];
        if (row < from || row >= to) continue;
        w.Hit(row, kChBass, root + kPumpOctave[i], kInBass, volume - (i % 2 ? 6 : 0));
        w.KeyOff(row + 2, kChBass);
      }
    } else if (line == BassLine::kDrive) {  // offbeat eighths after a root on the one
      for (int step = 0; step < 16; step += 2) {
        const int row = base + step;
        if (row < from || row >= to) continue;
        const int note = step == 0 ? root : root + ((step % 8 == 6) ? 12 : 0);
        w.Hit(row, kChBass, note, kInBass, step % 4 == 2 ? volume : volume - 8);
        w.KeyOff(row + 1, kChBass);
      }
    }
  }
}

// Sustained chords, one per bar, from row `from` on.
void Pads(PatternWriter& w, const Progression& prog, int volume, int from = 0, int to = kRows) {
  for (int bar = 0; bar < 4; ++bar) {
    const int row = bar * 16;
    if (row < from || row >= to) continue;
    for (int v = 0; v < 3; ++v) w.Hit(row, kChPad0 + v, prog[bar]->pad[v], kInPad, volume);
  }
}

void PadChord(PatternWriter& w, int row, const Chord& chord, int volume) {
  for (int v = 0; v < 3; ++v) w.Hit(row, kChPad0 + v, chord.pad[v], kInPad, volume);
}

// Pluck arpeggio in sixteenths (every `every` rows) over the chord tones, an octave up.
void Arp(PatternWriter& w, const Progression& prog, int volume, int every, int from = 0, int to = kRows) {
  static const int kOrder[8] = {0, 1, 2, 1, 2, 0, 1, 2};
  for (int row = from; row < to; row += every) {
    const Chord& chord = *prog[row / 16];
    const int k = (row / every) % 8;
    const int note = chord.pad[kOrder[k]] + 12 + (k == 7 ? 12 : 0);
    w.Hit(row, kChArp, note, kInPluck, k % 2 ? volume - 4 : volume);
  }
}

// The lead line with a quieter echo three rows later on its own channel.
void Lead(PatternWriter& w, const Melody& melody, int volume, int transpose = 0, int from = 0, int to = kRows) {
  for (const Note& n : melody) {
    if (n.row < from || n.row >= to) continue;
    const int note = n.note + transpose;
    w.Hit(n.row, kChLead, note, kInLead, volume);
    w.Hit(n.row + 3, kChEcho, note, kInLead, volume * 2 / 5);
    if (n.length > 0) {
      w.KeyOff(std::min(n.row + n.length, to), kChLead);
      w.KeyOff(n.row + 3 + n.length, kChEcho);
    }
  }
}

// Key-off of every tonal channel at `row`.
void Silence(PatternWriter& w, int row) {
  for (int ch : {kChBass, kChPad0, kChPad1, kChPad2, kChLead, kChEcho, kChArp}) w.KeyOff(row, ch);
}

// --- Positions ---------------------------------------------------------------------------

void ComposePosition(int position, PatternWriter& w) {
  switch (position) {
    case 0:  // intro: pads swell out of silence over a low boom
      Pads(w, kProgA, 4);
      for (int row = 0; row < kRows; row += 2) {
        for (int v = 0; v < 3; ++v) w.SetVolume(row, kChPad0 + v, 4 + row * 20 / 64);
      }
      w.Hit(0, kChImpact, kC4, kInImpact, 22);
      w.Hit(32, kChImpact, kC4, kInImpact, 14);
      break;
    case 1:  // plucks and hats join quietly; riser into the groove
      Pads(w, kProgA, 24);
      Arp(w, kProgA, 12, 2);
      for (int row = 34; row < kRows; row += 4) w.Hit(row, kChHat, kC4, kInClosedHat, 8 + (row - 32) / 3);
      w.Hit(32, kChRiser, kC4, kInRiser, 30);
      for (int row : {60, 61, 62, 63}) w.Hit(row, kChSnare, kC4, kInSnare, 14 + (row - 60) * 6);
      break;
    case 2:  // the groove starts
      Accent(w, 0, 40);
      Drums(w, Beat::kPulse);
      Bass(w, kProgA, BassLine::kPump, 48);
      Pads(w, kProgA, 20);
      break;
    case 3:
      Drums(w, Beat::kFull);
      Bass(w, kProgA, BassLine::kPump, 48);
      Pads(w, kProgA, 20);
      Arp(w, kProgA, 14, 2);
      break;
    case 4:
      w.Hit(0, kChCrash, kC4, kInCrash, 28);
      Drums(w, Beat::kFull);
      Bass(w, kProgA, BassLine::kPump, 48);
      Pads(w, kProgA, 20);
      Arp(w, kProgA, 18, 2);
      break;
    case 5:  // fill into the cut at row 56, then the breakdown's first chord
      Drums(w, Beat::kFull, 0, 48);
      Bass(w, kProgA, BassLine::kPump, 48, 0, 56);
      Pads(w, kProgA, 20);
      Arp(w, kProgA, 18, 2, 0, 48);
      SnareRoll(w, 48, 56, 24, 50);
      Toms(w, {52, 53, 54, 55}, 40);
      Accent(w, 56, 44);
      PadChord(w, 56, kDm, 22);
      w.KeyOff(48, kChArp);
      w.Hit(56, kChBass, kDm.bass, kInBass, 40);
      break;
    case 6:  // breakdown: the lead enters over sparse kicks
      Pads(w, kProgTitle, 24);
      Bass(w, kProgTitle, BassLine::kLong, 40);
      Lead(w, kTitleTune, 30);
      for (int bar = 0; bar < 4; ++bar) w.Hit(bar * 16, kChKick, kC4, kInKick, 40);
      Arp(w, kProgTitle, 10, 4);
      break;
    case 7:  // half-time beat, then the build
      Pads(w, kProgTitle, 24);
      Bass(w, kProgTitle, BassLine::kLong, 40);
      Lead(w, kTitleTune, 32, 0, 0, 48);
      Drums(w, Beat::kHalf, 0, 32);
      for (int row = 32; row < kRows; row += 4) w.Hit(row, kChKick, kC4, kInKick, 52);
      SnareRoll(w, 32, 64, 18, 56);
      w.Hit(32, kChRiser, kC4, kInRiser, 40);
      Toms(w, {60, 61, 62, 63}, 44);
      break;
    case 8:  // main theme
      Accent(w, 0, 48);
      Drums(w, Beat::kFull);
      Bass(w, kProgA, BassLine::kDrive, 50);
      Pads(w, kProgA, 20);
      Arp(w, kProgA, 12, 2);
      Lead(w, kTheme1, 40);
      break;
    case 9:
      Drums(w, Beat::kFull);
      Bass(w, kProgA, BassLine::kDrive, 50);
      Pads(w, kProgA, 20);
      Arp(w, kProgA, 12, 2);
      Lead(w, kTheme2, 40);
      break;
    case 10:  // hits on rows 0 and 6; the theme an octave up over a busier beat
      Drums(w, Beat::kDrive);
      Accent(w, 0, 52);
      Accent(w, 6, 44);
      w.Hit(6, kChSnare, kC4, kInSnare, 56);
      Bass(w, kProgA, BassLine::kDrive, 50);
      Pads(w, kProgA, 20);
      Arp(w, kProgA, 12, 2);
      Lead(w, kTheme1, 36, 12);
      break;
    case 11:  // theme, then a break of hits on the flash and jolt rows
      Drums(w, Beat::kDrive, 0, 48);
      Bass(w, kProgA, BassLine::kDrive, 50, 0, 48);
      Pads(w, kProgA, 20, 0, 48);
      Arp(w, kProgA, 12, 2, 0, 48);
      Lead(w, kTheme2, 36, 12, 0, 48);
      Silence(w, 48);
      for (int row : {48, 53, 55, 61}) {
        Accent(w, row, 46);
        w.Hit(row, kChSnare, kC4, kInSnare, 52);
        w.Hit(row, kChBass, kG.bass, kInBass, 50);
        w.KeyOff(row + 1, kChBass);
        PadChord(w, row, kG, 22);
      }
      Toms(w, {49, 52, 56, 62, 63}, 46);
      for (int row : {50, 58}) w.Hit(row, kChKick, kC4, kInKick, 56);
      break;
    case 12:  // second theme's chords: plucks and a pulse beat first
      Accent(w, 0, 44);
      Drums(w, Beat::kPulse);
      Bass(w, kProgB, BassLine::kPump, 48);
      Pads(w, kProgB, 20);
      Arp(w, kProgB, 20, 2);
      break;
    case 13:
      Drums(w, Beat::kFull, 0, 56);
      SnareRoll(w, 56, 64, 28, 52);
      Bass(w, kProgB, BassLine::kPump, 48);
      Pads(w, kProgB, 20);
      Arp(w, kProgB, 20, 2);
      break;
    case 14:  // hit on row 0; second theme
      Accent(w, 0, 52);
      Drums(w, Beat::kFull);
      Bass(w, kProgB, BassLine::kDrive, 50);
      Pads(w, kProgB, 20);
      Arp(w, kProgB, 14, 2);
      Lead(w, kTheme3, 40);
      break;
    case 15:
      Drums(w, Beat::kFull);
      Bass(w, kProgB, BassLine::kDrive, 50);
      Pads(w, kProgB, 20);
      Arp(w, kProgB, 14, 2);
      Lead(w, kTheme4, 40);
      break;
    case 16:
      w.Hit(0, kChCrash, kC4, kInCrash, 36);
      Drums(w, Beat::kDrive);
      Bass(w, kProgB, BassLine::kDrive, 50);
      Pads(w, kProgB, 20);
      Arp(w, kProgB, 14, 2);
      Lead(w, kTheme3, 36, 12);
      break;
    case 17:  // fill, the burst at row 56, the pickup at row 63
      Drums(w, Beat::kDrive, 0, 48);
      Bass(w, kProgB, BassLine::kDrive, 50, 0, 48);
      Pads(w, kProgB, 20, 0, 48);
      Arp(w, kProgB, 14, 2, 0, 48);
      Lead(w, kTheme4, 36, 12, 0, 48);
      Silence(w, 48);
      SnareRoll(w, 48, 56, 30, 56);
      Toms(w, {50, 52, 54, 55}, 44);
      for (int row = 48; row < 56; row += 2) w.Hit(row, kChKick, kC4, kInKick, 56);
      Accent(w, 56, 50);
      PadChord(w, 56, kE, 20);
      w.Hit(56, kChRiser, Nt(C, 6), kInRiser, 40);
      Accent(w, 63, 52);
      w.Hit(63, kChBass, kAm.bass, kInBass, 50);
      PadChord(w, 63, kAm, 22);
      break;
    case 18:
    case 19:
    case 20: {  // climax: toms on the shake rows 1-3, a stab run on rows 44-50
      Drums(w, Beat::kDrive);
      w.Hit(0, kChCrash, kC4, kInCrash, position == 18 ? 44 : 36);
      Toms(w, {1, 2, 3}, 60);
      Accent(w, 44, 42);
      Toms(w, {45, 46, 47, 48, 49, 50}, 54);
      w.Hit(44, kChSnare, kC4, kInSnare, 54);
      w.Hit(50, kChSnare, kC4, kInSnare, 54);
      Bass(w, kProgClimax, BassLine::kDrive, 52);
      Pads(w, kProgClimax, 22);
      Arp(w, kProgClimax, 14, 2);
      if (position == 20) Lead(w, kTheme5, 40);
      break;
    }
    case 21:  // shake rows 1-3, then every row of the second half: the build
      Drums(w, Beat::kDrive, 0, 32);
      w.Hit(0, kChCrash, kC4, kInCrash, 36);
      Toms(w, {1, 2, 3}, 60);
      for (int row = 32; row < kRows; row += 4) w.Hit(row, kChKick, kC4, kInKick, 60);
      SnareRoll(w, 32, 64, 20, 58);
      Toms(w, {58, 59, 60, 61, 62, 63}, 46);
      w.Hit(32, kChRiser, kC4, kInRiser, 44);
      Bass(w, kProgClimax, BassLine::kDrive, 52);
      Pads(w, kProgClimax, 22);
      Arp(w, kProgClimax, 14, 2, 0, 32);
      w.KeyOff(32, kChArp);
      Lead(w, kTheme6, 40, 0, 0, 32);
      w.Hit(32, kChLead, Nt(E, 5), kInLead, 30);
      w.Hit(35, kChEcho, Nt(E, 5), kInLead, 12);
      for (int row = 36; row < kRows; row += 4) w.SetVolume(row, kChLead, 30 + (row - 32) / 3);
      break;
    case 22:
    case 23:
    case 24:
      Accent(w, 0, position == 22 ? 52 : 36);
      Drums(w, Beat::kDrive);
      Bass(w, kProgClimax, BassLine::kDrive, 52);
      Pads(w, kProgClimax, 22);
      Arp(w, kProgClimax, 14, 2);
      Lead(w, position == 23 ? kTheme6 : kTheme5, 40);
      break;
    case 25:  // theme, then a hit on every row into the outro
      Drums(w, Beat::kDrive, 0, 48);
      Bass(w, kProgClimax, BassLine::kDrive, 52, 0, 48);
      Pads(w, kProgClimax, 22);
      Arp(w, kProgClimax, 14, 2, 0, 48);
      Lead(w, kTheme6, 40, 0, 0, 48);
      w.KeyOff(48, kChArp);
      w.Hit(48, kChCrash, kC4, kInCrash, 44);
      w.Hit(48, kChLead, Nt(E, 6), kInLead, 34);
      w.Hit(48, kChBass, kE.bass, kInBass, 50);
      for (int row = 48; row < kRows; ++row) {
        if (row % 2 == 0) {
          w.Hit(row, kChSnare, kC4, kInSnare, 30 + (row - 48) * 2);
          w.Hit(row, kChKick, kC4, kInKick, 56);
        } else {
          w.Hit(row, kChTom, Nt(C, 3) + (row - 48) / 2, kInTom, 34 + (row - 48));
        }
      }
      w.Hit(56, kChRiser, Nt(C, 6), kInRiser, 36);
      break;
    case 26:  // outro
      Accent(w, 0, 48);
      Drums(w, Beat::kOutro);
      Bass(w, kProgB, BassLine::kPump, 44);
      Pads(w, kProgB, 22);
      Arp(w, kProgB, 12, 2);
      Lead(w, kTheme3, 32);
      break;
    case 27:
      w.Hit(0, kChCrash, kC4, kInCrash, 24);
      for (int bar = 0; bar < 4; ++bar) w.Hit(bar * 16, kChKick, kC4, kInKick, 44);
      for (int row = 2; row < kRows; row += 4) w.Hit(row, kChHat, kC4, kInClosedHat, 20);
      Bass(w, kProgB, BassLine::kLong, 42);
      Pads(w, kProgB, 22);
      Arp(w, kProgB, 10, 4);
      Lead(w, kTheme4, 30);
      break;
    case 28: {  // F, G, then A minor from row 32 fading out by row 62
      static const Progression kEnd{&kF, &kG, &kAm, &kAm};
      w.Hit(0, kChKick, kC4, kInKick, 40);
      w.Hit(16, kChKick, kC4, kInKick, 34);
      Bass(w, kEnd, BassLine::kLong, 40, 0, 32);
      Pads(w, kEnd, 22, 0, 32);
      Arp(w, kEnd, 10, 4, 0, 32);
      Lead(w, kCoda, 30);
      w.Hit(32, kChBass, kAm.bass, kInBass, 42);
      PadChord(w, 32, kAm, 24);
      w.Hit(32, kChArp, Nt(A, 5), kInPluck, 14);
      w.Hit(32, kChCrash, kC4, kInCrash, 30);
      w.Hit(32, kChImpact, kC4, kInImpact, 30);
      for (int row = 36; row <= 60; row += 4) {
        const int level = 24 * (62 - row) / 30;
        for (int ch : {kChPad0, kChPad1, kChPad2}) w.SetVolume(row, ch, level);
        w.SetVolume(row, kChLead, 30 * (62 - row) / 30);
        w.SetVolume(row, kChBass, 42 * (62 - row) / 30);
      }
      Silence(w, 62);
      break;
    }
    default:
      break;
  }
}

// --- Instruments -------------------------------------------------------------------------

XmInstrument MakeInstrument(const char* name, const SynthSample& synth, int panning) {
  XmInstrument ins;
  ins.name = name;
  XmSample s;
  s.name = name;
  s.data = synth.data;
  s.volume = 64;  // every note sets its own volume in the volume column
  s.panning = panning;
  XmTuning(synth, &s.relativeNote, &s.finetune);
  if (synth.loopLength > 0) {
    s.loop = XmLoop::kForward;
    s.loopStart = synth.loopStart;
    s.loopLength = synth.loopLength;
  }
  ins.samples.push_back(std::move(s));
  return ins;
}

std::vector<XmInstrument> MakeInstruments() {
  std::vector<XmInstrument> list;
  list.push_back(MakeInstrument("kick", SynthKick(), 128));
  list.push_back(MakeInstrument("snare", SynthSnare(), 120));
  list.push_back(MakeInstrument("closed hat", SynthClosedHat(), 160));
  list.push_back(MakeInstrument("open hat", SynthOpenHat(), 160));
  list.push_back(MakeInstrument("crash", SynthCrash(), 100));
  list.push_back(MakeInstrument("tom", SynthTom(), 128));
  XmInstrument bass = MakeInstrument("bass", SynthBass(), 128);
  bass.volumeEnvelope.points = {{0, 64}, {8, 52}, {40, 44}};
  bass.volumeEnvelope.sustain = 2;
  bass.fadeout = 0xC00;
  list.push_back(std::move(bass));
  XmInstrument pad = MakeInstrument("pad", SynthPad(), 128);
  pad.volumeEnvelope.points = {{0, 0}, {10, 64}, {60, 52}};
  pad.volumeEnvelope.sustain = 2;
  pad.fadeout = 0x300;
  list.push_back(std::move(pad));
  XmInstrument lead = MakeInstrument("lead", SynthLead(), 128);
  lead.volumeEnvelope.points = {{0, 0}, {2, 64}, {24, 50}};
  lead.volumeEnvelope.sustain = 2;
  lead.fadeout = 0x600;
  lead.vibratoType = 0;
  lead.vibratoSweep = 40;
  lead.vibratoDepth = 5;
  lead.vibratoRate = 10;
  list.push_back(std::move(lead));
  list.push_back(MakeInstrument("pluck", SynthPluck(), 128));
  list.push_back(MakeInstrument("impact", SynthImpact(), 128));
  list.push_back(MakeInstrument("riser", SynthRiser(), 128));
  return list;
}

}  // namespace

XmModule ComposeSong() {
  XmModule m;
  m.name = "tessarin";
  m.tracker = "tessarin assetgen";
  m.channels = kChannels;
  m.speed = 6;
  m.bpm = 128;
  m.instruments = MakeInstruments();
  for (int position = 0; position < kPositions; ++position) {
    m.orders.push_back(position);
    m.patterns.emplace_back(kRows, kChannels);
    PatternWriter w(m.patterns.back());
    ComposePosition(position, w);
  }
  return m;
}

int WriteSong(const std::string& musicDir) { return SaveXm(ComposeSong(), musicDir + "/music.xm"); }
