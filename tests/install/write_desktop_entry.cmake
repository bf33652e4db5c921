# cmake -P: writes $DESTINATION/tessarin.desktop from $TEMPLATE for the program $PROGRAM and
# the folder $FOLDER, as the install rule does (values from the environment, taken verbatim).
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/DesktopEntry.cmake")
tessarin_write_desktop_entry("$ENV{TEMPLATE}" "$ENV{DESTINATION}" "$ENV{PROGRAM}" "$ENV{FOLDER}")
