#!/usr/bin/env bash
# Manual host check in Ardour 7 (Debian package "ardour"), not part of CI.
#
#   1. Ardour's own VST2 scanner indexes the plug-in from ~/.vst.
#   2. Headless (ardour7-lua, "None (Dummy)" backend): a session gets a
#      stereo track with the plug-in inserted; three parameters are set and
#      the session is saved.
#   3. A new process reopens it and reads the parameters back, once as saved
#      and once with Ardour's own control values stripped, so only the host
#      chunk can bring them back; the chunk saved again must equal the first.
#   4. GUI under Xvfb: Ardour opens the session; the plug-in box of the mixer
#      strip is double-clicked and the editor window captured; the preset
#      list is opened and slot 5 chosen, a knob dragged, a name typed into
#      the name field; the window is hidden and shown again; a reference
#      plug-in's window (LSP, when installed) is opened for comparison; the
#      session is saved. A headless reload then checks the current slot, its
#      name, all 36 values, and Ardour's own saved control values.
#
# Usage: scripts/ardour-check.sh [path/to/"Zyl Torvel_x64.so"]
#   (default: build/, then build-ardour/ in the source tree)
# Environment:
#   ARDOUR_CHECK_DIR      scratch folder with the private HOME, emptied of
#                         home/ and sessions/ first (default: a new mktemp folder)
#   ARDOUR_CHECK_SHOTS    where screenshots go (default $ARDOUR_CHECK_DIR/shots)
#   ARDOUR_CHECK_DISPLAY  X display number for Xvfb (default 99)
#   ARDOUR_CHECK_NO_GUI=1 skip step 4
# Installs ardour, xvfb, xdotool, x11-utils, x11-apps and imagemagick with
# apt-get when they are missing. The real HOME is never touched.
set -u

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
plugin="${1:-}"
if [ -z "$plugin" ]; then
    for candidate in "$source_dir/build/Zyl Torvel_x64.so" "$source_dir/build-ardour/Zyl Torvel_x64.so"; do
        if [ -f "$candidate" ]; then plugin="$candidate"; break; fi
    done
fi
if [ -z "$plugin" ] || [ ! -f "$plugin" ]; then
    echo "plug-in not found; build it first (target zyl_torvel_x64) or pass its path" >&2
    exit 2
fi

work="${ARDOUR_CHECK_DIR:-$(mktemp -d /tmp/zyl-ardour-check.XXXXXX)}"
shots="${ARDOUR_CHECK_SHOTS:-$work/shots}"
display_number="${ARDOUR_CHECK_DISPLAY:-99}"
session_name="zylcheck"
home="$work/home"
vst_dir="$home/.vst"
reference_vst="/usr/lib/vst/lsp-plugins/comp-delay-stereo.so"

results=()
record() { # record PASS|FAIL|INFO text
    results+=("$1: $2")
    echo "== $1: $2"
}

install_missing() {
    local wanted=() pkg
    for pkg in ardour xvfb xdotool x11-utils x11-apps imagemagick; do
        dpkg -s "$pkg" > /dev/null 2>&1 || wanted+=("$pkg")
    done
    [ ${#wanted[@]} -eq 0 ] && return 0
    echo "installing: ${wanted[*]}"
    apt-get update -q > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${wanted[@]}" > "$work/apt.log" 2>&1
}

mkdir -p "$work" "$shots"
if ! install_missing; then
    echo "apt-get failed, see $work/apt.log" >&2
    exit 2
fi

# A fresh private HOME each run, so every scan and dialog starts from zero.
rm -rf "$home" "$work/sessions"
mkdir -p "$vst_dir" "$home/.config/ardour7" "$home/.local/share" "$work/sessions"
cp "$plugin" "$vst_dir/"
# Ardour takes a scan cache older than its module as stale, and the scanner
# stamps the cache in whole seconds: a module copied within the same second
# would look newer than its cache, so it gets a time a minute back.
touch -d "@$(($(date +%s) - 60))" "$vst_dir/Zyl Torvel_x64.so"

# The marker file skips the first-run wizard; the engine state preselects the
# Dummy backend so the Audio/MIDI setup dialog starts it by itself.
touch "$home/.config/ardour7/.a7"
cat > "$home/.config/ardour7/config" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="verbose-plugin-scan" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# Ardour 7.3's default Linux VST path has /usr/lib/vst and /usr/local/lib/vst
# (and lxvst, linux_vst folders) but not ~/.vst: the check names it the way
# Preferences > Plugins > VST does, and also tries the default (below).
default_config="$home/config-default-path"
cp "$home/.config/ardour7/config" "$default_config"
lxvst_path="$vst_dir"
if [ -f "$reference_vst" ]; then lxvst_path="$lxvst_path:$(dirname "$reference_vst")"; fi
sed -i "s#<Config>#<Config>\n    <Option name=\"plugin-path-lxvst\" value=\"$lxvst_path\"/>#" \
    "$home/.config/ardour7/config"
unset LXVST_PATH
export HOME="$home"

echo "plug-in: $plugin"
echo "work: $work"

# ---------------------------------------------------------------- 1. scan
scanner=/usr/lib/ardour7/ardour-vst-scanner
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -v -f "$vst_dir/Zyl Torvel_x64.so" > "$work/scan.log" 2>&1
scan_rc=$?
cat "$work/scan.log"
if [ $scan_rc -eq 0 ] && grep -q "Found Plugin" "$work/scan.log"; then
    record PASS "scanner indexed the plug-in (exit 0)"
else
    record FAIL "scanner exit $scan_rc"
fi
if [ -f "$reference_vst" ]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$reference_vst" > "$work/scan-reference.log" 2>&1
fi

# With Ardour's default path: is a plug-in in ~/.vst found at all?
cat > "$work/default-path.lua" << 'EOF'
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(os.getenv("ZYL_SESSION_DIR"), "probe", 48000), "cannot create session")
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == ARDOUR.PluginType.LXVST and p.name == "Zyl Torvel" then print("listed", p.path) end
end
close_session()
EOF
probe_home="$work/home-default-path"
rm -rf "$probe_home"
cp -r "$home" "$probe_home"
cp "$default_config" "$probe_home/.config/ardour7/config"
HOME="$probe_home" ZYL_SESSION_DIR="$work/sessions/default-path" timeout 300 ardour7-lua \
    "$work/default-path.lua" > "$work/default-path.log" 2>&1
if grep -q "^listed" "$work/default-path.log"; then
    record INFO "Ardour's default Linux VST path finds the plug-in in ~/.vst"
else
    record INFO "Ardour's default Linux VST path does not search ~/.vst: the plug-in is not listed until ~/.vst is added (Preferences > Plugins > VST, or LXVST_PATH)"
fi

# ------------------------------------------------------- 2. headless session
cat > "$work/create.lua" << 'EOF'
AudioEngine:set_backend("None (Dummy)", "", "")
local dir, name = os.getenv("ZYL_SESSION_DIR"), os.getenv("ZYL_SESSION_NAME")
assert(create_session(dir, name, 48000), "cannot create session")
local found = nil
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == ARDOUR.PluginType.LXVST then
    print("listed", p.name, p.unique_id, p.creator, p.category, p.path)
    if p.name == "Zyl Torvel" then found = p end
  end
end
assert(found, "Zyl Torvel not in Ardour's plug-in list")
local track = Session:new_audio_track(2, 2, nil, 1, "Organ", -1, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Zyl Torvel", ARDOUR.PluginType.LXVST, "")
assert(not proc:isnil(), "cannot instantiate")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert")
local plugin = proc:to_insert():plugin(0)
print("inserted", proc:name(), "by", plugin:get_info().creator, "parameters", plugin:parameter_count())
for i = 0, plugin:parameter_count() - 1 do
  local _, pd = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  print("default", i, pd[2].label, ARDOUR.LuaAPI.get_processor_param(proc, i, true))
end
for ps in plugin:get_info():get_presets(false):iter() do print("host preset", ps.label, ps.uri) end
-- Lever, Drive and horn slow speed, away from their defaults.
ARDOUR.LuaAPI.set_processor_param(proc, 2, 1.0)
ARDOUR.LuaAPI.set_processor_param(proc, 13, 0.9)
ARDOUR.LuaAPI.set_processor_param(proc, 17, 0.2)
local ref = os.getenv("ZYL_REFERENCE")
if ref and ref ~= "" then
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == ARDOUR.PluginType.LXVST and p.path == ref then
      local other = Session:new_audio_track(2, 2, nil, 1, "Reference", -1, ARDOUR.TrackMode.Normal, true):front()
      local rp = ARDOUR.LuaAPI.new_plugin(Session, p.unique_id, ARDOUR.PluginType.LXVST, "")
      if not rp:isnil() then other:add_processor_by_index(rp, 0, nil, true); print("reference", rp:name()) end
      break
    end
  end
end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("saved")
close_session()
EOF

cat > "$work/readback.lua" << 'EOF'
AudioEngine:set_backend("None (Dummy)", "", "")
local dir, name = os.getenv("ZYL_SESSION_DIR"), os.getenv("ZYL_SESSION_NAME")
assert(load_session(dir, name), "cannot load session")
for r in Session:get_routes():iter() do
  local proc = r:nth_plugin(0)
  if not proc:isnil() and proc:name() == "Zyl Torvel" then
    for k = 0, 35 do
      print("value", k, string.format("%.6f", ARDOUR.LuaAPI.get_processor_param(proc, k, true)))
    end
  end
end
local snapshot = os.getenv("ZYL_SNAPSHOT")
if snapshot and snapshot ~= "" then
  assert(Session:save_state(snapshot, false, false, false, false, false) == 0, "snapshot failed")
end
close_session()
EOF

lua_run() { # lua_run script log [VAR=value...]
    local script="$1" log="$2"
    shift 2
    env "$@" timeout 300 ardour7-lua "$script" > "$log" 2>&1
    local rc=$?
    grep -E "^(listed|inserted|default|host preset|reference|saved|value)|rror|ssert" "$log"
    return $rc
}

value_of() { grep "^value[[:space:]]*$2[[:space:]]" "$1" | awk '{print $3}'; }

chunk_of() { # chunk_of session-file: the plug-in's chunk, one line of base64
    awk '/type="lxvst" unique-id="1517565803"/{inside=1} inside && /<chunk/{on=1}
         on{print} on && /<\/chunk>/{exit}' "$1" |
        sed -e 's/.*<chunk[^>]*>//' -e 's/<\/chunk>.*//' | tr -d ' \n'
}

# The plug-in's chunk as raw bytes into a file.
chunk_file() { # chunk_file session-file out
    chunk_of "$1" | base64 -d > "$2" 2> /dev/null
}

# Bank chunk layout: 8-byte chunk head, 41-byte block head, then per slot a
# 168-byte name record and 36 value records of 32 bytes (value at +24).
chunk_current() { od -An -td4 -j 25 -N4 "$1" | tr -d ' '; }
chunk_slot_name() { dd if="$1" bs=1 skip=$((49 + $2 * 1320 + 12)) count=24 2> /dev/null | tr -d '\0'; }
chunk_slot_value() { od -An -tf4 -j $((49 + $2 * 1320 + 168 + $3 * 32 + 24)) -N4 "$1" | tr -d ' '; }

near() { awk -v a="$1" -v b="$2" 'BEGIN{d=a-b; if (d<0) d=-d; exit !(d<1e-6)}'; }

check_values() { # check_values log label want2 want13 want17
    local log="$1" label="$2" ok=1 k want got
    local -a wants=("$3" "$4" "$5") keys=(2 13 17)
    for i in 0 1 2; do
        k=${keys[$i]}
        want=${wants[$i]}
        got=$(value_of "$log" "$k")
        if [ -z "$got" ] || ! awk -v a="$got" -v b="$want" 'BEGIN{d=a-b; if (d<0) d=-d; exit !(d<1e-6)}'; then
            ok=0
            echo "   parameter $k: want $want, got ${got:-nothing}"
        fi
    done
    if [ $ok -eq 1 ]; then
        record PASS "$label (Lever $(value_of "$log" 2), Drive $(value_of "$log" 13), HSlowSpd $(value_of "$log" 17))"
    else
        record FAIL "$label"
    fi
}

sessions="$work/sessions"
session="$sessions/$session_name"
if lua_run "$work/create.lua" "$work/create.log" ZYL_SESSION_DIR="$session" \
    ZYL_SESSION_NAME="$session_name" ZYL_REFERENCE="$reference_vst"; then
    record PASS "listed, inserted on a stereo track, three parameters set, session saved"
else
    record FAIL "headless create (see $work/create.log)"
fi
grep -E 'type="LXVST" path="[^"]*Zyl' "$home/.config/ardour7/plugin_metadata/scan_log" 2>/dev/null |
    sed 's/^ */scan log: /'
file="$session/$session_name.ardour"
chunk_saved="$(chunk_of "$file")"
chunk_file "$file" "$work/chunk-first.bin"
echo "chunk in the session: $(printf '%s' "$chunk_saved" | base64 -d 2> /dev/null | wc -c) bytes," \
    "first 16: $(printf '%s' "$chunk_saved" | base64 -d 2> /dev/null | head -c 16 | od -An -tx1 | tr -d '\n')"

# ------------------------------------------------------------- 3. restore
lua_run "$work/readback.lua" "$work/reload.log" ZYL_SESSION_DIR="$session" \
    ZYL_SESSION_NAME="$session_name" ZYL_SNAPSHOT=reloaded > /dev/null
check_values "$work/reload.log" "reopened in a new process, values back" 1.000000 0.900000 0.200000
if [ -n "$chunk_saved" ] && [ "$chunk_saved" = "$(chunk_of "$session/reloaded.ardour")" ]; then
    record PASS "chunk saved after the reload equals the first one"
else
    record FAIL "chunk changed across save, reload, save"
fi

# Ardour also keeps its own copy of every parameter value; without them only
# the host chunk (effSetChunk) can restore the plug-in.
chunk_only="$sessions/chunk-only"
rm -rf "$chunk_only"
cp -r "$session" "$chunk_only"
rm -f "$chunk_only/reloaded.ardour"
sed -i '/type="lxvst" unique-id="1517565803"/,/<\/Processor>/ s/\(<Controllable [^>]*\) value="[^"]*"/\1/' \
    "$chunk_only/$session_name.ardour"
lua_run "$work/readback.lua" "$work/reload-chunk-only.log" ZYL_SESSION_DIR="$chunk_only" \
    ZYL_SESSION_NAME="$session_name" ZYL_SNAPSHOT=reloaded > /dev/null
check_values "$work/reload-chunk-only.log" "restored through the chunk alone" 1.000000 0.900000 0.200000
if [ "$chunk_saved" = "$(chunk_of "$chunk_only/reloaded.ardour")" ]; then
    record PASS "chunk after a chunk-only restore equals the saved one"
else
    record FAIL "chunk after a chunk-only restore differs"
fi

# ----------------------------------------------------------------- 4. GUI
xvfb_pid=""
ardour_pid=""
cleanup() {
    if [ -n "$ardour_pid" ] && kill -0 "$ardour_pid" 2> /dev/null; then kill "$ardour_pid"; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null; fi
}
trap cleanup EXIT

shot() { # shot name [window]
    import -window "${2:-root}" "$shots/ardour-$1.png" 2> /dev/null && echo "screenshot: $shots/ardour-$1.png"
}

window_named() { xdotool search --name "$1" 2> /dev/null | head -1; }

wait_window() { # wait_window pattern seconds
    local i
    for ((i = 0; i < $2; i++)); do
        local id
        id=$(window_named "$1")
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 1
    done
    return 1
}

# Centres of the boxes of one colour inside a region of a screenshot, one
# "x y" line per box from left to right (boxes are columns of pixels of that
# colour separated by at least 8 pixels without it).
find_boxes() { # find_boxes png colour x0 y0 x1 y1
    convert "$1" -crop "$(($5 - $3))x$(($6 - $4))+$3+$4" +repage txt:- 2> /dev/null |
        awk -v want="$2" -v x0="$3" -v y0="$4" -F'[ ,:]+' '
            index($0, want) { n[$1]++; sy[$1] += $2 }
            END {
                last = -100
                for (x = 0; x < 4000; x++) {
                    if (!(x in n)) continue
                    if (x - last > 8 && count > 20) printf "%d %d\n", x0 + bx / count, y0 + by / count
                    if (x - last > 8) { bx = 0; by = 0; count = 0 }
                    bx += x * n[x]; by += sy[x]; count += n[x]; last = x
                }
                if (count > 20) printf "%d %d\n", x0 + bx / count, y0 + by / count
            }'
}

gui_check() {
    if [ -e "/tmp/.X$display_number-lock" ]; then
        record FAIL "display :$display_number is taken; set ARDOUR_CHECK_DISPLAY"
        return 1
    fi
    Xvfb ":$display_number" -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display_number"
    sleep 2

    # /usr/bin/ardour ends in exec, so $! is Ardour itself.
    ardour "$session/$session_name.ardour" > "$work/gui.log" 2>&1 &
    ardour_pid=$!

    local main
    if ! main=$(wait_window "$session_name - Ardour" 120); then
        shot gui-no-main-window
        record FAIL "Ardour's main window did not appear (see $work/gui.log)"
        return 1
    fi
    sleep 5
    # Any message box left over (for example a changed engine device) is
    # confirmed with Return.
    local box
    for box in $(xdotool search --name '^Ardour$' 2> /dev/null); do
        if xwininfo -id "$box" 2> /dev/null | grep -q "IsViewable"; then
            xdotool key --window "$box" Return
        fi
    done
    sleep 1
    shot 01-main-window
    record INFO "Ardour main window up"

    xdotool key --window "$main" alt+m
    sleep 3
    shot 02-mixer
    # Plug-in boxes in the processor lists of the mixer strips are drawn in
    # this colour; the first strip is ours, the second the reference.
    local boxes ours reference
    boxes=$(find_boxes "$shots/ardour-02-mixer.png" "#693131" 200 100 1100 400)
    ours=$(echo "$boxes" | sed -n 1p)
    reference=$(echo "$boxes" | sed -n 2p)
    if [ -z "$ours" ]; then
        record FAIL "plug-in processor not found in the mixer strip (look at ardour-02-mixer.png)"
        return 1
    fi
    # shellcheck disable=SC2086
    xdotool mousemove $ours click --repeat 2 --delay 80 1
    local ui
    if ! ui=$(wait_window "Zyl Torvel.*VST" 20); then
        shot 03-no-editor
        record FAIL "no plug-in window after double-click"
        return 1
    fi
    sleep 3
    shot 03-plugin-window-on-screen
    # Out of the way of the mixer strips (there is no window manager).
    xdotool windowmove "$ui" 1195 300
    sleep 2
    shot 04-plugin-window "$ui"
    xwininfo -root -tree > "$work/window-tree.txt"
    echo "window tree of the plug-in window:"
    grep -A6 "Zyl Torvel" "$work/window-tree.txt"
    record PASS "editor shown in window '$(xdotool getwindowname "$ui")'"

    local ex ey
    read -r ex ey < <(awk '/Zyl Torvel/{found=1} found && / 401x570\+/{
        split($NF, a, "+"); print a[2], a[3]; exit}' "$work/window-tree.txt")
    if [ -z "${ex:-}" ]; then
        record FAIL "no 401x570 child window (the editor frame) inside the plug-in window"
        return 1
    fi
    local container
    container=$(awk '/Zyl Torvel/{found=1; next} found && /\+0\+0 /{print $(NF-1); exit}' "$work/window-tree.txt")
    record INFO "editor frame 401x570 at $ex,$ey on screen; Ardour's embedding window ${container%%+*}"

    # The preset menu arrow of the preset bar opens the list in a window of
    # its own (found as the new child of the root); entry 5 ("Wobble") is the
    # sixth row of 16 pixels below a 1-pixel border.
    local before popup px py
    before=$(xwininfo -root -children | awk '/^ +0x/{print $1}')
    xdotool mousemove $((ex + 269)) $((ey + 561)) click 1
    sleep 2
    shot 05-preset-menu
    popup=$(xwininfo -root -children | awk '/^ +0x/{print $1}' | grep -vxF "$before" | head -1)
    if [ -n "$popup" ]; then
        read -r px py < <(xwininfo -id "$popup" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
        record INFO "preset list opened ($(xwininfo -id "$popup" | awk '/Width/{w=$NF} /Height/{h=$NF} END{print w "x" h}') at $px,$py)"
        xdotool mousemove $((px + 20)) $((py + 1 + 5 * 16 + 8)) click 1
        sleep 2
        shot 06-preset-5-chosen "$ui"
    else
        record FAIL "no preset list window after a click on the menu arrow"
    fi
    # Knob drag: the horn SLOW knob sits at (40, 64) in the editor.
    xdotool mousemove $((ex + 40)) $((ey + 64)) mousedown 1 sleep 0.2 \
        mousemove $((ex + 40)) $((ey + 46)) sleep 0.2 mousemove $((ex + 40)) $((ey + 26)) sleep 0.2 mouseup 1
    sleep 2
    shot 07-after-knob-drag "$ui"

    # Keys: click the name field, clear it (the field has no select-all),
    # type a new name, Return.
    xdotool mousemove $((ex + 204)) $((ey + 561)) click 1
    sleep 1
    xdotool key End
    xdotool key --repeat 30 --delay 20 BackSpace
    xdotool type --delay 60 "Spinning"
    xdotool key Return
    sleep 2
    shot 08-name-typed "$ui"

    # Double-click again: Ardour hides the window; a third one shows it again.
    # shellcheck disable=SC2086
    xdotool mousemove $ours click --repeat 2 --delay 80 1
    sleep 2
    if xwininfo -id "$ui" 2> /dev/null | grep -q IsViewable; then
        record INFO "second double-click left the plug-in window visible"
    else
        local frames
        frames=$(xwininfo -root -tree | grep -c " 401x570+")
        record INFO "second double-click hid the plug-in window ($frames editor frame window(s) 401x570 left: 0 means the editor was closed)"
        # shellcheck disable=SC2086
        xdotool mousemove $ours click --repeat 2 --delay 80 1
        sleep 3
        ui=$(wait_window "Zyl Torvel.*VST" 10)
        if [ -n "$ui" ] && xwininfo -id "$ui" 2> /dev/null | grep -q IsViewable; then
            shot 09-plugin-window-reshown "$ui"
            record PASS "plug-in window shown again (editor frame window $(xwininfo -root -tree |
                awk '/ 401x570\+/{print $1; exit}'), first one was $(awk '/ 401x570\+/{print $1; exit}' \
                "$work/window-tree.txt"))"
        else
            record FAIL "plug-in window not shown again"
        fi
    fi

    if [ -n "$reference" ]; then
        # shellcheck disable=SC2086
        xdotool mousemove $reference click --repeat 2 --delay 80 1
        sleep 5
        xwininfo -root -tree > "$work/window-tree-reference.txt"
        echo "window tree of the reference plug-in window:"
        grep -A6 "Reference:" "$work/window-tree-reference.txt"
        shot 10-reference-plugin
    fi

    xdotool key --window "$main" ctrl+s
    sleep 3
    xdotool key --window "$main" ctrl+q
    local i
    for ((i = 0; i < 30; i++)); do
        kill -0 "$ardour_pid" 2> /dev/null || break
        sleep 1
    done
    if kill -0 "$ardour_pid" 2> /dev/null; then
        shot 11-quit-blocked
        record FAIL "Ardour did not quit after save"
        return 1
    fi
    ardour_pid=""
    record PASS "session saved from the GUI and Ardour quit"
    return 0
}

# After the GUI run: the chunk names slot 5 as current, and the plug-in
# reopened in a new process holds slot 5's values (with the dragged knob),
# as do Ardour's own saved control values.
check_after_gui() {
    local file="$session/$session_name.ardour" bytes="$work/chunk-gui.bin"
    chunk_file "$file" "$bytes"
    local current name
    current=$(chunk_current "$bytes")
    name=$(chunk_slot_name "$bytes" "${current:-0}")
    if [ "$current" = 5 ]; then
        record PASS "chunk saved by the GUI has slot 5 current (chosen from the preset list)"
    else
        record FAIL "chunk saved by the GUI has slot ${current:-?} current, not 5"
    fi
    if [ "$name" = "Spinning" ]; then
        record PASS "name typed into the name field is slot $current's name in the saved chunk"
    else
        record FAIL "current slot's name in the saved chunk is '$name', not the typed 'Spinning'"
    fi
    lua_run "$work/readback.lua" "$work/reload-gui.log" ZYL_SESSION_DIR="$session" \
        ZYL_SESSION_NAME="$session_name" > /dev/null
    local k want got host bad_plugin="" bad_host=""
    for ((k = 0; k <= 35; k++)); do
        want=$(chunk_slot_value "$bytes" "${current:-0}" "$k")
        got=$(value_of "$work/reload-gui.log" "$k")
        host=$(sed -n '/type="lxvst" unique-id="1517565803"/,/<\/Processor>/p' "$file" |
            grep "parameter=\"$k\"" | sed 's/.* value="\([^"]*\)".*/\1/')
        near "${got:-x}" "$want" || bad_plugin="$bad_plugin $k(slot $want, reloaded ${got:-none})"
        near "${host:-x}" "$want" || bad_host="$bad_host $k(slot $want, Ardour ${host:-none})"
    done
    if [ -z "$bad_plugin" ]; then
        record PASS "reloaded plug-in holds all 36 values of the current slot"
    else
        record FAIL "reloaded values differ from the current slot:$bad_plugin"
    fi
    if [ -z "$bad_host" ]; then
        record PASS "Ardour's saved control values equal the current slot (the host followed the preset change)"
    else
        record FAIL "Ardour's saved control values differ from the current slot:$bad_host"
    fi
    local dragged
    dragged=$(value_of "$work/reload-gui.log" 17)
    local factory
    factory=$(chunk_slot_value "$work/chunk-first.bin" 5 17)
    if [ -n "$dragged" ] && awk -v a="$dragged" -v b="$factory" 'BEGIN{exit !(a > b + 1e-4)}'; then
        record PASS "knob drag after the preset change came back: HSlowSpd $dragged (slot 5 had $factory)"
    else
        record FAIL "knob drag not restored: HSlowSpd ${dragged:-none} (slot 5 had $factory)"
    fi
}

if [ "${ARDOUR_CHECK_NO_GUI:-0}" != 1 ]; then
    if gui_check; then check_after_gui; fi
fi

echo
echo "Summary"
printf '  %s\n' "${results[@]}"
grep -q "^FAIL" <(printf '%s\n' "${results[@]}") && exit 1
exit 0
