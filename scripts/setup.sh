#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Run as root (or with sudo) on Debian 12; safe to run again (nothing is fetched when every
# package is installed already).
set -euo pipefail
PACOTES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6sql6-odbc libqt6printsupport6
  libqt6opengl6-dev libgl-dev qt6-charts-dev
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  libpugixml-dev zlib1g-dev libssl-dev libxml2-dev libxml2-utils libxmlsec1-dev xmlsec1
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-dejavu-core openssl poppler-utils
  libcurl4-openssl-dev libzstd-dev libbrotli-dev python3-aiosmtpd qt6-translations-l10n tzdata
  libxlsxwriter-dev libminizip-dev python3-openpyxl python3-sqlglot
  clang-19 libclang-rt-19-dev lld
)
instalados=$(dpkg-query -W -f='${db:Status-Status}\n' "${PACOTES[@]}" 2>/dev/null | grep -c '^installed$' || true)
if [ "$instalados" -eq "${#PACOTES[@]}" ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${PACOTES[@]}" >/dev/null
