#!/usr/bin/env bash
# Every authored JSON asset loads: a broken file, an unknown field or an unregistered type fails here.
set -euo pipefail
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$1" --check-assets --data-dir "$data" --json | tail -n 1 | grep -q '"ok":true' || {
  "$1" --check-assets --data-dir "$data"
  exit 1
}
