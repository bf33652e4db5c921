// xm_writer: serialises an XmModule into the XM byte layout (little-endian, packed patterns,
// delta-coded sample data).
#include "tools/assetgen/xm_writer.h"

#include <cstdio>

// Turns a module in memory into file bytes: WriteXm validates it, then appends the header,
// patterns and instruments to one ByteWriter in file order, and SaveXm stores the result. The
// write helpers do no range checks and simply cut values to their field width, so ModuleValid has
// to run first. Sizes known only after writing are patched in afterwards.
XmPattern::XmPattern(int rowCount, int channels)
    : rows(rowCount),
      channelCount(channels),
      cells(static_cast<size_t>(rowCount > 0 ? rowCount : 0) * static_cast<size_t>(channels > 0 ? channels : 0)) {}

namespace {

// Appends little-endian fields. U8 keeps the low 8 bits, which is also how negative values end up
// in two's complement.
class ByteWriter {
 public:
  std::vector<uint8_t> bytes;

  void U8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(int v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(static_cast<int>(v & 0xFFFF));
    U16(static_cast<int>(v >> 16));
  }
  // Fixed-length text field, zero padded and cut to `length`.
  void Text(const std::string& s, size_t length, char pad = 0) {
    for (size_t i = 0; i < length; ++i) U8(i < s.size() ? s[i] : pad);
  }
  // Overwrites two bytes already written; at is an offset, so it survives growth of the vector.
  void PatchU16(size_t at, int v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
};

bool EnvelopeValid(const XmEnvelope& e) {
  const int n = static_cast<int>(e.points.size());
  // The file has room for exactly 12 points per envelope.
  if (n > 12) return false;
  for (int index : {e.sustain, e.loopStart, e.loopEnd}) {
    // An envelope without points accepts only -1 for its indices; otherwise each must name an
    // existing point or be -1.
    if (index < -1 || index >= (n > 0 ? n : 1) || (n == 0 && index != -1)) return false;
  }
  // A loop needs both ends or neither, which lets EnvelopeType test loopStart alone.
  if ((e.loopStart < 0) != (e.loopEnd < 0)) return false;
  if (e.loopStart > e.loopEnd) return false;
  for (int i = 1; i < n; ++i) {
    if (e.points[i].tick <= e.points[i - 1].tick) return false;
  }
  return true;
}

bool SampleValid(const XmSample& s) {
  if (s.volume < 0 || s.volume > 64 || s.finetune < -128 || s.finetune > 127) return false;
  if (s.panning < 0 || s.panning > 255 || s.relativeNote < -96 || s.relativeNote > 95) return false;
  // Loop fields of an unlooped sample are not checked, since WriteInstrument stores zeros for
  // them.
  if (s.loop == XmLoop::kNone) return true;
  const long long size = static_cast<long long>(s.data.size());
  // The sum is widened so that large ints cannot overflow. A loop may end exactly at the last
  // frame, as 0 + 44100 in 44100 frames does.
  return s.loopStart >= 0 && s.loopLength > 0 && s.loopStart + static_cast<long long>(s.loopLength) <= size;
}

bool ModuleValid(const XmModule& m) {
  if (m.channels < 1 || m.channels > 32 || m.speed < 1 || m.speed > 31) return false;
  if (m.bpm < 32 || m.bpm > 255) return false;
  if (m.orders.empty() || m.orders.size() > 256 || m.patterns.size() > 256) return false;
  if (m.restartPosition < 0 || m.restartPosition >= static_cast<int>(m.orders.size())) return false;
  for (int o : m.orders) {
    if (o < 0 || o >= static_cast<int>(m.patterns.size())) return false;
  }
  for (const XmPattern& p : m.patterns) {
    if (p.rows < 1 || p.rows > 256 || p.channelCount != m.channels) return false;
    // The cell vector is public and can be resized, so its size is compared with the dimensions
    // again.
    if (p.cells.size() != static_cast<size_t>(p.rows) * static_cast<size_t>(m.channels)) return false;
    for (const XmCell& c : p.cells) {
      if (c.note > kXmKeyOff) return false;
    }
  }
  if (m.instruments.size() > 128) return false;
  for (const XmInstrument& ins : m.instruments) {
    if (ins.samples.size() > 16 || ins.fadeout < 0 || ins.fadeout > 0xFFF) return false;
    if (!EnvelopeValid(ins.volumeEnvelope) || !EnvelopeValid(ins.panningEnvelope)) return false;
    for (uint8_t index : ins.noteSample) {
      // The note map is ignored for an instrument without samples, as it is not written then.
      if (!ins.samples.empty() && index >= ins.samples.size()) return false;
    }
    for (const XmSample& s : ins.samples) {
      if (!SampleValid(s)) return false;
    }
  }
  return true;
}

// A cell as a packed byte group: a flag byte (bit 7 set; bits 0-4 say which of note,
// instrument, volume, effect, param follow) and the fields present.
void WriteCell(ByteWriter& w, const XmCell& c) {
  // Note 49 with instrument 1 gives flags 3 and the bytes 0x83, 49, 1; an empty cell is the single
  // byte 0x80.
  const int flags = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                    (c.effect ? 8 : 0) | (c.param ? 16 : 0);
  // A reader tells this form from a packed one by bit 7 of the first byte, which is clear because
  // ModuleValid limits notes to 97.
  if (flags == 31) {  // every field present: the unpacked 5 bytes are shorter
    w.U8(c.note);
    w.U8(c.instrument);
    w.U8(c.volume);
    w.U8(c.effect);
    w.U8(c.param);
    return;
  }
  w.U8(0x80 | flags);
  if (c.note) w.U8(c.note);
  if (c.instrument) w.U8(c.instrument);
  if (c.volume) w.U8(c.volume);
  if (c.effect) w.U8(c.effect);
  if (c.param) w.U8(c.param);
}

void WritePattern(ByteWriter& w, const XmPattern& p) {
  // Counts itself: 4 + 1 + 2 + 2 bytes.
  w.U32(9);  // pattern header length
  w.U8(0);   // packing type
  w.U16(p.rows);
  const size_t sizeAt = w.bytes.size();
  w.U16(0);  // packed data size, patched below
  const size_t start = w.bytes.size();
  for (const XmCell& c : p.cells) WriteCell(w, c);
  // A cell takes at most 5 bytes, so the largest pattern, 256 rows of 32 channels, needs 40960 and
  // fits the 16-bit field.
  w.PatchU16(sizeAt, static_cast<int>(w.bytes.size() - start));
}

// Writes 48 bytes whatever the number of points, because the fields after it sit at fixed offsets;
// the real count is stored separately.
void WriteEnvelopePoints(ByteWriter& w, const XmEnvelope& e) {
  for (size_t i = 0; i < 12; ++i) {
    w.U16(i < e.points.size() ? e.points[i].tick : 0);
    w.U16(i < e.points.size() ? e.points[i].value : 0);
  }
}

int EnvelopeType(const XmEnvelope& e) {
  if (e.points.empty()) return 0;
  // Bit 0 switches the envelope on, bit 1 the sustain point, bit 2 the loop: a sustained envelope
  // without a loop gives 3.
  return 1 | (e.sustain >= 0 ? 2 : 0) | (e.loopStart >= 0 ? 4 : 0);
}

void WriteInstrument(ByteWriter& w, const XmInstrument& ins) {
  const int sampleCount = static_cast<int>(ins.samples.size());
  // The short form is 4 + 22 + 1 + 2 = 29 bytes. Samples add 234 more: size field 4, note map 96,
  // envelopes 96, counts and indices 8, types 2, vibrato 4, fadeout 2, reserved 22. Adding a field
  // means shrinking the reserved block.
  w.U32(sampleCount > 0 ? 263 : 29);  // header size, counting this field
  w.Text(ins.name, 22);
  w.U8(0);  // type
  w.U16(sampleCount);
  if (sampleCount == 0) return;

  w.U32(40);  // sample header size
  for (uint8_t index : ins.noteSample) w.U8(index);
  WriteEnvelopePoints(w, ins.volumeEnvelope);
  WriteEnvelopePoints(w, ins.panningEnvelope);
  const XmEnvelope* envelopes[2] = {&ins.volumeEnvelope, &ins.panningEnvelope};
  w.U8(static_cast<int>(ins.volumeEnvelope.points.size()));
  w.U8(static_cast<int>(ins.panningEnvelope.points.size()));
  for (const XmEnvelope* e : envelopes) {
    // Unused indices are stored as 0; the type byte below is what marks them as off.
    w.U8(e->sustain < 0 ? 0 : e->sustain);
    w.U8(e->loopStart < 0 ? 0 : e->loopStart);
    w.U8(e->loopEnd < 0 ? 0 : e->loopEnd);
  }
  w.U8(EnvelopeType(ins.volumeEnvelope));
  w.U8(EnvelopeType(ins.panningEnvelope));
  w.U8(ins.vibratoType);
  w.U8(ins.vibratoSweep);
  w.U8(ins.vibratoDepth);
  w.U8(ins.vibratoRate);
  w.U16(ins.fadeout);
  for (int i = 0; i < 22; ++i) w.U8(0);  // reserved, fills the header to 263 bytes

  // All sample headers of the instrument come before any sample data, hence two separate loops.
  for (const XmSample& s : ins.samples) {
    const uint32_t width = s.sixteenBit ? 2 : 1;
    const bool looped = s.loop != XmLoop::kNone;
    // The file counts bytes, not frames: 44100 frames at 16 bits become 88200.
    w.U32(static_cast<uint32_t>(s.data.size()) * width);
    w.U32(looped ? static_cast<uint32_t>(s.loopStart) * width : 0);
    w.U32(looped ? static_cast<uint32_t>(s.loopLength) * width : 0);
    w.U8(s.volume);
    w.U8(s.finetune & 0xFF);
    // The low bits hold the loop kind and 0x10 marks 16-bit data, so a forward-looped 16-bit
    // sample gives 0x11.
    w.U8(static_cast<int>(s.loop) | (s.sixteenBit ? 0x10 : 0));
    w.U8(s.panning);
    w.U8(s.relativeNote & 0xFF);
    w.U8(0);  // reserved
    w.Text(s.name, 22);
  }
  // Sample data: each value stored as the difference from the previous one (wrapping).
  for (const XmSample& s : ins.samples) {
    // Restarts for each sample, so each one decodes on its own.
    int previous = 0;
    for (int16_t v : s.data) {
      const int value = s.sixteenBit ? v : (v >> 8);
      // Wrapping loses nothing: from 30000 to -30000 the difference -60000 is stored as 5536, and
      // 30000 + 5536 wraps back to -30000 in 16 bits.
      const int delta = value - previous;
      if (s.sixteenBit) {
        w.U16(delta & 0xFFFF);
      } else {
        w.U8(delta & 0xFF);
      }
      previous = value;
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteXm(const XmModule& m) {
  if (!ModuleValid(m)) return {};
  ByteWriter w;
  w.Text("Extended Module: ", 17);
  w.Text(m.name, 20);
  w.U8(0x1A);
  w.Text(m.tracker, 20, ' ');
  w.U16(0x0104);
  // The 20 covers this field and the eight 16-bit values after it; the 256 is the order table,
  // which is written at full length with zeros after the last position.
  w.U32(20 + 256);  // header size from this field on
  w.U16(static_cast<int>(m.orders.size()));
  w.U16(m.restartPosition);
  w.U16(m.channels);
  w.U16(static_cast<int>(m.patterns.size()));
  w.U16(static_cast<int>(m.instruments.size()));
  w.U16(m.linearFrequencies ? 1 : 0);
  w.U16(m.speed);
  w.U16(m.bpm);
  for (size_t i = 0; i < 256; ++i) w.U8(i < m.orders.size() ? m.orders[i] : 0);
  for (const XmPattern& p : m.patterns) WritePattern(w, p);
  for (const XmInstrument& ins : m.instruments) WriteInstrument(w, ins);
  return w.bytes;
}

int SaveXm(const XmModule& module, const std::string& path) {
  const std::vector<uint8_t> bytes = WriteXm(module);
  // A valid module yields at least its header, so empty means invalid; returning here leaves an
  // existing file untouched.
  if (bytes.empty()) return 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed save.
  const int closed = std::fclose(f);
  return written == bytes.size() && closed == 0 ? 1 : 0;
}
