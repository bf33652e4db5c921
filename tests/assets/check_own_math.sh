#!/bin/sh
# check_own_math.sh DIR: fails when a generator source in DIR calls the C library's
# transcendental functions, whose last bits differ between compilers and libraries (and
# between a call at run time and one a compiler folds): the asset pack would then depend on
# the compiler. tools/assetgen/own_math.h has the replacements (om::Sin, om::Exp, ...).
names='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|hypot'
names="$names|cbrt|erf"
found=$(grep -nE "(std::|[^A-Za-z_:.])($names)f?[[:space:]]*\\(" "$1"/*.cpp "$1"/*.h |
  grep -v '^[^:]*own_math\.\(cpp\|h\):' | grep -vE '^[^:]*:[0-9]+:[[:space:]]*//')
if [ -n "$found" ]; then
  echo "$found" >&2
  echo "check_own_math: the lines above call the C library's maths; use om:: from" \
    "tools/assetgen/own_math.h so that every compiler writes the same pack" >&2
  exit 1
fi
echo "check_own_math: no C library transcendental calls in $1"
