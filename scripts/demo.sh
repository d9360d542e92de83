#!/usr/bin/env bash
# The updater's demo, from a fresh Debian 12 machine: installs the packages, builds the program,
# creates the demo folder fresh under build/demo (embedded Firebird database with the demo data,
# the received NF-e documents, the server configuration), runs the two stored schedules of the
# update unattended on it (parts, then vehicles) and prints their run logs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target AtualizaDadosXMLEntradaNota criademo

DEMO="$PWD/build/demo"
rm -rf "$DEMO"
build/db/demo/criademo "$DEMO"
# orvane.ini, beside the executable, names the demo's configuration folder.
cp build/updater/AtualizaDadosXMLEntradaNota "$DEMO/"
cd "$DEMO"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$DEMO/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
fi

falhou=0
for contador in 1 2; do
  case $contador in
    1) titulo="Peças"; pasta_log="$DEMO/log" ;;
    2) titulo="Veículos"; pasta_log="$DEMO/log-veiculos" ;;
  esac
  echo
  echo "=== Agendamento 42900/$contador ($titulo): execução desassistida"
  codigo=0
  QT_QPA_PLATFORM=offscreen ./AtualizaDadosXMLEntradaNota /USU=DEMO /SEN=DEMO /MEN=42900 "/PRO=$contador" || codigo=$?
  echo "Código de saída: $codigo (0: sem falhas; 6: alguma nota não foi atualizada, como os dados da demonstração preveem)"
  log="$pasta_log/AtualizaDadosXMLEntradaNota.log"
  if [ ! -f "$log" ]; then
    echo "O log de execução não foi gravado ($log)." >&2
    falhou=1
    continue
  fi
  echo "--- Log de execução: $log"
  iconv -f WINDOWS-1252 -t UTF-8 "$log" | tr -d '\r'
done
exit $falhou
