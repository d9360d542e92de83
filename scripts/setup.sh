#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run, and takes Firebird's
# server program for the tests out of Debian's package (below).
# Run as root (or with sudo) on Debian 12; safe to run again (nothing is fetched when every
# package is installed and the server program taken out already).
set -euo pipefail
PACOTES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6sql6-odbc libqt6printsupport6
  libqt6opengl6-dev libgl-dev qt6-charts-dev
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  libpugixml-dev zlib1g-dev libssl-dev libxml2-dev libxml2-utils libxmlsec1-dev xmlsec1
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-dejavu-core openssl poppler-utils
  libcurl4-openssl-dev libzstd-dev libbrotli-dev python3-aiosmtpd qt6-translations-l10n tzdata
  libxlsxwriter-dev libminizip-dev python3-openpyxl python3-sqlglot
  clang-19 libclang-rt-19-dev lld
)
# Firebird's server program (firebird3.0-server's /usr/sbin/firebird), which the tests of a stop on
# a server start with a root, a port and a user database of their own. The package itself is not
# installed: on a machine with systemd it starts the system's Firebird service on port 3050 (where
# tests expect nobody), and its tmpfiles rule gives /tmp/firebird, the embedded engine's lock
# folder, to the firebird group alone, so that other users can no longer open an embedded database.
# Its files are taken out instead into a folder of their own under /usr/local, which no package
# writes and nothing starts from; the program runs on the libraries of firebird3.0-server-core and
# libfbclient2, so it is taken at their version. tests/updater/CMakeLists.txt names it there.
SERVIDOR=/usr/local/lib/AtualizaDadosXMLEntradaNota/firebird3.0-server

instalados=$(dpkg-query -W -f='${db:Status-Status}\n' "${PACOTES[@]}" 2>/dev/null | grep -c '^installed$' || true)
versao_nucleo() { dpkg-query -W -f='${Version}' firebird3.0-server-core 2>/dev/null || true; }
servidor_pronto() {
  [ -x "$SERVIDOR/usr/sbin/firebird" ] && [ -n "$(versao_nucleo)" ] &&
    [ "$(cat "$SERVIDOR/versao" 2>/dev/null)" = "$(versao_nucleo)" ]
}
if [ "$instalados" -eq "${#PACOTES[@]}" ] && servidor_pronto; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ "$instalados" -ne "${#PACOTES[@]}" ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${PACOTES[@]}" >/dev/null
fi
if ! servidor_pronto; then
  versao=$(versao_nucleo)
  temporaria=$(mktemp -d)
  trap 'rm -rf "$temporaria"; [ -z "${nova:-}" ] || $SUDO rm -rf "$nova"' EXIT
  # apt's download drops to its own user, which must write there.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$temporaria"
  fi
  (cd "$temporaria" && apt-get download -qq "firebird3.0-server=$versao")
  # Taken out beside, then swapped in whole: a run cut part-way leaves no half folder behind the name.
  $SUDO mkdir -p "$(dirname "$SERVIDOR")"
  nova=$($SUDO mktemp -d "$SERVIDOR.XXXXXX")
  $SUDO dpkg-deb -x "$temporaria"/firebird3.0-server_*.deb "$nova"
  echo "$versao" | $SUDO tee "$nova/versao" >/dev/null
  $SUDO chmod 0755 "$nova"
  $SUDO rm -rf "$SERVIDOR"
  $SUDO mv "$nova" "$SERVIDOR"
  nova=""
fi
