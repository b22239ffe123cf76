# Shared by the window hosts' tests (sourced, not run): an Xvfb display of their own,
# stopped when the test ends, and the frame comparison.

# start_xvfb DISPLAY LOG: starts Xvfb on DISPLAY (24-bit colour) and waits for it.
start_xvfb() {
    local display="$1" log="$2" number="${1#:}"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        [ -S "/tmp/.X11-unix/X$number" ] && kill -0 "$xvfb_pid" 2>/dev/null && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start on $display: $(tail -n 3 "$log")" >&2
    exit 1
}

# compare_frames NAME COMMAND HOST_DIR PREVIEW_DIR FRAME_FILES: the host's frame-NNNN.bmp
# against the preview's frame-NNNN.png, as many and each the same.
compare_frames() {
    local name="$1" command="$2" host="$3" preview="$4" frame_files="$5"
    local ours theirs frame
    ours=$(find "$host" -name 'frame-*.bmp' | wc -l)
    theirs=$(find "$preview" -name 'frame-*.png' | wc -l)
    if [ "$ours" -ne "$theirs" ] || [ "$ours" -eq 0 ]; then
        echo "$name ($command): the window showed $ours frames, pixelate-preview $theirs"
        return 1
    fi
    for frame in "$preview"/frame-*.png; do
        frame=$(basename "$frame" .png)
        "$frame_files" same "$host/$frame.bmp" "$preview/$frame.png" || return 1
    done
    echo "$name ($command): $ours frames, each the preview's"
}
