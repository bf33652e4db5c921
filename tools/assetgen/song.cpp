// song: the demo's music, written position by position. Every position has its own pattern;
// the sections change where the demo changes scene, and the flash and jolt rows of the
// visuals carry drum hits.
//
// Form (position: content), in A minor, 64 rows per position, speed 6 at 128 BPM:
//   0-1    intro: pads swell over a low drone and bells, plucks join, a riser into 2
//   2-5    groove: kick, pumping bass, hats, then snare, plucks and chip arpeggios; fill and
//          cut at 5 row 56, where the tempo drops to 100 BPM for the title's fade from white
//   5r56-7 breakdown: Dm Am F E without bass or kick, some 6 dB under the groove: swelling
//          pads, the lead with falls and vibrato, bells and ticking hats, then a build of
//          snares alone, retriggered ever faster, and a riser; the low end returns at 8 row 0
//   8-11   main theme over Am F C G with passing chords; hits on the flashes at 10 row 0 and
//          11 rows 48 and 55 and on every camera jolt of 11 rows 48-63 (the break at 120 BPM)
//   12-17  second theme over F G Em Am, rising: bells, stuttering plucks, long bass and a
//          light beat (12), the hook and the full beat from 13 row 32, the theme (14-15), the
//          densest at 16 (the theme an octave up over bells); hit at 14 row 0; a fill, the
//          face burst at 17 row 56 (116 BPM), retriggered snares, a held pickup at 17 row 63
//          (80 BPM) kept soft so that 18 row 0 lands
//   18-25  climax over Am G F E, opening with every drum, crash and impact at once; its own
//          beat, the lead doubled an octave down and detuned against it, wider panning,
//          about 2.5 dB above the main theme; toms on the shake rows, a build in 21 and a
//          hit on every row from 25 row 48
//   26-28  outro over F G Em Am, thinning out, a hit at 28 row 0 where the zoom starts,
//          resolving on A minor and fading from 28 row 36
//   29     tail: the last chord rings out, so the song outlasts the demo's end at 28 row 62
//
// Over the groove and the themes, besides drums, bass, pads, lead and arpeggios: a sixteenth-
// note pluck sequence accented by the volume column, plucks answering the lead's long notes,
// the lead's echoes at three and six rows, ghost snares (one a bar swung half a row late), hats
// cut short and stuttering, and a one-beat fill at the end of fifteen positions. The
// breakdown, the outro and the tail stay sparse. Channel 21 carries the bells and every
// tempo change.
#include "tools/assetgen/song.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tools/assetgen/synth.h"

namespace {

constexpr int kRows = 64;
constexpr int kPositions = 30;  // 29 the demo plays, then the tail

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
  kChLead2,    // the lead's octave double in the climax; the pluck hook elsewhere
  kChShaker,   // sixteenth hats on the other side
  kChArpEcho,  // the plucks again, quieter and later, on the other side
  kChSeq,      // a sixteenth-note pluck sequence over the chords
  kChCounter,  // plucks answering the lead while it holds a note
  kChGhost,    // ghost snares and fills, so they never cut the backbeat's tail
  kChDelay,    // the lead's second, fainter echo on the far side
  kChBell,     // bells over the breakdown and the second theme; the tempo changes too
  kChannels,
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
  kInBell,
};

// XM effect commands.
enum : uint8_t {
  kFxArpeggio = 0x0,
  kFxPortamento = 0x3,
  kFxVibrato = 0x4,
  kFxPanning = 0x8,
  kFxOffset = 0x9,     // sample offset, in units of 256 frames
  kFxVolumeSlide = 0xA,
  kFxExtended = 0xE,   // parameter: sub-command << 4 | x
  kFxTempo = 0xF,      // parameter 32 and above: BPM
};

// Sub-commands of kFxExtended; x counts ticks (delay, cut, retrigger), 1/16 semitones (fine
// portamento) or volume steps (fine volume slide), applied once, on the row's first tick.
enum : int {
  kExFinePitchUp = 0x1,
  kExFinePitchDown = 0x2,
  kExRetrigger = 0x9,  // the note again every x ticks
  kExFineVolumeUp = 0xA,
  kExFineVolumeDown = 0xB,
  kExCut = 0xC,        // volume to 0 at tick x
  kExDelay = 0xD,      // the row's note starts at tick x (x below the speed, 6)
};

// Note names: XM note = octave * 12 + semitone + 1 (C-0 = 1).
enum : int { C = 0, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };
constexpr int Nt(int semitone, int octave) { return octave * 12 + semitone + 1; }
constexpr int kC4 = Nt(C, 4);  // drums and effects play at their recorded speed here

struct Chord {
  int bass;
  std::array<int, 3> pad;  // ascending
};

const Chord kAm{Nt(A, 1), {Nt(A, 3), Nt(C, 4), Nt(E, 4)}};
const Chord kAmG{Nt(G, 1), {Nt(A, 3), Nt(C, 4), Nt(E, 4)}};  // Am over G: passing down to F
const Chord kF{Nt(F, 1), {Nt(A, 3), Nt(C, 4), Nt(F, 4)}};
const Chord kC{Nt(C, 2), {Nt(G, 3), Nt(C, 4), Nt(E, 4)}};
const Chord kCE{Nt(E, 2), {Nt(G, 3), Nt(C, 4), Nt(E, 4)}};   // C over E
const Chord kG{Nt(G, 1), {Nt(G, 3), Nt(B, 3), Nt(D, 4)}};
const Chord kGB{Nt(B, 1), {Nt(G, 3), Nt(B, 3), Nt(D, 4)}};   // G over B: leads back to A
const Chord kDm{Nt(D, 2), {Nt(A, 3), Nt(D, 4), Nt(F, 4)}};
const Chord kE{Nt(E, 2), {Nt(Gs, 3), Nt(B, 3), Nt(E, 4)}};
const Chord kEm{Nt(E, 2), {Nt(G, 3), Nt(B, 3), Nt(E, 4)}};

// A position's harmony: the chord from each listed row on, rows ascending from 0.
struct Change {
  int row;
  const Chord* chord;
};
using Harmony = std::vector<Change>;

const Harmony kIntro0{{0, &kAm}, {16, &kAmG}, {32, &kF}, {48, &kE}};
const Harmony kIntro1{{0, &kAm}, {16, &kF}, {32, &kDm}, {48, &kE}};
const Harmony kGroove{{0, &kAm}, {16, &kF}, {32, &kC}, {48, &kG}, {60, &kGB}};
const Harmony kGroove2{{0, &kAm}, {8, &kAmG}, {16, &kF}, {32, &kDm}, {48, &kE}};
const Harmony kTitle{{0, &kDm}, {16, &kAm}, {28, &kAmG}, {32, &kF}, {44, &kDm}, {48, &kE}};
const Harmony kThemeA{{0, &kAm}, {8, &kAmG}, {16, &kF}, {32, &kC}, {40, &kCE}, {48, &kG}, {56, &kGB}};
const Harmony kThemeA2{{0, &kAm}, {8, &kAmG}, {16, &kF}, {24, &kDm}, {32, &kC}, {40, &kCE}, {48, &kG}, {56, &kGB}};
const Harmony kThemeB{{0, &kF}, {8, &kDm}, {16, &kG}, {32, &kEm}, {48, &kAm}, {60, &kE}};
const Harmony kThemeB2{{0, &kF}, {16, &kG}, {24, &kDm}, {32, &kEm}, {40, &kC}, {48, &kAm}, {56, &kGB}};
const Harmony kClimaxA{{0, &kAm}, {16, &kG}, {32, &kF}, {48, &kE}};
const Harmony kClimaxB{{0, &kAm}, {8, &kAmG}, {16, &kG}, {24, &kEm}, {32, &kF}, {40, &kDm}, {48, &kE}};
const Harmony kOutro{{0, &kF}, {16, &kG}, {32, &kEm}, {48, &kAm}};
const Harmony kOutro2{{0, &kF}, {16, &kG}, {24, &kDm}, {32, &kEm}, {48, &kAm}, {56, &kGB}};
const Harmony kEnd{{0, &kF}, {16, &kG}, {32, &kAm}};

const Chord& ChordAt(const Harmony& h, int row) {
  const Chord* chord = h.front().chord;
  for (const Change& c : h)
    if (c.row <= row) chord = c.chord;
  return *chord;
}

// The row of the next change after `row`, or kRows.
int NextChange(const Harmony& h, int row) {
  for (const Change& c : h)
    if (c.row > row) return c.row;
  return kRows;
}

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
// Climax themes (over Am G F E).
const Melody kTheme5{{0, Nt(A, 5), 4},   {4, Nt(C, 6), 4},   {8, Nt(E, 6), 8},   {16, Nt(D, 6), 6},
                     {22, Nt(B, 5), 6},  {28, Nt(G, 5), 4},  {32, Nt(A, 5), 4},  {36, Nt(C, 6), 4},
                     {40, Nt(F, 6), 6},  {46, Nt(E, 6), 2},  {48, Nt(Gs, 5), 8}, {56, Nt(B, 5), 8}};
const Melody kTheme6{{0, Nt(E, 6), 6},   {6, Nt(D, 6), 6},   {12, Nt(C, 6), 4},  {16, Nt(B, 5), 6},
                     {22, Nt(D, 6), 6},  {28, Nt(G, 5), 4},  {32, Nt(A, 5), 6},  {38, Nt(C, 6), 6},
                     {44, Nt(A, 5), 4},  {48, Nt(Gs, 5), 8}, {56, Nt(B, 5), 4},  {60, Nt(E, 6), 4}};
// The climax's opening call, rising through each chord.
const Melody kTheme7{{0, Nt(A, 4), 3},   {3, Nt(C, 5), 3},   {6, Nt(E, 5), 10},  {16, Nt(D, 5), 3},
                     {19, Nt(G, 5), 3},  {22, Nt(B, 5), 10}, {32, Nt(C, 6), 6},  {38, Nt(A, 5), 6},
                     {44, Nt(F, 5), 4},  {48, Nt(E, 5), 6},  {54, Nt(Gs, 5), 6}, {60, Nt(B, 5), 4}};
// Its answer, over the climax's passing chords (Em at 24, Dm at 40).
const Melody kTheme8{{0, Nt(C, 6), 6},   {6, Nt(B, 5), 2},   {8, Nt(A, 5), 8},   {16, Nt(B, 5), 6},
                     {22, Nt(G, 5), 2},  {24, Nt(E, 5), 8},  {32, Nt(F, 5), 4},  {36, Nt(A, 5), 4},
                     {40, Nt(D, 6), 8},  {48, Nt(E, 6), 8},  {56, Nt(D, 6), 4},  {60, Nt(B, 5), 4}};
// Closing phrase: F, G, then the final A minor from row 32.
const Melody kCoda{{0, Nt(C, 5), 8}, {8, Nt(A, 4), 8}, {16, Nt(B, 4), 8}, {24, Nt(D, 5), 8}, {32, Nt(A, 4), 0}};

// Stereo place per channel (0 = the sample's own), and the wider one of the climax.
// The bells keep their sample's place (the middle), so their effect column stays free for the
// tempo changes and their own commands.
constexpr int kChannelPan[kChannels] = {0, 0, 0xA0, 0, 0x48, 0x80, 0xB8, 0x74, 0xB0, 0x58, 0,
                                        0, 0x60, 0, 0x8C, 0x50, 0xA8, 0xA4, 0x64, 0x70, 0x40, 0};
constexpr int kWidePan[kChannels] = {0, 0, 0xC8, 0, 0x24, 0x80, 0xDC, 0x50, 0xD0, 0x30, 0,
                                     0, 0x40, 0, 0xB0, 0x38, 0xD0, 0xC0, 0x48, 0x68, 0x28, 0};

// The instrument each channel plays (hat channels may also play the open hat, of equal gain).
constexpr int kChannelInstrument[kChannels] = {kInKick, kInSnare, kInClosedHat, kInBass,  kInPad,   kInPad,
                                               kInPad,  kInLead,  kInLead,      kInPluck, kInCrash, kInImpact,
                                               kInTom,  kInRiser, kInLead,      kInClosedHat, kInPluck, kInPluck,
                                               kInPluck, kInSnare, kInLead, kInBell};

// Mix balance per instrument, in 1/64, applied to every volume a part asks for.
constexpr int kInstrumentGain[] = {0, 52, 64, 64, 64, 64, 64, 50, 64, 64, 64, 64, 64, 64};

constexpr uint8_t Vol(int v) { return static_cast<uint8_t>(0x10 + std::clamp(v, 0, 64)); }

// Writes into one pattern; cells outside the pattern are ignored.
class PatternWriter {
 public:
  explicit PatternWriter(XmPattern& p) : p_(p) {}

  // The climax's wider stereo places from now on.
  void Widen() { pan_ = kWidePan; }

  // A note with its instrument; pan >= 0 places it there instead of the channel's place.
  void Hit(int row, int channel, int note, int instrument, int volume, int pan = -1) {
    if (row < 0 || row >= kRows) return;
    XmCell& c = p_.At(row, channel);
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = Vol(volume * kInstrumentGain[instrument] / 64);
    // A new note takes its sample's panning; the channel's own place is restored with it.
    const int place = pan >= 0 ? pan : pan_[channel];
    if (place && !c.effect) {
      c.effect = kFxPanning;
      c.param = static_cast<uint8_t>(place);
    }
  }
  // A drum hit started `offset` x 256 frames into its sample: a softer, shorter variant.
  void HitFrom(int row, int channel, int note, int instrument, int volume, int offset) {
    if (row < 0 || row >= kRows) return;
    Hit(row, channel, note, instrument, volume);
    Effect(row, channel, kFxOffset, offset, true);
  }
  // Tone portamento from the sounding note to `note`, without retriggering it.
  void Glide(int row, int channel, int note, int volume, int speed) {
    if (row < 0 || row >= kRows) return;
    XmCell& c = p_.At(row, channel);
    c.note = static_cast<uint8_t>(note);
    c.instrument = 0;
    c.volume = Vol(volume * kInstrumentGain[kChannelInstrument[channel]] / 64);
    c.effect = kFxPortamento;
    c.param = static_cast<uint8_t>(speed);
  }
  // An effect command; an occupied effect column is kept unless `replace`.
  void Effect(int row, int channel, uint8_t effect, int param, bool replace = false) {
    if (row < 0 || row >= kRows) return;
    XmCell& c = p_.At(row, channel);
    if ((c.effect || c.param) && !replace) return;
    c.effect = effect;
    c.param = static_cast<uint8_t>(param);
  }
  // The volume of the sounding note, balanced like the notes of the channel's instrument.
  void SetVolume(int row, int channel, int volume) {
    if (row < 0 || row >= kRows) return;
    p_.At(row, channel).volume = Vol(volume * kInstrumentGain[kChannelInstrument[channel]] / 64);
  }
  // An extended command (kEx*) with its x. It takes the effect column from a panning (the
  // note then sounds at its sample's place) but never from another command.
  void Extended(int row, int channel, int command, int x) {
    if (row < 0 || row >= kRows) return;
    XmCell& c = p_.At(row, channel);
    if ((c.effect || c.param) && c.effect != kFxPanning) return;
    c.effect = kFxExtended;
    c.param = static_cast<uint8_t>(command << 4 | (x & 0xF));
  }
  void KeyOff(int row, int channel) {
    if (row < 0 || row >= kRows || p_.At(row, channel).note) return;
    p_.At(row, channel).note = kXmKeyOff;
  }
  bool HasNote(int row, int channel) const { return row >= 0 && row < kRows && p_.At(row, channel).note; }

 private:
  XmPattern& p_;
  const int* pan_ = kChannelPan;
};

// --- Parts -------------------------------------------------------------------------------

void Tempo(PatternWriter& w, int row, int bpm) { w.Effect(row, kChBell, kFxTempo, bpm, true); }

// A ghost snare: late into the sample, so short and soft. A swung one (`delay` ticks late)
// needs the effect column for its delay, so it plays the whole sample, softer still.
void Ghost(PatternWriter& w, int row, int volume, int delay = 0) {
  if (delay > 0) {
    w.Hit(row, kChGhost, kC4, kInSnare, volume * 2 / 3);
    w.Extended(row, kChGhost, kExDelay, delay);
  } else {
    w.HitFrom(row, kChGhost, kC4, kInSnare, volume, 5);
  }
}

enum class Beat { kNone, kPulse, kAiry, kFull, kDrive, kClimax, kOutro };

// A drum beat over rows [from, to). `bar0` varies the fills from position to position.
void Drums(PatternWriter& w, Beat beat, int from = 0, int to = kRows, int bar0 = 0) {
  for (int row = from; row < to; ++row) {
    const int step = row % 16, bar = row / 16 + bar0;
    switch (beat) {
      case Beat::kNone:
        break;
      case Beat::kPulse:  // kick and offbeat hats, no snare
        if (step % 4 == 0) w.Hit(row, kChKick, kC4, kInKick, 60);
        if (step % 4 == 2) w.Hit(row, kChHat, kC4, kInClosedHat, 30);
        else if (step % 2 == 1) w.Hit(row, kChHat, kC4, kInClosedHat, 12);
        if (step % 2 == 0) w.Hit(row, kChShaker, kC4, kInClosedHat, 8);
        if (step == 14 && bar % 2 == 1) w.HitFrom(row, kChKick, kC4, kInKick, 40, 2);
        break;
      case Beat::kAiry:  // kick on one and three, cut sixteenth hats, rim shots, no snare
        if (step == 0 || step == 8) w.Hit(row, kChKick, kC4, kInKick, 54);
        if (step == 4 || step == 12) w.HitFrom(row, kChSnare, kC4, kInSnare, 16, 5);
        if (step == 14 && bar % 2 == 1) {
          w.Hit(row, kChHat, kC4, kInOpenHat, 20);
        } else {
          w.Hit(row, kChHat, kC4, kInClosedHat, step % 2 ? 8 : 14);
          if (step % 2) w.Extended(row, kChHat, kExCut, 1);
        }
        break;
      case Beat::kFull:
        if (step % 4 == 0) w.Hit(row, kChKick, kC4, kInKick, 62);
        if (step == 4 || step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 50);
        if (step == 15 && bar % 2 == 1) w.HitFrom(row, kChSnare, kC4, kInSnare, 26, 4);
        if (step == 10 && bar % 4 == 2) w.HitFrom(row, kChSnare, kC4, kInSnare, 18, 6);
        if (step == 7) Ghost(w, row, 16, 3);  // half a row late: the swing of the groove
        if ((step == 14 && bar % 2 == 0) || (step == 2 && bar % 4 == 1)) Ghost(w, row, 14);
        if (step == 14 && bar % 4 == 3) {
          w.Hit(row, kChHat, kC4, kInOpenHat, 30);
        } else if (step % 4 == 2) {
          w.Hit(row, kChHat, kC4, kInClosedHat, 32);
        } else if (step % 2 == 1) {
          w.Hit(row, kChHat, kC4, kInClosedHat, 14);
        }
        w.Hit(row, kChShaker, kC4, kInClosedHat, step % 4 == 0 ? 12 : 7);
        break;
      case Beat::kDrive:  // full beat with 16th hats and an extra kick
        if (step % 4 == 0 || (step == 10 && bar % 2 == 1)) w.Hit(row, kChKick, kC4, kInKick, 64);
        if (step == 4 || step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 54);
        if (step == 7 && bar % 2 == 0) w.HitFrom(row, kChSnare, kC4, kInSnare, 22, 4);
        if (step == 15 && bar % 2 == 1) w.HitFrom(row, kChSnare, kC4, kInSnare, 20, 6);
        if (step == 3 || step == 11 || (step == 14 && bar % 2 == 0)) Ghost(w, row, step == 14 ? 18 : 14);
        if (step % 4 == 2) {
          w.Hit(row, kChHat, kC4, kInOpenHat, 24);
        } else {
          w.Hit(row, kChHat, kC4, kInClosedHat, step % 2 ? 16 : 24);
          // The sixteenths cut short; the last one of every fourth bar stutters into the next.
          if (step == 15 && bar % 4 == 3) {
            w.Extended(row, kChHat, kExRetrigger, 2);
          } else if (step % 2) {
            w.Extended(row, kChHat, kExCut, 2);
          }
        }
        if (step % 2 == 1) w.Hit(row, kChShaker, kC4, kInClosedHat, 9);
        break;
      case Beat::kClimax:  // syncopated kicks, ghost snares, open hats on the offbeats, shaker
        if (step == 0 || step == 6 || step == 10 || (step == 13 && bar % 2 == 1)) {
          w.Hit(row, kChKick, kC4, kInKick, step == 0 ? 64 : 58);
        }
        if (step == 4 || step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 60);
        if (step == 7 || step == 9 || (step == 15 && bar % 2 == 0)) {
          w.HitFrom(row, kChSnare, kC4, kInSnare, 20 + 2 * step, 3 + step % 3);
        }
        if (step == 3 || (step == 11 && bar % 2 == 1) || (step == 14 && bar % 2 == 0)) Ghost(w, row, 16);
        if (step % 4 == 2) {
          w.Hit(row, kChHat, kC4, kInOpenHat, 38);
          if (bar % 2) w.Extended(row, kChHat, kExCut, 4);  // choked: the bar answers the last
        } else if (step % 4 == 0) {
          w.Hit(row, kChHat, kC4, kInClosedHat, 32);
        }
        w.Hit(row, kChShaker, kC4, kInClosedHat, step % 2 ? 18 : 28);
        break;
      case Beat::kOutro:
        if (step == 0 || step == 8) w.Hit(row, kChKick, kC4, kInKick, 54);
        if (step == 12) w.Hit(row, kChSnare, kC4, kInSnare, 36);
        if (step % 4 == 2) w.Hit(row, kChHat, kC4, kInClosedHat, 24);
        else if (step % 2 == 1) w.Hit(row, kChShaker, kC4, kInClosedHat, 10);
        break;
    }
  }
}

// Snare roll over [from, to): every `every` rows at first, doubling in the last quarter,
// rising; the early hits start late in the sample, so the roll swells into its attack.
void SnareRoll(PatternWriter& w, int from, int to, int startVolume, int endVolume) {
  const int length = to - from;
  for (int row = from; row < to; ++row) {
    const int k = row - from;
    const int every = k < length / 2 ? 4 : (k < length * 3 / 4 ? 2 : 1);
    if (k % every) continue;
    const int volume = startVolume + (endVolume - startVolume) * k / std::max(1, length - 1);
    const int offset = 6 * (length - 1 - k) / std::max(1, length - 1);
    if (offset > 0) {
      w.HitFrom(row, kChSnare, kC4, kInSnare, volume, offset);
    } else {
      w.Hit(row, kChSnare, kC4, kInSnare, volume);
    }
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

// A hit for a camera jolt: kick, snare and a tom at once, the snare doubled a little later in
// its sample so the two do not cancel.
void Jolt(PatternWriter& w, int row, int tom, int volume) {
  w.Hit(row, kChKick, kC4, kInKick, 64);
  w.Hit(row, kChSnare, kC4, kInSnare, volume);
  w.HitFrom(row, kChGhost, kC4, kInSnare, volume * 3 / 4, 1);
  w.Hit(row, kChTom, tom, kInTom, volume + 4);
}

enum class BassLine { kNone, kLong, kPump, kDrive, kSync };

// Bass over rows [from, to), following the harmony. kSync anticipates every chord change by
// two rows and slides into it.
void Bass(PatternWriter& w, const Harmony& h, BassLine line, int volume, int from = 0, int to = kRows) {
  static const int kPumpRows[] = {0, 3, 6, 8, 10, 11, 14};
  static const int kPumpOctave[] = {0, 0, 12, 0, 0, 12, 0};
  static const int kSyncRows[] = {0, 3, 6, 8, 9, 11, 13, 14};
  static const int kSyncOctave[] = {0, 12, 0, 12, 0, 0, 12, 0};
  for (int bar = 0; bar < 4; ++bar) {
    const int base = bar * 16;
    if (line == BassLine::kLong) {
      for (const Change& c : h) {
        if (c.row < base || c.row >= base + 16 || c.row < from || c.row >= to) continue;
        w.Hit(c.row, kChBass, c.chord->bass, kInBass, volume);
        w.KeyOff(std::min(NextChange(h, c.row), to) - 2, kChBass);
      }
    } else if (line == BassLine::kPump) {
      for (int i = 0; i < 7; ++i) {
        const int row = base + kPumpRows[i];
        if (row < from || row >= to) continue;
        w.Hit(row, kChBass, ChordAt(h, row).bass + kPumpOctave[i], kInBass, volume - (i % 2 ? 6 : 0));
        w.KeyOff(row + 2, kChBass);
      }
    } else if (line == BassLine::kDrive) {  // offbeat eighths after a root on the one
      for (int step = 0; step < 16; step += 2) {
        const int row = base + step;
        if (row < from || row >= to) continue;
        const int root = ChordAt(h, row).bass;
        const int note = step == 0 ? root : root + ((step % 8 == 6) ? 12 : 0);
        w.Hit(row, kChBass, note, kInBass, step % 4 == 2 ? volume : volume - 8);
        w.KeyOff(row + 1, kChBass);
      }
    } else if (line == BassLine::kSync) {
      for (int i = 0; i < 8; ++i) {
        const int row = base + kSyncRows[i];
        if (row < from || row >= to) continue;
        const int next = NextChange(h, row);
        if (next < kRows && next - row <= 2 && i == 7) {
          // The change's root two rows early, slid into from the current root.
          w.Hit(row, kChBass, ChordAt(h, row).bass, kInBass, volume - 4);
          w.Glide(row + 1, kChBass, ChordAt(h, next).bass, volume, 0x20);
          continue;
        }
        w.Hit(row, kChBass, ChordAt(h, row).bass + kSyncOctave[i], kInBass, i % 2 ? volume - 6 : volume);
        w.KeyOff(row + (i == 3 || i == 6 ? 1 : 2), kChBass);
      }
    }
  }
}

enum class PadStyle { kHold, kSwell, kBreathe };

// Sustained chords at every change in [from, to). kSwell starts each chord at half volume
// and slides it up to the full one (+5 a row); kBreathe lets each chord sink over its last
// two rows (-5 a row).
void Pads(PatternWriter& w, const Harmony& h, int volume, PadStyle style = PadStyle::kHold, int from = 0,
          int to = kRows) {
  for (const Change& c : h) {
    if (c.row < from || c.row >= to) continue;
    const int end = std::min(NextChange(h, c.row), to);
    for (int v = 0; v < 3; ++v) {
      const int ch = kChPad0 + v;
      if (style == PadStyle::kSwell) {
        w.Hit(c.row, ch, c.chord->pad[v], kInPad, volume / 2);
        const int rise = (volume - volume / 2) * kInstrumentGain[kInPad] / 64;  // in volume steps
        for (int row = c.row + 1; row < std::min(end, c.row + 1 + rise / 5); ++row) {
          w.Effect(row, ch, kFxVolumeSlide, 0x10);
        }
      } else {
        w.Hit(c.row, ch, c.chord->pad[v], kInPad, volume);
        if (style == PadStyle::kBreathe && end - c.row >= 12) {
          for (int row = end - 2; row < end; ++row) w.Effect(row, ch, kFxVolumeSlide, 0x01);
        }
      }
    }
  }
}

void PadChord(PatternWriter& w, int row, const Chord& chord, int volume) {
  for (int v = 0; v < 3; ++v) w.Hit(row, kChPad0 + v, chord.pad[v], kInPad, volume);
}

enum class ArpStyle { kRun, kChip, kPingPong };

// Pluck arpeggio over the chord tones, an octave up, one note every `every` rows. kRun plays
// the tones in turn; kChip holds one note and lets the arpeggio command trill through the
// chord; kPingPong runs like kRun but throws the notes from side to side.
void Arp(PatternWriter& w, const Harmony& h, int volume, int every, ArpStyle style = ArpStyle::kRun, int from = 0,
         int to = kRows) {
  static const int kOrder[8] = {0, 1, 2, 1, 2, 0, 1, 2};
  for (int row = from; row < to; row += every) {
    const Chord& chord = ChordAt(h, row);
    const int k = (row / every) % 8;
    if (style == ArpStyle::kChip) {
      const int root = chord.pad[0] + 12;
      w.Hit(row, kChArp, root + (k % 4 == 3 ? 12 : 0), kInPluck, k % 2 ? volume - 4 : volume);
      const int param = (chord.pad[1] - chord.pad[0]) << 4 | (chord.pad[2] - chord.pad[0]);
      for (int r = row + 1; r < std::min(row + every, to); ++r) w.Effect(r, kChArp, kFxArpeggio, param);
      continue;
    }
    const int note = chord.pad[kOrder[k]] + 12 + (k == 7 ? 12 : 0);
    const int pan = style == ArpStyle::kPingPong ? (k % 2 ? 0xD0 : 0x30) : -1;
    w.Hit(row, kChArp, note, kInPluck, k % 2 ? volume - 4 : volume, pan);
    if (row + 3 < to) w.Hit(row + 3, kChArpEcho, note, kInPluck, volume * 2 / 5, pan >= 0 ? 0x100 - pan : -1);
  }
}

// One voice of a melody on `channel`, `delay` rows late. Notes that follow their predecessor
// without a gap glide into it when it is at most two semitones away; notes of six rows or
// more get vibrato from their fourth row.
void Voice(PatternWriter& w, int channel, const Melody& melody, int volume, int transpose, int delay, int from,
           int to) {
  const Note* previous = nullptr;
  for (const Note& n : melody) {
    if (n.row < from || n.row >= to) {
      previous = nullptr;
      continue;
    }
    const int row = n.row + delay, note = n.note + transpose;
    const bool legato = previous && previous->length > 0 && previous->row + previous->length == n.row &&
                        std::abs(n.note - previous->note) <= 2;
    if (legato) {
      w.Glide(row, channel, note, volume, 0x0C);
    } else {
      w.Hit(row, channel, note, kInLead, volume);
    }
    const int length = n.length > 0 ? n.length : kRows;
    for (int r = row + 3; r < std::min(row + length, to + delay) && n.length >= 6; ++r) {
      w.Effect(r, channel, kFxVibrato, r == row + 3 ? 0x54 : 0x00);
    }
    if (n.length > 0) w.KeyOff(std::min(row + n.length, to + delay), channel);
    previous = &n;
  }
}

// The lead line with two echoes on their own channels: three rows later at two fifths of its
// volume, six rows later at a fifth on the other side. Before a cut at `to` the second echo
// drops the notes it could not finish.
void Lead(PatternWriter& w, const Melody& melody, int volume, int transpose = 0, int from = 0, int to = kRows) {
  Voice(w, kChLead, melody, volume, transpose, 0, from, to);
  Voice(w, kChEcho, melody, volume * 2 / 5, transpose, 3, from, to);
  Voice(w, kChDelay, melody, volume / 5, transpose, 6, from, to == kRows ? kRows : to - 6);
}

// The climax's lead: the line, its echo, and its double an octave down on the other side,
// raised an eighth of a semitone on each note's second row so the two beat against each other.
void DoubledLead(PatternWriter& w, const Melody& melody, int volume, int transpose = 0, int from = 0,
                 int to = kRows) {
  Lead(w, melody, volume, transpose, from, to);
  Voice(w, kChLead2, melody, volume * 3 / 4, transpose - 12, 0, from, to);
  for (const Note& n : melody) {
    if (n.row >= from && n.row < to && !w.HasNote(n.row + 1, kChLead2)) {
      w.Extended(n.row + 1, kChLead2, kExFinePitchUp, 2);
    }
  }
}

// The lead's long notes (twelve rows or more) fall by an eighth of a semitone on each of their
// last three rows, on the lead and both echoes: a sigh at the end of each phrase.
void Falls(PatternWriter& w, const Melody& melody, int from = 0, int to = kRows) {
  for (const Note& n : melody) {
    if (n.row < from || n.row >= to || n.length < 12) continue;
    for (const auto& [channel, delay] : {std::pair{kChLead, 0}, std::pair{kChEcho, 3}, std::pair{kChDelay, 6}}) {
      for (int r = n.row + n.length - 3; r < n.row + n.length; ++r) {
        w.Effect(r + delay, channel, kFxExtended, kExFinePitchDown << 4 | 2, true);
      }
    }
  }
}

// Bells over the chord tones, an octave and two up, three a bar: on the one, on the seventh
// sixteenth, and on the eleventh, that one half a row late.
void Bells(PatternWriter& w, const Harmony& h, int volume, int from = 0, int to = kRows) {
  for (int bar = 0; bar < 4; ++bar) {
    for (int step : {0, 6, 10}) {
      const int row = bar * 16 + step;
      if (row < from || row >= to) continue;
      const Chord& chord = ChordAt(h, row);
      const int note = step == 6 ? chord.pad[0] + 24 : chord.pad[step == 0 ? 2 : 1] + 12;
      w.Hit(row, kChBell, note, kInBell, step == 0 ? volume : volume - 4);
      if (step == 10) w.Extended(row, kChBell, kExDelay, 3);
    }
  }
}

// Chords at every change in [from, to), started soft and raised by fine volume slides, one
// step a row for `rise` rows: a swell that never jumps.
void SwellPads(PatternWriter& w, const Harmony& h, int volume, int rise, int from = 0, int to = kRows) {
  for (const Change& c : h) {
    if (c.row < from || c.row >= to) continue;
    PadChord(w, c.row, *c.chord, volume);
    const int end = std::min({NextChange(h, c.row), to, c.row + 1 + rise});
    for (int row = c.row + 1; row < end; ++row) {
      for (int v = 0; v < 3; ++v) w.Extended(row, kChPad0 + v, kExFineVolumeUp, 1);
    }
  }
}

// A syncopated pluck hook over the chord tones, two octaves up, where no lead plays.
void Hook(PatternWriter& w, const Harmony& h, int volume, int from = 0, int to = kRows) {
  static const int kRowsInBar[] = {0, 3, 6, 10, 12, 14};
  static const int kTone[] = {0, 2, 1, 2, 0, 1};
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i < 6; ++i) {
      const int row = bar * 16 + kRowsInBar[i];
      if (row < from || row >= to) continue;
      const Chord& chord = ChordAt(h, row);
      const int note = chord.pad[kTone[i]] + (i == 2 && bar % 2 ? 24 : 12);
      w.Hit(row, kChLead2, note, kInPluck, i == 0 ? volume : volume - 6, i % 2 ? 0xB8 : 0x98);
    }
  }
}

enum class SeqStyle { kRoll, kClimb, kSkip };

// A sixteenth-note pluck sequence over the chord tones two octaves up, above the arpeggios
// (tone 3 is the lowest one an octave higher still), one of three figures a bar. The volume
// column accents the beats, then the eighths, and leaves the other sixteenths soft.
void Sequence(PatternWriter& w, const Harmony& h, int volume, SeqStyle style, int from = 0, int to = kRows) {
  static const int kFigure[3][16] = {
      {0, 2, 3, 2, 0, 2, 3, 2, 0, 2, 3, 2, 1, 2, 3, 2},
      {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 1},
      {0, -1, 3, 2, -1, 1, 2, -1, 3, -1, 2, 1, -1, 2, 3, -1},  // rests, so it syncopates
  };
  for (int row = from; row < to; ++row) {
    const int step = row % 16, tone = kFigure[static_cast<int>(style)][step];
    if (tone < 0) continue;
    const Chord& chord = ChordAt(h, row);
    const int note = (tone == 3 ? chord.pad[0] + 12 : chord.pad[tone]) + 24;
    w.Hit(row, kChSeq, note, kInPluck, volume - (step % 4 == 0 ? 0 : step % 2 == 0 ? 4 : 7));
  }
}

// Plucks answering the lead while it holds: from the third row of every lead note of six
// rows or more, an eighth-note descent through the chord tones under it, an octave down, so
// below the arpeggios; fading as it falls.
void Counter(PatternWriter& w, const Harmony& h, const Melody& melody, int volume, int transpose = 0,
             int from = 0, int to = kRows) {
  for (const Note& n : melody) {
    if (n.row < from || n.row >= to || n.length < 6) continue;
    int below = n.note + transpose - 12;
    for (int row = n.row + 2; row < std::min(n.row + n.length, to); row += 2) {
      int next = 0;  // the highest chord tone, in any octave, under the last note
      for (int tone : ChordAt(h, row).pad) {
        for (int t = tone - 24; t < below; t += 12) next = std::max(next, t);
      }
      below = next;
      w.Hit(row, kChCounter, below, kInPluck, volume - (row - n.row - 2));
    }
  }
}

enum class FillStyle { kSnare, kToms, kFlam };

// A one-beat drum fill on rows 60-63 leading into the next position.
void Fill(PatternWriter& w, FillStyle style, int volume) {
  static const int kDown[] = {Nt(A, 3), Nt(F, 3), Nt(D, 3), Nt(A, 2)};
  for (int i = 0; i < 4; ++i) {
    const int row = 60 + i, v = volume - 12 + 4 * i;
    switch (style) {
      case FillStyle::kSnare:  // from late in the sample to its full attack (9xx with 0 repeats the last)
        if (i < 3) {
          w.HitFrom(row, kChGhost, kC4, kInSnare, v, 3 - i);
        } else {
          w.Hit(row, kChGhost, kC4, kInSnare, v);
        }
        break;
      case FillStyle::kToms:
        if (i == 0) Ghost(w, row, v);
        w.Hit(row, kChTom, kDown[i], kInTom, v + 4);
        break;
      case FillStyle::kFlam:
        w.HitFrom(row, kChGhost, kC4, kInSnare, v, i % 2 ? 5 : 2);
        if (i >= 2) w.Hit(row, kChTom, kDown[i], kInTom, v);
        break;
    }
  }
}

// Key-off of every tonal channel at `row`.
void Silence(PatternWriter& w, int row) {
  for (int ch : {kChBass, kChPad0, kChPad1, kChPad2, kChLead, kChEcho, kChArp, kChLead2, kChArpEcho, kChSeq,
                 kChCounter, kChDelay}) {
    w.KeyOff(row, ch);
  }
}

// --- Positions ---------------------------------------------------------------------------

void ComposePosition(int position, PatternWriter& w) {
  switch (position) {
    case 0: {  // intro: pads swell over a low drone, bells answer
      Accent(w, 0, 30, false);
      Pads(w, kIntro0, 24, PadStyle::kSwell);
      Bass(w, kIntro0, BassLine::kLong, 22);
      static const int kBells[] = {Nt(E, 5), Nt(A, 5), Nt(C, 6), Nt(B, 5), Nt(A, 5), Nt(E, 5), Nt(Gs, 5), Nt(B, 5)};
      for (int i = 0; i < 8; ++i) w.Hit(i * 8 + 4, kChArp, kBells[i], kInPluck, 18 + i * 2, i % 2 ? 0xC0 : 0x40);
      w.Hit(32, kChImpact, kC4, kInImpact, 24);
      break;
    }
    case 1:  // plucks and hats join; riser into the groove
      Pads(w, kIntro1, 26, PadStyle::kBreathe);
      Bass(w, kIntro1, BassLine::kLong, 36);
      Arp(w, kIntro1, 16, 2, ArpStyle::kPingPong);
      for (int row = 32; row < kRows; row += 2) w.Hit(row, kChHat, kC4, kInClosedHat, 8 + (row - 32) / 2);
      for (int row = 32; row < kRows; row += 8) w.Hit(row, kChKick, kC4, kInKick, 30 + (row - 32) / 2);
      w.Hit(32, kChRiser, kC4, kInRiser, 34);
      for (int row : {60, 61, 62, 63}) w.Hit(row, kChSnare, kC4, kInSnare, 18 + (row - 60) * 8);
      break;
    case 2:  // the groove starts
      Accent(w, 0, 44);
      Drums(w, Beat::kPulse);
      Bass(w, kGroove, BassLine::kPump, 48);
      Pads(w, kGroove, 20, PadStyle::kBreathe);
      Arp(w, kGroove, 10, 2, ArpStyle::kRun, 32);
      for (int bar = 0; bar < 4; ++bar) Sequence(w, kGroove, 16 + 3 * bar, SeqStyle::kSkip, bar * 16, bar * 16 + 16);
      Fill(w, FillStyle::kSnare, 30);  // the backbeat starts in 3
      break;
    case 3:
      Drums(w, Beat::kFull);
      Bass(w, kGroove, BassLine::kPump, 48);
      Pads(w, kGroove, 20);
      Arp(w, kGroove, 14, 2);
      Hook(w, kGroove, 16, 32);
      Sequence(w, kGroove, 25, SeqStyle::kSkip, 0, 32);
      Sequence(w, kGroove, 21, SeqStyle::kClimb, 32);
      Fill(w, FillStyle::kToms, 34);
      break;
    case 4:  // a darker turn (Dm E), chip arpeggios
      w.Hit(0, kChCrash, kC4, kInCrash, 30);
      Drums(w, Beat::kFull, 0, kRows, 1);
      Bass(w, kGroove2, BassLine::kSync, 48);
      Pads(w, kGroove2, 20, PadStyle::kBreathe);
      Arp(w, kGroove2, 16, 4, ArpStyle::kChip);
      Hook(w, kGroove2, 18);
      Sequence(w, kGroove2, 28, SeqStyle::kRoll);
      for (int row = 2; row < kRows; row += 4) w.Hit(row, kChShaker, kC4, kInClosedHat, 12);
      break;
    case 5:  // fill into the cut at row 56, then the breakdown's first chord at 100 BPM
      Drums(w, Beat::kFull, 0, 48);
      Bass(w, kGroove, BassLine::kPump, 48, 0, 56);
      Pads(w, kGroove, 20, PadStyle::kHold, 0, 56);
      Arp(w, kGroove, 18, 2, ArpStyle::kRun, 0, 48);
      Hook(w, kGroove, 18, 0, 48);
      Sequence(w, kGroove, 28, SeqStyle::kClimb, 0, 48);
      SnareRoll(w, 48, 56, 24, 50);
      Toms(w, {52, 53, 54, 55}, 40);
      Tempo(w, 56, 100);  // the title fades in from white over 64 ticks before 6:00
      Accent(w, 56, 44);
      PadChord(w, 56, kDm, 22);
      w.KeyOff(48, kChArp);
      w.Hit(56, kChBass, kDm.bass, kInBass, 40);
      for (int row = 58; row < kRows; ++row) w.Effect(row, kChPad0 + row % 3, kFxVolumeSlide, 0x10);
      break;
    case 6:  // breakdown: no bass, no kick; the lead enters over swelling pads, bells and ticks
      Tempo(w, 0, 128);
      w.KeyOff(0, kChBass);
      SwellPads(w, kTitle, 10, 8);
      Lead(w, kTitleTune, 20);
      Falls(w, kTitleTune);
      Arp(w, kTitle, 8, 4);
      Bells(w, kTitle, 12);
      for (int row = 2; row < kRows; row += 4) {
        w.Hit(row, kChHat, kC4, kInClosedHat, 10);
        w.Extended(row, kChHat, kExCut, 1);
      }
      for (int row : {24, 56}) w.HitFrom(row, kChSnare, kC4, kInSnare, 12, 5);
      break;
    case 7:  // the lead an octave up, then a build of snares alone, retriggered ever faster
      SwellPads(w, kTitle, 10, 8, 0, 32);
      SwellPads(w, kTitle, 10, 16, 32);
      Lead(w, kTitleTune, 18, 12, 0, 48);
      Falls(w, kTitleTune, 0, 48);
      Arp(w, kTitle, 8, 2, ArpStyle::kRun, 0, 32);
      Bells(w, kTitle, 10, 0, 32);
      for (int row = 0; row < 32; row += 2) {
        w.Hit(row, kChHat, kC4, kInClosedHat, row % 4 ? 7 : 10);
        w.Extended(row, kChHat, kExCut, 1);
      }
      w.Hit(32, kChRiser, kC4, kInRiser, 26);
      for (int row = 32; row < kRows; row += row < 48 ? 4 : 1) {
        // quarters from late in the sample, then sixteenths, then two and three a row
        const int volume = 10 + (row - 32) * 22 / 31;
        if (row < 48) {
          w.HitFrom(row, kChSnare, kC4, kInSnare, volume, 4);
        } else {
          w.Hit(row, kChSnare, kC4, kInSnare, volume);
          if (row >= 56) w.Extended(row, kChSnare, kExRetrigger, row < 60 ? 3 : 2);
        }
      }
      Toms(w, {60, 61, 62, 63}, 28);
      break;
    case 8:  // main theme; the low end returns with a hit after the breakdown
      Accent(w, 0, 58);
      w.Hit(0, kChSnare, kC4, kInSnare, 52);
      Drums(w, Beat::kFull);
      Bass(w, kThemeA, BassLine::kDrive, 50);
      Pads(w, kThemeA, 20);
      Arp(w, kThemeA, 12, 2);
      Lead(w, kTheme1, 40);
      Counter(w, kThemeA, kTheme1, 28);
      Fill(w, FillStyle::kSnare, 32);
      break;
    case 9:
      Drums(w, Beat::kFull, 0, kRows, 1);
      Bass(w, kThemeA, BassLine::kSync, 50);
      Pads(w, kThemeA, 20, PadStyle::kBreathe);
      Arp(w, kThemeA, 12, 1, ArpStyle::kPingPong);
      Lead(w, kTheme2, 40);
      Counter(w, kThemeA, kTheme2, 28);
      Fill(w, FillStyle::kToms, 36);  // into the flash at 10:0
      break;
    case 10:  // the flash at row 0; the theme an octave up over a busier beat
      Drums(w, Beat::kDrive);
      Accent(w, 0, 54);
      Bass(w, kThemeA2, BassLine::kSync, 50);
      Pads(w, kThemeA2, 20);
      Arp(w, kThemeA2, 12, 4, ArpStyle::kChip);
      Lead(w, kTheme1, 36, 12);
      Counter(w, kThemeA2, kTheme1, 28, 12);
      Sequence(w, kThemeA2, 28, SeqStyle::kRoll);
      Fill(w, FillStyle::kFlam, 34);
      break;
    case 11: {  // theme, then the break at 120 BPM: a hit on every flash and jolt row
      Drums(w, Beat::kDrive, 0, 48, 1);
      Bass(w, kThemeA2, BassLine::kSync, 50, 0, 48);
      Pads(w, kThemeA2, 20, PadStyle::kHold, 0, 48);
      Arp(w, kThemeA2, 12, 2, ArpStyle::kPingPong, 0, 48);
      Lead(w, kTheme2, 36, 12, 0, 48);
      Sequence(w, kThemeA2, 24, SeqStyle::kClimb, 0, 48);
      Silence(w, 48);
      Tempo(w, 48, 120);  // the flash's 32-tick fade completes before its release at 53
      for (int row : {48, 55}) {  // the flashes, each with a jolt
        Accent(w, row, 52);
        w.Hit(row, kChSnare, kC4, kInSnare, 60);
        w.Hit(row, kChBass, kG.bass, kInBass, 54);
        w.KeyOff(row + 1, kChBass);
        PadChord(w, row, row == 48 ? kG : kE, 22);
      }
      static const int kJoltToms[] = {Nt(A, 3), Nt(F, 3), Nt(D, 3), Nt(C, 3), Nt(A, 2), Nt(E, 2)};
      int i = 0;
      for (int row : {49, 52, 53, 56, 62, 63}) Jolt(w, row, kJoltToms[i++], 56);
      w.Hit(52, kChImpact, kC4, kInImpact, 40);
      w.Hit(53, kChCrash, kC4, kInCrash, 36);
      for (int row = 57; row < 62; ++row) w.Hit(row, kChHat, kC4, kInClosedHat, 10 + 3 * (row - 57));
      w.Hit(50, kChHat, kC4, kInClosedHat, 12);
      w.Hit(58, kChRiser, Nt(C, 6), kInRiser, 30);
      break;
    }
    case 12:  // second theme's chords, lighter: bells, stuttering plucks, long bass, no snare
      Tempo(w, 0, 128);
      Accent(w, 0, 44);
      Drums(w, Beat::kAiry);
      Bass(w, kThemeB, BassLine::kLong, 40);
      Pads(w, kThemeB, 16, PadStyle::kSwell);
      Arp(w, kThemeB, 16, 2);
      for (int row = 14; row < kRows; row += 16) w.Extended(row, kChArp, kExRetrigger, 3);
      Bells(w, kThemeB, 24);
      Fill(w, FillStyle::kSnare, 26);
      break;
    case 13:  // the bells hand over to the hook; the full beat and the syncopated bass from 32
      Drums(w, Beat::kAiry, 0, 32, 1);
      Drums(w, Beat::kFull, 32, 56, 2);
      SnareRoll(w, 56, 64, 28, 52);
      Bass(w, kThemeB2, BassLine::kLong, 42, 0, 32);
      Bass(w, kThemeB2, BassLine::kSync, 48, 32);
      Pads(w, kThemeB2, 20);
      Bells(w, kThemeB2, 22, 0, 32);
      Arp(w, kThemeB2, 18, 4, ArpStyle::kChip, 32);
      Hook(w, kThemeB2, 18, 32, 56);
      Sequence(w, kThemeB2, 28, SeqStyle::kRoll, 32, 56);
      for (int row = 33; row < 56; row += 2) w.Hit(row, kChShaker, kC4, kInClosedHat, 10);
      break;
    case 14:  // the flash at row 0; second theme
      Accent(w, 0, 54);
      Drums(w, Beat::kFull);
      Bass(w, kThemeB, BassLine::kSync, 50);
      Pads(w, kThemeB, 20);
      Arp(w, kThemeB, 14, 2);
      Lead(w, kTheme3, 40);
      Counter(w, kThemeB, kTheme3, 28);
      Fill(w, FillStyle::kToms, 34);
      break;
    case 15:
      Drums(w, Beat::kFull, 0, kRows, 1);
      Bass(w, kThemeB2, BassLine::kSync, 50);
      Pads(w, kThemeB2, 20, PadStyle::kBreathe);
      Arp(w, kThemeB2, 14, 1, ArpStyle::kPingPong);
      Lead(w, kTheme4, 40);
      Counter(w, kThemeB2, kTheme4, 28);
      Fill(w, FillStyle::kSnare, 36);  // into the crash at 16:0
      break;
    case 16:  // the densest: the theme an octave up, bells under it, stuttering hats
      w.Hit(0, kChCrash, kC4, kInCrash, 40);
      Drums(w, Beat::kDrive);
      Bass(w, kThemeB, BassLine::kSync, 52);
      Pads(w, kThemeB, 22);
      Arp(w, kThemeB, 14, 4, ArpStyle::kChip);
      Lead(w, kTheme3, 38, 12);
      for (const Note& n : kTheme3) w.Hit(n.row, kChBell, n.note, kInBell, n.length >= 8 ? 26 : 18);
      Counter(w, kThemeB, kTheme3, 30, 12);
      Sequence(w, kThemeB, 30, SeqStyle::kClimb);
      Fill(w, FillStyle::kFlam, 36);
      break;
    case 17:  // fill, the burst at row 56, the held pickup at row 63
      Drums(w, Beat::kDrive, 0, 48, 1);
      Bass(w, kThemeB2, BassLine::kSync, 50, 0, 48);
      Pads(w, kThemeB2, 20, PadStyle::kHold, 0, 48);
      Arp(w, kThemeB2, 14, 2, ArpStyle::kRun, 0, 48);
      Lead(w, kTheme4, 36, 12, 0, 48);
      Sequence(w, kThemeB2, 28, SeqStyle::kSkip, 0, 48);
      Silence(w, 48);
      SnareRoll(w, 48, 56, 30, 56);
      Toms(w, {50, 52, 54, 55}, 44);
      for (int row = 48; row < 56; row += 2) w.Hit(row, kChKick, kC4, kInKick, 56);
      Tempo(w, 56, 116);  // the face's 32-tick fade to white completes before 63
      Accent(w, 56, 52);
      PadChord(w, 56, kE, 20);
      for (int row = 57; row < 63; ++row) {  // the chord swells into the pickup
        for (int v = 0; v < 3; ++v) w.Effect(row, kChPad0 + v, kFxVolumeSlide, 0x10);
      }
      w.Hit(56, kChRiser, Nt(C, 6), kInRiser, 40);
      for (int row = 57; row < 63; ++row) {  // snares retriggered faster and louder into 18:0
        w.Hit(row, kChGhost, kC4, kInSnare, 18 + 5 * (row - 57));
        w.Extended(row, kChGhost, kExRetrigger, row < 60 ? 3 : 2);
      }
      Tempo(w, 63, 80);  // and scene 6's 64-tick fade from white completes before 18:08
      Accent(w, 63, 40);  // the pickup: held back, so 18:0 lands harder
      w.Hit(63, kChBass, kAm.bass, kInBass, 44);
      PadChord(w, 63, kAm, 22);
      break;
    case 18:
    case 19:
    case 20: {  // climax: toms on the shake rows 1-3, a stab run on rows 44-50
      Tempo(w, 0, 128);
      w.Widen();
      const Harmony& h = position == 19 ? kClimaxB : kClimaxA;
      Drums(w, Beat::kClimax, 0, kRows, position);
      if (position == 18) {  // the arrival: everything that strikes, at full volume
        Accent(w, 0, 64);
        w.Hit(0, kChSnare, kC4, kInSnare, 64);
        w.HitFrom(0, kChGhost, kC4, kInSnare, 48, 1);
        w.Hit(0, kChTom, Nt(E, 2), kInTom, 64);
      } else {
        w.Hit(0, kChCrash, kC4, kInCrash, 40);
      }
      Toms(w, {1, 2, 3}, 62);
      Accent(w, 44, 46);
      Toms(w, {45, 46, 47, 48, 49, 50}, 56);
      w.Hit(44, kChSnare, kC4, kInSnare, 58);
      w.Hit(50, kChSnare, kC4, kInSnare, 58);
      Bass(w, h, BassLine::kSync, 62);
      Pads(w, h, 32, position == 20 ? PadStyle::kBreathe : PadStyle::kHold);
      if (position == 18) {
        Arp(w, h, 21, 2, ArpStyle::kPingPong);
        Lead(w, kTheme7, 46);
        Sequence(w, h, 31, SeqStyle::kSkip);
        Counter(w, h, kTheme7, 35);
      } else if (position == 19) {
        Arp(w, h, 21, 4, ArpStyle::kChip);
        DoubledLead(w, kTheme8, 46);
        Sequence(w, h, 34, SeqStyle::kRoll);
      } else {
        Arp(w, h, 21, 1, ArpStyle::kPingPong);
        DoubledLead(w, kTheme5, 46);
        Counter(w, h, kTheme5, 35);
      }
      Fill(w, position == 19 ? FillStyle::kToms : FillStyle::kFlam, 40);
      break;
    }
    case 21:  // shake rows 1-3, then every row of the second half: the build
      w.Widen();
      Drums(w, Beat::kClimax, 0, 32, 1);
      w.Hit(0, kChCrash, kC4, kInCrash, 40);
      Toms(w, {1, 2, 3}, 62);
      for (int row = 32; row < kRows; row += 4) w.Hit(row, kChKick, kC4, kInKick, 60);
      for (int row = 32; row < kRows; ++row) w.Hit(row, kChShaker, kC4, kInClosedHat, 10 + (row - 32) / 2);
      SnareRoll(w, 32, 64, 20, 60);
      Toms(w, {58, 59, 60, 61, 62, 63}, 50);
      w.Hit(32, kChRiser, kC4, kInRiser, 46);
      Bass(w, kClimaxA, BassLine::kDrive, 58);
      Pads(w, kClimaxA, 24, PadStyle::kHold, 0, 32);
      Pads(w, kClimaxA, 30, PadStyle::kSwell, 32);
      Arp(w, kClimaxA, 21, 2, ArpStyle::kPingPong, 0, 32);
      w.KeyOff(32, kChArp);
      DoubledLead(w, kTheme6, 42, 0, 0, 32);
      Sequence(w, kClimaxA, 28, SeqStyle::kClimb, 0, 32);
      for (int row = 32; row < kRows; row += 8) {  // rising with the build
        Sequence(w, kClimaxA, 20 + (row - 32) / 3, SeqStyle::kRoll, row, row + 8);
      }
      w.Hit(32, kChLead, Nt(E, 5), kInLead, 30);
      w.Hit(32, kChLead2, Nt(E, 4), kInLead, 24);
      w.Hit(35, kChEcho, Nt(E, 5), kInLead, 12);
      for (int row = 36; row < kRows; row += 4) {
        w.SetVolume(row, kChLead, 30 + (row - 32) / 2);
        w.SetVolume(row, kChLead2, 24 + (row - 32) / 2);
      }
      break;
    case 22:
    case 23:
    case 24: {
      w.Widen();
      static const Melody* const kMelody[] = {&kTheme7, &kTheme5, &kTheme6};
      static const int kTranspose[] = {12, 0, 0};
      const int k = position - 22;
      const Harmony& h = position == 22 ? kClimaxA : kClimaxB;
      Accent(w, 0, position == 22 ? 56 : 40);
      Drums(w, Beat::kClimax, 0, kRows, position);
      if (position == 23) SnareRoll(w, 56, 64, 30, 54);
      Bass(w, h, BassLine::kSync, 62);
      Pads(w, h, 32, k == 1 ? PadStyle::kBreathe : PadStyle::kHold);
      Arp(w, h, 21, k == 2 ? 4 : 2, k == 2 ? ArpStyle::kChip : ArpStyle::kPingPong);
      DoubledLead(w, *kMelody[k], 46, kTranspose[k]);
      Counter(w, h, *kMelody[k], 31, kTranspose[k]);
      Sequence(w, h, 31, k == 0 ? SeqStyle::kSkip : k == 1 ? SeqStyle::kClimb : SeqStyle::kRoll);
      if (position != 23) Fill(w, k == 0 ? FillStyle::kSnare : FillStyle::kToms, 40);
      break;
    }
    case 25:  // theme, then a hit on every row into the outro
      w.Widen();
      Drums(w, Beat::kClimax, 0, 48, 1);
      Bass(w, kClimaxA, BassLine::kSync, 58, 0, 48);
      Pads(w, kClimaxA, 24);
      Arp(w, kClimaxA, 21, 2, ArpStyle::kPingPong, 0, 48);
      DoubledLead(w, kTheme6, 42, 0, 0, 48);
      Sequence(w, kClimaxA, 31, SeqStyle::kClimb, 0, 48);
      w.KeyOff(48, kChArp);
      w.KeyOff(48, kChSeq);
      w.Hit(48, kChCrash, kC4, kInCrash, 46);
      w.Hit(48, kChLead, Nt(E, 6), kInLead, 36);
      w.Hit(48, kChLead2, Nt(E, 5), kInLead, 28);
      w.Hit(48, kChBass, kE.bass, kInBass, 52);
      for (int row = 48; row < kRows; ++row) {
        if (row % 2 == 0) {
          w.Hit(row, kChSnare, kC4, kInSnare, 32 + (row - 48) * 2);
          w.Hit(row, kChKick, kC4, kInKick, 58);
        } else {
          w.Hit(row, kChTom, Nt(C, 3) + (row - 48) / 2, kInTom, 36 + (row - 48));
        }
        w.Hit(row, kChShaker, kC4, kInClosedHat, 16);
      }
      w.Hit(56, kChRiser, Nt(C, 6), kInRiser, 38);
      break;
    case 26:  // outro; the hook takes over the climax's octave double
      Accent(w, 0, 48);
      Hook(w, kOutro, 14);
      Drums(w, Beat::kOutro);
      Bass(w, kOutro, BassLine::kPump, 44);
      Pads(w, kOutro, 22, PadStyle::kBreathe);
      Arp(w, kOutro, 12, 2);
      Lead(w, kTheme3, 32);
      Sequence(w, kOutro, 20, SeqStyle::kSkip, 0, 48);
      Fill(w, FillStyle::kSnare, 26);
      break;
    case 27:
      w.Hit(0, kChCrash, kC4, kInCrash, 24);
      for (int bar = 0; bar < 4; ++bar) w.Hit(bar * 16, kChKick, kC4, kInKick, 44);
      for (int row = 2; row < kRows; row += 4) w.Hit(row, kChHat, kC4, kInClosedHat, 20);
      Bass(w, kOutro2, BassLine::kLong, 42);
      Pads(w, kOutro2, 22, PadStyle::kSwell);
      Arp(w, kOutro2, 10, 4, ArpStyle::kChip);
      Lead(w, kTheme4, 30);
      break;
    case 28: {  // the zoom's hit at row 0; F, G, then A minor from row 32, fading from row 36
      Accent(w, 0, 50);
      w.Hit(16, kChKick, kC4, kInKick, 34);
      Bass(w, kEnd, BassLine::kLong, 40, 0, 32);
      Pads(w, kEnd, 22, PadStyle::kHold, 0, 32);
      Arp(w, kEnd, 10, 4, ArpStyle::kRun, 0, 32);
      Lead(w, kCoda, 30);
      w.Hit(32, kChBass, kAm.bass, kInBass, 42);
      PadChord(w, 32, kAm, 24);
      w.Hit(32, kChArp, Nt(A, 5), kInPluck, 14);
      w.Hit(32, kChCrash, kC4, kInCrash, 30);
      w.Hit(32, kChImpact, kC4, kInImpact, 30);
      for (int row = 36; row <= 60; row += 4) {  // down to about -24 dB by row 60
        const int fade = 62 - row;
        for (int ch : {kChPad0, kChPad1, kChPad2}) w.SetVolume(row, ch, 24 * fade / 28);
        w.SetVolume(row, kChLead, 30 * fade / 28);
        w.SetVolume(row + 3, kChEcho, 12 * fade / 28);
        w.SetVolume(row + 6, kChDelay, 6 * fade / 28);
        w.SetVolume(row, kChBass, 42 * fade / 28);
      }
      break;
    }
    case 29:  // the tail: the A minor chord rings on and sinks away, one last bell
      for (int row = 16; row < 32; row += 8) {
        for (int ch : {kChPad0, kChPad1, kChPad2, kChLead, kChBass}) w.SetVolume(row, ch, 1);
      }
      w.Hit(4, kChArp, Nt(A, 5), kInPluck, 8);
      Silence(w, 32);
      break;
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
  list.push_back(MakeInstrument("bell", SynthBell(), 128));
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
