#!/bin/sh
# Compiler launcher of the header checks, which compile with -fsyntax-only:
# the compiler then checks the unit and writes its dependency file, but no
# object, which the build still expects as the step's output. Runs the
# compile (through the compiler cache, when it follows as the next word) and,
# when it succeeds, leaves an empty object in its place.
object=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    object="$argument"
  fi
  previous="$argument"
done
"$@" || exit
if [ -n "$object" ]; then
  : > "$object"
fi
