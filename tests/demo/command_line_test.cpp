// The program's command line: every option, its values, and what is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo/command_line.h"

namespace {

// Splits `line` at spaces into argv (with the program name in front) and parses it.
int Parse(const std::string& line, CommandLine& out, std::string& error) {
  std::vector<std::string> words{"tessarin"};
  std::istringstream in(line);
  // Extraction skips runs of whitespace, so an empty line adds no words and the parser gets argc
  // 1, the program name alone. A value with a space in it can't be written in these tables.
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<const char*> argv;
  // The pointers borrow the strings' own storage, so they are taken only once `words` is complete:
  // a later push_back could reallocate it and leave them dangling. No null pointer ends the array,
  // so the parser has to stop at argc.
  for (const std::string& w : words) argv.push_back(w.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(CommandLine, AcceptsEveryOptionInBothForms) {
  struct Case {
    const char* line;
    // Expected values when the option is absent: mode -1 (0 is window, 1 fullscreen), rate 0,
    // scale 1.
    int mode, rate, scale;
    const char* log;
    bool help;
  } cases[] = {
      {"", -1, 0, 1, "", false},  // as without a command line: the dialog asks
      {"--window", 0, 0, 1, "", false},
      {"--fullscreen", 1, 0, 1, "", false},
      {"--window --window", 0, 0, 1, "", false},
      {"--rate 16000", -1, 16000, 1, "", false},
      {"--rate=44100 --fullscreen", 1, 44100, 1, "", false},
      {"--window --scale 3 --rate 22050", 0, 22050, 3, "", false},
      {"--scale=16", -1, 0, 16, "", false},
      {"--frame-log frames.txt --window", 0, 0, 1, "frames.txt", false},
      {"--frame-log=/tmp/a=b", -1, 0, 1, "/tmp/a=b", false},
      {"--help", -1, 0, 1, "", true},
      {"-h --window", 0, 0, 1, "", true},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so a value from an earlier line can't pass for a default.
    CommandLine out;
    std::string error;
    ASSERT_EQ(Parse(c.line, out, error), 1) << c.line << ": " << error;
    EXPECT_EQ(out.screenMode, c.mode) << c.line;
    EXPECT_EQ(out.mixingRate, c.rate) << c.line;
    EXPECT_EQ(out.scale, c.scale) << c.line;
    EXPECT_EQ(out.frameLog, c.log) << c.line;
    EXPECT_EQ(out.help, c.help) << c.line;
  }
}

// One CommandLine serves all three parses, so this also checks that a parse clears what the one
// before it set.
TEST(CommandLine, MuteAndAStartingPosition) {
  CommandLine out;
  std::string error;
  ASSERT_EQ(Parse("--window --mute --from 12:63", out, error), 1) << error;
  EXPECT_TRUE(out.mute);
  EXPECT_TRUE(out.hasFrom);
  EXPECT_EQ(out.from.order, 12);
  EXPECT_EQ(out.from.row, 63);
  ASSERT_EQ(Parse("--from=0:0", out, error), 1) << error;
  // 0:0 is a real position, so `hasFrom` and not the numbers tells it from no position at all.
  EXPECT_TRUE(out.hasFrom);
  EXPECT_FALSE(out.mute);
  ASSERT_EQ(Parse("--window", out, error), 1);
  EXPECT_FALSE(out.hasFrom);
}

TEST(CommandLine, RefusesBadValuesAndUnknownOptionsSayingWhat) {
  struct Case {
    const char* line;
    // Matched as a substring. The message quotes option and value with a space between them even
    // when the line used '=': "--from=-1:0" is reported as "--from -1:0".
    const char* says;  // part of the message
  } cases[] = {
      {"--rate 12345", "--rate 12345"},
      {"--rate 11025", "16000, 22050 or 44100"},
      {"--rate 22050x", "--rate 22050x"},
      {"--rate -22050", "--rate -22050"},
      {"--rate", "--rate needs a value"},
      {"--scale 0", "--scale 0"},
      {"--scale 17", "from 1 to 16"},
      {"--scale 2.5", "--scale 2.5"},
      {"--scale +3", "--scale +3"},
      {"--scale 99999999999999999999", "--scale 9999"},
      {"--scale=", "--scale : the scale"},
      {"--frame-log=", "needs a file name"},
      {"--window --fullscreen", "exclude each other"},
      {"--fullscreen=1", "takes no value"},
      {"--windowed", "unknown option --windowed"},
      {"-x", "unknown option -x"},
      {"music.xm", "unexpected argument music.xm"},
      {"--from 8:70", "the row from 0 to 63"},
      {"--from 8", "--from 8:"},
      {"--from=-1:0", "--from -1:0"},
      {"--from", "--from needs a value"},
      {"--mute=1", "takes no value"},
  };
  for (const Case& c : cases) {
    CommandLine out;
    std::string error;
    // EXPECT lets the remaining cases run after a failure; `out` is not examined after a refusal.
    EXPECT_EQ(Parse(c.line, out, error), 0) << c.line;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " said: " << error;
  }
}

}  // namespace
