# Shared by scripts/run, scripts/test and scripts/package: install what is missing, then configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QUELT_BUILD_DIR:-$ROOT/build}"

# The entries of a list file: one a line, without # comments, blank lines and trailing blanks.
list_entries() {
    sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^[[:space:]]*$/d' "$1"
}

# Installs the Debian packages of a list (default scripts/packages.txt) that are missing.
ensure_packages() {
    local list="${1:-$ROOT/scripts/packages.txt}"
    local missing=()
    while read -r pkg; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < <(list_entries "$list")
    if ((${#missing[@]})); then
        echo "Installing missing packages: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_build() {
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    if [[ ! -f "$BUILD_DIR/CMakeCache.txt" ]]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
}

build_all() {
    configure_build
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# Writes the demo data root (once) and its settings: the defaults with the sample checklists.
# Needs radar-sim and queltctl built; $1 the demo folder, $2 the data root.
write_demo() {
    # A third argument: the simulator's port the demo's "radar connection.csv" names (default 8000).
    # A fourth: the drive points of the large part QD-200 (default: as written, else radar-sim's
    # default); the demo is written again when its drive file holds another number.
    local demo_dir="$1" data_root="$2" port="${3:-8000}" points="${4:-}"
    local large_drive="$data_root/Part_Templates/QD-200/QD-200_VGLR_R01.csv"
    local size_args=() rewrite=""
    if [[ -n "$points" ]]; then
        size_args=(--points "$points")
        # The drive file: a title row, then one row a point.
        [[ -f "$large_drive" && "$(wc -l <"$large_drive")" -eq $((points + 1)) ]] || rewrite=1
    fi
    if [[ -n "$rewrite" || ! -f "$demo_dir/demo-scene.json" || ! -f "$demo_dir/demo-scene-large.json" ||
        ! -d "$data_root" ]]; then
        echo "Writing the demo scenes and data root into $demo_dir"
        "$BUILD_DIR/sim/radar-sim" --write-demo "$demo_dir" --data-root "$data_root" --listen "127.0.0.1:$port" \
            "${size_args[@]}"
    fi
    local settings="$data_root/QUELT_Config/QUELT Settings.queltbin"
    if [[ ! -f "$settings" ]]; then
        "$BUILD_DIR/station/queltctl" settings defaults "$settings"
        for list in pre-iml pre-tool post-iml post-tool; do
            "$BUILD_DIR/station/queltctl" settings checklist "$settings" "$list" "$ROOT/scripts/demo/checklist-$list.txt"
        done
    fi
}

# Starts the simulator on an ephemeral loopback port in the background: $1 the scene, $2 the time
# scale, $3 a file for its output. Sets SIM_PID and SIM_PORT; stops any simulator it started before.
start_simulator() {
    local scene="$1" scale="$2" out="$3"
    [[ -n "${SIM_PID:-}" ]] && kill "$SIM_PID" 2>/dev/null
    : >"$out"
    "$BUILD_DIR/sim/radar-sim" --scene "$scene" --listen 127.0.0.1:0 --time-scale "$scale" >"$out" 2>&1 &
    SIM_PID=$!
    for _ in $(seq 100); do
        SIM_PORT=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$out")
        [[ -n "$SIM_PORT" ]] && return 0
        sleep 0.05
    done
    echo "radar-sim did not start: $(cat "$out")" >&2
    return 1
}
