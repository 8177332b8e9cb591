#!/bin/bash
# The layering check: the tree as it stands passes, and each kind of breach, planted in a
# small tree of its own, fails with the file and line named.
#   layering.sh SOURCE_DIR
SOURCE_DIR=$1
CHECK=$SOURCE_DIR/tools/check-layers
source "$(dirname "$0")/planted.bash"
expect_source_passes

# name | file planted | its include line | expected: pass or the breach's text
cases=(
  "calendar uses platform|calendar/bad.cpp|#include \"platform/graph.h\"|includes platform/graph.h, but calendar/"
  "record uses calendar|record/bad.h|#include \"calendar/calendar.h\"|includes calendar/calendar.h, but record/"
  "store uses screen|store/bad.cpp|#include \"screen/screen.h\"|includes screen/screen.h, but store/"
  "screen uses app|screen/bad.cpp|  #  include \"app/state.h\"|includes app/state.h, but screen/"
  "platform uses store|platform/bad.cpp|#include \"store/birthday_file.h\"|includes store/birthday_file.h, but platform/"
  "cli uses platform|cli/bad.cpp|#include \"platform/dos_file.h\"|includes platform/dos_file.h, but cli/"
  "cli uses store|cli/bad.cpp|#include \"store/birthday_file.h\"|includes store/birthday_file.h, but cli/"
  "fileio uses the record|fileio/bad.cpp|#include \"record/record.h\"|includes record/record.h, but fileio/"
  "the kernel uses fileio|platform/good.cpp|#include \"fileio/file_io.h\"|pass"
  "cli text uses a list file|cli/text/bad.cpp|#include \"cli/listfile/paths.h\"|includes cli/listfile/paths.h, but cli/text/"
  "cli formats use sync|cli/formats/bad.h|#include \"cli/sync/vdir.h\"|includes cli/sync/vdir.h, but cli/formats/"
  "cli sync uses a command|cli/sync/bad.cpp|#include \"cli/commands/x.h\"|includes cli/commands/x.h, but cli/sync/"
  "cli reminders use sync|cli/reminders/bad.cpp|#include \"cli/sync/sync_state.h\"|includes cli/sync/sync_state.h, but cli/reminders/"
  "cli sync uses formats and results|cli/sync/good.cpp|#include \"cli/formats/contact.h\"|pass"
  "a cli command uses every library|cli/commands/good.cpp|#include \"cli/sync/vdir.h\"|pass"
  "app uses SDL|app/bad.cpp|#include <SDL.h>|includes SDL (SDL.h)"
  "screen uses SDL2/|screen/bad.h|#include <SDL2/SDL_events.h>|includes SDL (SDL2/SDL_events.h)"
  "the kernel uses SDL|platform/bad.cpp|#include \"SDL.h\"|includes SDL (SDL.h)"
  "a benchmark uses SDL|bench/bad.cpp|#include <SDL.h>|includes SDL (SDL.h)"
  "the kernel uses a device|platform/bad.cpp|#include \"platform/headless/headless.h\"|includes platform/headless/headless.h: only the headless device's own files may"
  "one device uses the other|platform/sdl/bad.cpp|#include \"platform/headless/key_script.h\"|includes platform/headless/key_script.h: only the headless device's own files may"
  "a device uses the kernel|platform/headless/bad.cpp|#include \"platform/graph.h\"|includes platform/graph.h: a device gets the picture through the seam"
  "a relative path|calendar/bad.cpp|#include \"../platform/graph.h\"|includes ../platform/graph.h by a relative or absolute path"
  "app uses every folder below|app/good.cpp|#include \"platform/machine.h\"|pass"
  "the window device uses SDL|platform/sdl/good.cpp|#include <SDL.h>|pass"
  "a test uses anything|tests/good.cpp|#include \"app/state.h\"|pass"
  "a window test shim uses SDL|tests/window/good.c|#include <SDL.h>|pass"
  "system headers|calendar/good.cpp|#include <cstdint>|pass"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$row"
  new_tree
  mkdir -p "$tree/$(dirname "$file")"
  printf '// planted\n%s\n' "$line" >"$tree/$file"
  [[ $expected == pass ]] || expected="$file:2: $expected"
  expect_outcome "$name" "$expected"
done
finish
