# The desktop entry as installed: resources/tessarin.desktop with the program's and the data
# folder's full paths filled in, written as the Desktop Entry format reads them back.

# `text` as a value of type string: backslash, newline, tab and carriage return escaped.
function(desktop_entry_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The Exec value that starts `path`: the path in double quotes, with `"`, `` ` ``, `$` and `\`
# behind a backslash and `%` doubled (it would start a field code), then escaped as a string,
# so a literal backslash ends up as four. GLib looks the program up before it turns `%%` back
# into `%` and refuses the entry when that fails, so a path with a `%` is started through
# `sh -c 'exec "$0"' PATH`: the program GLib looks up is then sh.
function(desktop_entry_exec out path)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(exec "\"${quoted}\"")
  if(path MATCHES "%")
    set(exec "sh -c \"exec \\\"\\$0\\\"\" ${exec}")
  endif()
  desktop_entry_string(exec "${exec}")
  set(${out} "${exec}" PARENT_SCOPE)
endfunction()

# Writes `destination`/tessarin.desktop from `template`, Exec naming `program` and Path
# `folder`.
function(tessarin_write_desktop_entry template destination program folder)
  file(READ "${template}" entry)
  desktop_entry_exec(exec "${program}")
  desktop_entry_string(path "${folder}")
  # Whole lines only: the values filled in hold no line break.
  string(REPLACE "\nExec=tessarin\n" "\nExec=${exec}\n" entry "${entry}")
  string(REPLACE "\nPath=\n" "\nPath=${path}\n" entry "${entry}")
  file(MAKE_DIRECTORY "${destination}")
  file(WRITE "${destination}/tessarin.desktop" "${entry}")
endfunction()

# At install time: the entry for the program in `bindir`, its data in `datadir`/tessarin,
# into `datadir`/applications (folders relative to the install prefix unless absolute;
# DESTDIR is honoured).
function(tessarin_install_desktop_entry template bindir datadir)
  # A relative prefix is taken from the working folder, as the files were installed.
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  foreach(folder bindir datadir)
    if(NOT IS_ABSOLUTE "${${folder}}")
      set(${folder} "${prefix}/${${folder}}")
    endif()
  endforeach()
  set(destination "$ENV{DESTDIR}${datadir}/applications")
  tessarin_write_desktop_entry("${template}" "${destination}" "${bindir}/tessarin"
                               "${datadir}/tessarin")
  message(STATUS "Installing: ${destination}/tessarin.desktop")
endfunction()
