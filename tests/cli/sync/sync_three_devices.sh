# A random model-based run of the sync over three devices (two lists and a phone's folder)
# through one Radicale, with vdirsyncer and the sync started in random orders, sometimes at
# once, and killed at random moments (sync_three_devices.py says what it checks). As a test:
# seed 1, 20 rounds. By hand, for a long run:
#   bash tests/cli/sync/sync_three_devices.sh CLI RUNNER SOURCE BUILD --seed 7 --rounds 300
set -euo pipefail
CLI=$(realpath "$1")
shift 4
source "$(dirname "$0")/sync_helpers.bash"

start_radicale
"$PY" "$(dirname "$0")/sync_three_devices.py" --cli "$CLI" --tmp "$tmp" --url "$radicale_url" \
  --seed 1 --rounds 20 --operations 4 "$@" || fail "the three-device run found faults (above)"
echo "sync on three devices: ok"
