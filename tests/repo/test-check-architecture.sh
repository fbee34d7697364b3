#!/usr/bin/env bash
# check-architecture.sh over a small tree of its own, with the repository's
# table of layers: the clean tree passes, and each fault planted in a copy of
# it is refused alone, naming the file (and line) and the rule it breaks.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check-architecture.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clean=$work/clean
failed=0
n=0

# The clean tree: each source with its include lines, every one allowed,
# some reached only through another library, beside the file, or in <>.
sources='
platform/kernel/Event.h
platform/files/CFile.h          "platform/kernel/Event.h"
platform/gdi/CDC.h              "platform/files/CFile.h" <freetype/freetype.h>
platform/ui/CWnd.h              "platform/gdi/CDC.h"
platform/afx/CView.h            "platform/ui/CWnd.h" "platform/kernel/Event.h"
jacket/Jacket.h                 "platform/kernel/Event.h"
analysis/LevelAnalyzer.h        "platform/files/CFile.h"
device/JacketDevice.h           "platform/kernel/Event.h" "platform/files/CFile.h"
storage/Settings.h              "analysis/LevelAnalyzer.h" "platform/files/CFile.h"
formats/IntervalCsv.h           "storage/Settings.h" "analysis/LevelAnalyzer.h"
meter/MeterCore.h               "device/JacketDevice.h" "storage/Settings.h" "platform/kernel/Event.h"
charts/StripChart.h             "platform/ui/CWnd.h"
skin/SkinPage.h                 "charts/StripChart.h" "res/tables/ResourceIds.h"
display/MainPage.h              "skin/SkinPage.h" "meter/MeterCore.h" "analysis/LevelAnalyzer.h"
display/MainPage.cpp            "MainPage.h" "../skin/SkinPage.h"
calibration/SelectInputDlg.h    "skin/SkinPage.h" "meter/MeterCore.h" "device/JacketDevice.h"
app/View.h                      "display/MainPage.h" "calibration/SelectInputDlg.h" "platform/afx/CView.h"
app/View.cpp                    "app/View.h" <platform/kernel/Event.h> "res/Bitmaps.h" "formats/IntervalCsv.h"
res/Bitmaps.h                   "platform/gdi/CDC.h"
res/tables/ResourceIds.h        "platform/ui/CWnd.h"
host/Main.h
host/Main.cpp                   "host/Main.h" "app/View.h" "jacket/Jacket.h" "host/web/Server.h"
host/web/Server.h               "formats/IntervalCsv.h" "jacket/Jacket.h"
host/main/tvk.cpp               "host/Main.h" "app/View.h"
tools/cli/Options.h             "storage/Settings.h"
tools/dump.cpp                  "formats/IntervalCsv.h" "tools/cli/Options.h" "jacket/Jacket.h"
'
# Its libraries and what each links.
libraries='
platform/kernel   tvk_kernel        Threads::Threads
platform/files    tvk_files         tvk_kernel
platform/gdi      tvk_gdi           tvk_files PkgConfig::FREETYPE
platform/ui       tvk_ui            tvk_gdi
platform/afx      tvk_afx           tvk_ui
jacket            tvk_jacket        tvk_kernel
analysis          tvk_analysis      tvk_files
device            tvk_device        tvk_kernel tvk_files
storage           tvk_storage       tvk_analysis
formats           tvk_formats       tvk_storage
meter             tvk_meter         tvk_device tvk_storage
charts            tvk_charts        tvk_ui
skin              tvk_skin          tvk_charts tvk_res_tables
display           tvk_display       tvk_skin tvk_meter
calibration       tvk_calibration   tvk_skin tvk_meter
app               tvk_app           tvk_display tvk_calibration tvk_afx tvk_res tvk_formats
res               tvk_res           tvk_gdi
res/tables        tvk_res_tables    tvk_ui
host              tvk_host          tvk_app tvk_jacket tvk_web
host/web          tvk_web           tvk_formats tvk_jacket
tools/cli         tvk_cli           tvk_storage
'

mkdir -p "$clean/tests/repo" "$clean/docs"
cp "$here/layers.txt" "$clean/tests/repo/"
while read -r file includes; do
  [ -n "$file" ] || continue
  mkdir -p "$clean/${file%/*}"
  {
    echo '#pragma once'
    for i in $includes; do echo "#include $i"; done
  } >"$clean/$file"
done <<<"$sources"
while read -r folder name deps; do
  [ -n "$folder" ] || continue
  # Each on a line of its own, as the longer calls of the tree are.
  printf 'tvk_library(%s\n  DEPS %s)\n' "$name" "${deps// /$'\n'       }" >"$clean/$folder/CMakeLists.txt"
done <<<"$libraries"
printf '%s\n' 'add_executable(dump dump.cpp)' 'target_link_libraries(dump PRIVATE tvk_formats tvk_cli tvk_jacket)' \
  'add_subdirectory(cli)' >"$clean/tools/CMakeLists.txt"
printf '%s\n' 'add_executable(tvk main/tvk.cpp)  # the program' 'target_link_libraries(tvk PRIVATE tvk_host tvk_app)' \
  >>"$clean/host/CMakeLists.txt"
{
  echo '# Architecture'
  echo
  echo 'The layers, as `tests/repo/layers.txt` has them, top first:'
  echo
  echo '```'
  grep -E '^[a-z]' "$clean/tests/repo/layers.txt" | while read -r layer _; do echo " $layer/   the $layer layer"; done
  echo '```'
  echo
  echo 'The backends are in `host/web/`.'
} >"$clean/docs/ARCHITECTURE.md"
read_whole="$(grep -c . <<<"$sources") sources in $(grep -c '^[a-z]' "$here/layers.txt") layers, $(grep -c . <<<"$libraries") libraries"

if ! out=$("$check" "$clean" 2>&1) || [[ $out != *": $read_whole:"* ]]; then
  echo "FAILED: the clean tree is refused or not read whole:"
  echo "$out"
  exit 1
fi
echo "passed: the clean tree ($out)"

# Each fault: what it breaks | the file | how it is planted | the rule the
# refusal must name. "add LINE" appends a line to the file (a new file when
# there is none), "swap OLD>NEW" replaces text in it (\n: a line break),
# "strip" deletes every source of the tree.
faults='
platform: kernel below files  | platform/kernel/Event.h       | add #include "platform/files/CFile.h"     | platform/kernel/ may use nothing but itself: platform/ knows nothing of the meter; inside it kernel < files
platform: files below gdi     | platform/files/CFile.h        | add #include "platform/gdi/CDC.h"         | inside it kernel < files < gdi < ui < afx
platform: gdi below ui        | platform/gdi/CDC.h            | add #include "platform/ui/CWnd.h"         | inside it kernel < files < gdi < ui < afx
platform: ui below afx        | platform/ui/CWnd.h            | add #include "platform/afx/CView.h"       | inside it kernel < files < gdi < ui < afx
platform knows no meter       | platform/afx/CView.h          | add #include "app/View.h"                 | platform/ knows nothing of the meter
platform knows no jacket      | platform/kernel/Event.h       | add #include "jacket/Jacket.h"            | platform/ knows nothing of the meter
jacket: its own protocol      | jacket/Jacket.h               | add #include "device/JacketDevice.h"      | platform/kernel/ alone, with its own copy of the protocol
jacket: the kernel alone      | jacket/Jacket.h               | add #include "platform/files/CFile.h"     | jacket/ may use only platform/kernel/:
analysis: files alone         | analysis/LevelAnalyzer.h      | add #include "platform/kernel/Event.h"    | analysis/ may use only platform/files/: analysis/ knows no screen
analysis knows no screen      | analysis/LevelAnalyzer.h      | add #include "platform/ui/CWnd.h"         | analysis/ knows no screen
device sees no jacket         | device/JacketDevice.h         | add #include "jacket/Jacket.h"            | device/ reaches the jacket through the kernel
device below analysis         | device/JacketDevice.h         | add #include "analysis/LevelAnalyzer.h"   | device/ may use only platform/files/ platform/kernel/:
storage below formats         | storage/Settings.h            | add #include "formats/IntervalCsv.h"      | storage/ lies below the CSV and JSON
storage knows no screen       | storage/Settings.h            | add #include "platform/gdi/CDC.h"         | knows no screen, as the batch tools link it
formats below meter           | formats/IntervalCsv.h         | add #include "meter/MeterCore.h"          | formats/ lies below the meter
formats knows no screen       | formats/IntervalCsv.h         | add #include "res/Bitmaps.h"              | formats/ lies below the meter and knows no screen
meter writes no CSV           | meter/MeterCore.h             | add #include "formats/IntervalCsv.h"      | draws nothing and writes no CSV or JSON
meter draws nothing           | meter/MeterCore.h             | add #include "platform/ui/CWnd.h"         | draws nothing and writes no CSV or JSON
meter sees no jacket          | meter/MeterCore.h             | add #include "jacket/Jacket.h"            | meter/ may use only storage/ device/ analysis/ platform/files/ platform/kernel/
charts below skin             | charts/StripChart.h           | add #include "skin/SkinPage.h"            | charts/ may use only platform/: the chart windows know no meter
charts know no meter          | charts/StripChart.h           | add #include "meter/MeterCore.h"          | the chart windows know no meter
skin knows no meter           | skin/SkinPage.h               | add #include "meter/MeterCore.h"          | the widget toolkit knows no meter
skin below display            | skin/SkinPage.h               | add #include "display/MainPage.h"         | skin/ may use only charts/
display never sees the view   | display/MainPage.h            | add #include "app/View.h"                 | display/ never includes app/
display writes no CSV         | display/MainPage.h            | add #include "formats/IntervalCsv.h"      | nor the CSV and JSON of formats/
calibration not on the view   | calibration/SelectInputDlg.h  | add #include "app/View.h"                 | works on the meter, not on the view
calibration not on a screen   | calibration/SelectInputDlg.h  | add #include "display/MainPage.h"         | never app/, display/ nor formats/
calibration writes no CSV     | calibration/SelectInputDlg.h  | add #include "formats/IntervalCsv.h"      | never app/, display/ nor formats/
app sees no jacket            | app/View.h                    | add #include "jacket/Jacket.h"            | meter code never sees the jacket stand-in
app sees no backend           | app/View.cpp                  | add #include "host/web/Server.h"          | meter code never sees the jacket stand-in, a backend or a tool
app sees no tool              | app/View.cpp                  | add #include "tools/cli/Options.h"        | meter code never sees the jacket stand-in, a backend or a tool
resources below the meter     | res/Bitmaps.h                 | add #include "analysis/LevelAnalyzer.h"   | the resources lie below the meter code
resource tables below skin    | res/tables/ResourceIds.h      | add #include "skin/SkinPage.h"            | the resources lie below the meter code
no backend uses a tool        | host/web/Server.h             | add #include "tools/cli/Options.h"        | no backend depends on a tool
no tool uses a backend        | tools/dump.cpp                | add #include "host/web/Server.h"          | no tool depends on a backend
no layer uses the tests       | app/View.cpp                  | add #include "tests/support/Fake.h"       | which is in no layer: app/ may use only
an include in <>              | meter/MeterCore.h             | add #include <platform/gdi/CDC.h>         | draws nothing and writes no CSV or JSON
an include spaced out         | meter/MeterCore.h             | add  #  include "platform/ui/CWnd.h"      | draws nothing and writes no CSV or JSON
an include beside the file    | display/MainPage.cpp          | add #include "../app/View.h"              | display/ never includes app/
a new folder                  | widgets/Knob.h                | add #pragma once                          | but is no layer of tests/repo/layers.txt
a new platform folder         | platform/net/Socket.h         | add #pragma once                          | is in no layer of tests/repo/layers.txt
a link upwards                | charts/CMakeLists.txt         | swap tvk_ui>tvk_ui tvk_skin               | tvk_charts links tvk_skin of skin/: charts/ may use only
a link to the jacket          | meter/CMakeLists.txt          | add target_link_libraries(tvk_meter PRIVATE tvk_jacket) | tvk_meter links tvk_jacket of jacket/: meter/ may use only
a link to a backend           | app/CMakeLists.txt            | swap tvk_formats>tvk_formats tvk_web      | tvk_app links tvk_web of host/: app/ may use only
a link to nothing             | device/CMakeLists.txt         | swap tvk_files>tvk_files tvk_nowhere      | links tvk_nowhere, which no tvk_library makes
an include it does not link   | tools/cli/Options.h           | swap "storage/Settings.h">"formats/IntervalCsv.h" | includes formats/IntervalCsv.h of tvk_formats, which tvk_cli does not link (tools/cli/CMakeLists.txt)
a link it lost                | calibration/CMakeLists.txt    | swap tvk_skin>tvk_meter                   | calibration/SelectInputDlg.h:2: includes skin/SkinPage.h of tvk_skin, which tvk_calibration does not link
a header of no library        | host/Main.cpp                 | add #include "host/main/Args.h"           | includes host/main/Args.h, which no library holds, so tvk_host cannot link it
a link upwards in platform    | platform/gdi/CMakeLists.txt   | swap tvk_files>tvk_files tvk_ui           | tvk_gdi links tvk_ui of platform/ui/: platform/gdi/ may use only platform/files/ platform/kernel/
a layer the table lacks       | docs/ARCHITECTURE.md          | swap the meter layer>the meter layer\n widgets/   knobs | the diagram of docs/ARCHITECTURE.md draws
a layer the diagram skips     | docs/ARCHITECTURE.md          | swap  res/tables/   the res/tables layer\n>  | the diagram of docs/ARCHITECTURE.md draws
a path of the page lost       | docs/ARCHITECTURE.md          | add See `app/Gone.h`.                     | docs/ARCHITECTURE.md names app/Gone.h, which does not exist
no sources at all             | .                             | strip                                     | no sources in the layers of tests/repo/layers.txt
'
while IFS='|' read -r what file plant rule; do
  [ -n "$what" ] || continue
  read -r what <<<"$what"
  read -r file <<<"$file"
  read -r plant <<<"$plant"
  read -r rule <<<"$rule"
  tree=$work/$((n += 1))
  cp -a "$clean" "$tree"
  named=$file
  case $plant in
    add\ *)
      mkdir -p "$tree/$(dirname "$file")"
      printf '%s\n' "${plant#add }" >>"$tree/$file"
      [[ $plant == *include* ]] && named="$file:$(wc -l <"$tree/$file"):"
      ;;
    swap\ *)
      old=${plant#swap }
      new=${old#*>}
      old=${old%%>*}
      old=${old//\\n/$'\n'}
      new=${new//\\n/$'\n'}
      text=$(<"$tree/$file")
      [[ $text == *"$old"* ]] || {
        echo "FAILED: $what: $file holds no '$old' to swap"
        failed=1
        continue
      }
      printf '%s\n' "${text/"$old"/"$new"}" >"$tree/$file"
      ;;
    strip) find "$tree" -name '*.h' -delete -o -name '*.cpp' -delete ;;
  esac
  [ "$file" = . ] && named=
  out=$("$check" "$tree" 2>&1)
  status=$?
  if [ $status -ne 1 ] || [ "$(grep -c . <<<"$out")" -ne 1 ] || [[ $out != *"$named"* ]] || [[ $out != *"$rule"* ]]; then
    echo "FAILED: $what ($file): the check ended $status, saying:"
    echo "$out"
    echo "  (wanted one refusal naming '$named' and '$rule')"
    failed=1
  else
    echo "refused: $what: ${out#check-architecture: }"
  fi
  rm -rf "$tree"
done <<<"$faults"

[ $n -gt 0 ] || {
  echo "FAILED: no fault planted"
  failed=1
}
exit $failed
