// Reads a desktop entry back as a desktop launches it, with GLib: the Exec value unescaped
// as a string, "%%" made "%", checked against the format's quoting rules, then split into
// arguments by GLib's shell parser; Path as a string.
//   desktop_entry_probe FILE PROGRAM FOLDER
// Exits 0 when Exec is the one argument PROGRAM (or sh -c 'exec "$0"' PROGRAM) and Path is
// FOLDER; otherwise says what it read and exits 1.
#include <glib.h>

#include <cstdio>
#include <string>

namespace {

// `exec` with "%%" as "%"; false when it holds a field code or a lone "%".
bool DropPercentEscapes(const std::string& exec, std::string& out) {
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '%') {
      if (i + 1 >= exec.size() || exec[i + 1] != '%') return false;
      ++i;
    }
    out += exec[i];
  }
  return true;
}

// The first place where `exec` breaks the format's quoting rules, which are stricter than
// GLib's shell parser: outside double quotes no reserved character (a space only between
// arguments); inside them `$` and `` ` `` only behind a backslash. Empty when it keeps them.
std::string QuotingFault(const std::string& exec) {
  bool quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else if (c == '$' || c == '`') {
        return "unescaped " + std::string(1, c) + " in quotes";
      }
    } else if (c == '"') {
      quoted = true;
    } else if (std::string("\t\n'\\><~|&;$*?#()`").find(c) != std::string::npos) {
      return "reserved character [" + std::string(1, c) + "] outside quotes";
    }
  }
  return quoted ? "unclosed quote" : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: desktop_entry_probe FILE PROGRAM FOLDER\n");
    return 2;
  }
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  int result = 1;
  gchar* exec = nullptr;
  gchar* path = nullptr;
  gchar** words = nullptr;
  int count = 0;
  std::string command;
  if (!g_key_file_load_from_file(file, argv[1], G_KEY_FILE_NONE, &error) ||
      !(exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error)) ||
      !(path = g_key_file_get_string(file, "Desktop Entry", "Path", &error))) {
    std::printf("%s: %s\n", argv[1], error->message);
  } else if (!DropPercentEscapes(exec, command)) {
    std::printf("Exec has a field code or a lone %%: [%s]\n", exec);
  } else if (!QuotingFault(command).empty()) {
    std::printf("Exec [%s]: %s\n", exec, QuotingFault(command).c_str());
  } else if (!g_shell_parse_argv(command.c_str(), &count, &words, &error)) {
    std::printf("Exec [%s] does not split: %s\n", exec, error->message);
  } else if (std::string(words[count - 1]) != argv[2] ||
             !(count == 1 || (count == 4 && std::string(words[0]) == "sh" &&
                              std::string(words[1]) == "-c" &&
                              std::string(words[2]) == "exec \"$0\""))) {
    std::printf("Exec [%s] is %d words, the last [%s], not [%s] alone or after sh -c\n", exec,
                count, words[count - 1], argv[2]);
  } else if (std::string(path) != argv[3]) {
    std::printf("Path is [%s], not [%s]\n", path, argv[3]);
  } else {
    result = 0;
  }
  if (error) g_error_free(error);
  g_strfreev(words);
  g_free(path);
  g_free(exec);
  g_key_file_free(file);
  return result;
}
