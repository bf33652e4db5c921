// xm_writer: builds an Extended Module (XM, version 0x0104) file from a module held in memory.
//
// The caller fills an XmModule (channels, speed and BPM, the order list, patterns of cells,
// instruments with their samples) and calls WriteXm, which returns the file's bytes, or an
// empty vector when the module breaks one of the format's limits (see WriteXm). SaveXm writes
// the same bytes to a file and returns 1 on success, 0 on failure.
//
// Units: notes are 1..96 (1 = C-0, 49 = C-4), 97 is key off, 0 is no note; instrument numbers
// are 1-based, 0 = none; sample data is signed 16-bit whatever the stored width (8-bit samples
// keep the high byte); sample loop start and length are in sample frames, not bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kXmKeyOff = 97;

// One pattern cell. volume: the volume column byte (0x10 + 0..64 sets the volume, 0 = empty).
// effect and param: the effect column (0x0..0xF as in MOD, 0x10 = G global volume, ...).
struct XmCell {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

// A pattern of rows x channels cells, row-major; the channel count is the module's.
struct XmPattern {
  XmPattern(int rowCount, int channels);  // all cells empty
  XmCell& At(int row, int channel) { return cells[row * channelCount + channel]; }
  const XmCell& At(int row, int channel) const { return cells[row * channelCount + channel]; }

  int rows;
  int channelCount;
  std::vector<XmCell> cells;
};

// Envelope of up to 12 points (tick, value 0..64); point indices -1 = unused.
struct XmEnvelope {
  struct Point {
    uint16_t tick;
    uint16_t value;
  };
  std::vector<Point> points;  // empty = envelope off
  int sustain = -1;
  int loopStart = -1;
  int loopEnd = -1;
};

enum class XmLoop { kNone = 0, kForward = 1, kPingPong = 2 };

struct XmSample {
  std::string name;
  std::vector<int16_t> data;
  bool sixteenBit = true;
  XmLoop loop = XmLoop::kNone;
  int loopStart = 0;   // frames
  int loopLength = 0;  // frames
  int volume = 64;     // 0..64
  int finetune = 0;    // -128..127, 1/128 semitone
  int panning = 128;   // 0..255
  int relativeNote = 0;  // semitones added to the played note, -96..95
};

struct XmInstrument {
  std::string name;
  std::vector<XmSample> samples;          // up to 16
  std::array<uint8_t, 96> noteSample{};   // sample index per note, all 0 by default
  XmEnvelope volumeEnvelope;
  XmEnvelope panningEnvelope;
  int fadeout = 0;  // 0..0xFFF
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct XmModule {
  std::string name;
  std::string tracker = "assetgen";
  int channels = 8;  // 1..32
  int speed = 6;     // ticks per row, 1..31
  int bpm = 125;     // 32..255
  bool linearFrequencies = true;
  int restartPosition = 0;
  std::vector<int> orders;  // pattern index per position, 1..256 entries
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;  // up to 128
};

// Returns the XM file bytes, or an empty vector when the module is out of the format's range:
// no orders or more than 256, an order naming a missing pattern, more than 256 patterns,
// a pattern of 0 or more than 256 rows or with a cell count other than rows x channels,
// channels outside 1..32, speed outside 1..31, BPM outside 32..255, more than 128 instruments,
// more than 16 samples in an instrument, more than 12 points in an envelope or an envelope
// index outside its points, a cell note above 97, a loop outside its sample's data.
std::vector<uint8_t> WriteXm(const XmModule& module);

// Writes WriteXm's bytes to path; 1 on success, 0 when the module is invalid or writing fails.
int SaveXm(const XmModule& module, const std::string& path);
