#!/usr/bin/env bash
# Runs test executables many times, several copies at once, to see whether a test holds on a
# loaded machine (a test that waits a fixed time for something fails here first). Not part of the
# test command.
#
#   scripts/carga.sh [-b build|build-asan] [-n runs] [-p copies] [-c busy] [-z zone] [-f gtest-filter] test_x [test_y ...]
#
# Each executable runs `runs` times (24 unless given), `copies` at once (8 unless given), beside
# `busy` processes that only spend processor time (none unless given: the load of other work), in the
# environment ctest gives it in that build (the sanitizer build: its sanitizer options and the
# users' zone America/Sao_Paulo; the release build: UTC; -z names another zone, as TZ does), each
# run in a working folder of its own and without the SQL capture, and stopped at the test's ctest
# timeout. Prints every failed run with the tests it failed (or the timeout it passed), the count,
# the zone and the highest load average the machine had meanwhile; exits with 1 when any run
# failed. The logs of the failed runs stay in the folder it names.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
build=build
vezes=24
copias=8
filtro=""
ocupados=0
fuso=""
while getopts "b:n:p:c:z:f:" opcao; do
  case $opcao in
    b) build=$OPTARG ;;
    n) vezes=$OPTARG ;;
    p) copias=$OPTARG ;;
    c) ocupados=$OPTARG ;;
    z) fuso=$OPTARG ;;
    f) filtro=$OPTARG ;;
    *) sed -n '6p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
  sed -n '6p' "$0"
  exit 2
fi

logs=$(mktemp -d /tmp/carga.XXXXXX)
export logs filtro

# Each test as ctest runs it in that build: its timeout in seconds, its executable and the
# environment ctest gives it (cmake/Eis.cmake: the platform, the locale and, in the sanitizer
# build, the sanitizer options), one line each in $logs/<test>.ambiente, without the SQL capture.
ctest --test-dir "$raiz/$build" --show-only=json-v1 >"$logs/testes.json"
for nome in "$@"; do
  if ! python3 - "$logs/testes.json" "$nome" >"$logs/$nome.ambiente" <<'PY'; then
import json
import sys

testes = {t["name"]: t for t in json.load(open(sys.argv[1], encoding="utf-8"))["tests"]}
teste = testes.get(sys.argv[2])
if teste is None:
    sys.exit(1)
propriedades = {p["name"]: p["value"] for p in teste.get("properties", [])}
if "TIMEOUT" not in propriedades:
    sys.exit(1)
print(int(propriedades["TIMEOUT"]))
print(teste["command"][0])
for variavel in propriedades.get("ENVIRONMENT", []):
    if not variavel.startswith("EIS_CAPTURA_SQL="):
        print(variavel)
PY
    echo "carga: $nome não é um teste de $build (configure-o antes)" >&2
    rm -rf "$logs"
    exit 2
  fi
  executavel=$(sed -n 2p "$logs/$nome.ambiente")
  if [ ! -x "$executavel" ]; then
    echo "carga: $executavel não existe (compile-o antes)" >&2
    rm -rf "$logs"
    exit 2
  fi
done

unset EIS_CAPTURA_SQL
if [ -n "$fuso" ]; then
  export TZ=$fuso
elif grep -q '^EIS_ASAN:BOOL=ON' "$raiz/$build/CMakeCache.txt" 2>/dev/null; then
  export TZ=America/Sao_Paulo
else
  export TZ=UTC
fi

# One run: its own working folder, its log kept only when it failed. A run still going at the
# test's ctest timeout is stopped (killed 10 s later if it does not end) and fails, as under ctest.
execucao() {
  local nome=$1 vez=$2
  local linhas
  mapfile -t linhas <"$logs/$nome.ambiente"
  local prazo=${linhas[0]}
  local pasta
  pasta=$(mktemp -d "$logs/$nome.$vez.XXXX")
  local args=(--gtest_brief=1)
  [ -n "$filtro" ] && args+=("--gtest_filter=$filtro")
  local codigo=0 inicio=$SECONDS
  (cd "$pasta" && timeout -k 10 "$prazo" env "${linhas[@]:2}" "${linhas[1]}" "${args[@]}" >saida.txt 2>&1) ||
    codigo=$?
  if [ "$codigo" -eq 0 ]; then
    rm -rf "$pasta"
  else
    local motivo="código $codigo"
    [ $((SECONDS - inicio)) -ge "$prazo" ] && motivo="passou do prazo de $prazo s"
    echo "FALHOU $nome execução $vez ($motivo): $(grep -h '^\[  FAILED  \]' "$pasta/saida.txt" |
      sed 's/^\[  FAILED  \] //; s/ (.*//' | sort -u | tr '\n' ' ')$pasta/saida.txt"
  fi
}
export -f execucao

cargas=()
for _ in $(seq 1 "$ocupados"); do
  (while :; do :; done) &
  cargas+=($!)
done
trap '[ ${#cargas[@]} -eq 0 ] || kill "${cargas[@]}" 2>/dev/null' EXIT

# The machine's load while the runs go: the highest one-minute load average, sampled every 5 s.
(
  maior=0
  while :; do
    read -r agora _ </proc/loadavg
    maior=$(awk -v a="$agora" -v m="$maior" 'BEGIN { print (a > m ? a : m) }')
    echo "$maior" >"$logs/carga_maior"
    sleep 5
  done
) &
cargas+=($!)

inicio=$(date +%s)
resultado=$(for nome in "$@"; do
  for vez in $(seq 1 "$vezes"); do printf '%s %s\n' "$nome" "$vez"; done
done | xargs -P "$copias" -n 2 bash -c 'execucao "$0" "$1"')
[ -n "$resultado" ] && printf '%s\n' "$resultado"
falhas=$(printf '%s' "$resultado" | grep -c '^FALHOU' || true)
total=$(($# * vezes))
echo "carga: $falhas de $total execuções falharam ($build, $TZ, $copias ao mesmo tempo, $ocupados ocupados," \
  "carga média de 1 min até $(cat "$logs/carga_maior"), $(($(date +%s) - inicio)) s)"
# The busy loops and the load's sampler end before its folder goes (the sampler would write there).
kill "${cargas[@]}" 2>/dev/null
wait "${cargas[@]}" 2>/dev/null || true
cargas=()
[ "$falhas" -eq 0 ] && rm -rf "$logs"
[ "$falhas" -eq 0 ]
