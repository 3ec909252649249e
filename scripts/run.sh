#!/usr/bin/env bash
# Installs what is missing, builds Lapizor and starts it (under Xvfb when there is no display).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"

# Play the installer: the program finds its documents folder through the registry value RootPath.
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
registry="$config_home/Morvantic/Lapizor/registry"
mkdir -p "$(dirname "$registry")"
touch "$registry"
if ! grep -qiE '^[Ss][[:space:]]+RootPath[[:space:]]' "$registry"; then
  docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
  if [ -z "$docs" ] || [ "$docs" = "$HOME" ]; then docs="$HOME/Documents"; fi
  mkdir -p "$docs"
  printf 'S RootPath %s/\n' "${docs%/}" >> "$registry"
fi

# A run without a person at it (unattended, or on a private display) never asks the maker's server
# for the current version, unless it names a server of its own with LAPIZOR_UPDATE_URL.
if [ -z "${LAPIZOR_UPDATE_URL:-}" ] && { [ -n "${LAPIZOR_UNATTENDED:-}" ] || [ -z "${DISPLAY:-}" ]; }; then
  export LAPIZOR_NO_UPDATE_CHECK=${LAPIZOR_NO_UPDATE_CHECK:-1}
fi

exec bash "$here/scripts/with-display.sh" "$here/build/bin/lapizor" "$@"
