#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test run). Arguments name benchmark programs of
# bench/ (for example: scripts/bench.sh bench_leitor bench_atualiza); none runs them all, but for
# those whose source holds the line "// bench.sh: by name only" (long, or with large data).
#
# Each program runs pinned to two processors, BENCH_NUCLEOS (a taskset list; the last two of the
# machine unless given; empty runs unpinned): the sides of a comparison then share the same
# processors and caches. The machine's load (/proc/loadavg) is taken before and after each
# program. At the end one table gives every ratio the programs printed ("razão ...": the median
# of the rounds, the least and the greatest, the rounds), with the load around its program, and
# the wall time of the run. A program that fails, or a benchmark that reports an error, is shown
# in the table as a failure and the script ends with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmarks that open a window-less application need no display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
nomes=("$@")
if [ ${#nomes[@]} -eq 0 ]; then
  for f in bench/*.cpp; do
    grep -qx "// bench.sh: by name only" "$f" || nomes+=("$(basename "$f" .cpp)")
  done
fi
cmake --build build --target "${nomes[@]}"

nprocs=$(nproc)
nucleos="${BENCH_NUCLEOS-$((nprocs > 1 ? nprocs - 2 : 0)),$((nprocs - 1))}"
fixa=()
if [ -n "$nucleos" ]; then
  if command -v taskset >/dev/null; then
    fixa=(taskset -c "$nucleos")
  else
    echo "taskset ausente: os programas rodam sem processadores fixos" >&2
    nucleos=""
  fi
fi
carga() { cut -d' ' -f1-4 /proc/loadavg; }
carga1() { cut -d' ' -f1 /proc/loadavg; }

saidas=$(mktemp -d)
trap 'rm -rf "$saidas"' EXIT
inicio=$(date +%s)
carga_inicio=$(carga)
falhas=0
linhas=()
for n in "${nomes[@]}"; do
  echo "== $n (processadores: ${nucleos:-todos}; carga: $(carga))"
  antes=$(carga1)
  t0=$(date +%s)
  codigo=0
  "${fixa[@]}" build/bench/"$n" 2>&1 | tee "$saidas/$n.txt" || codigo=$?
  depois=$(carga1)
  segundos=$(($(date +%s) - t0))
  while IFS=$'\t' read -r razao faixa rodadas; do
    linhas+=("$n"$'\t'"$razao"$'\t'"$faixa"$'\t'"$rodadas"$'\t'"$antes -> $depois"$'\t'"$segundos")
  done < <(sed -nE 's/^razão (.*): ([0-9.]+) \(([0-9.]+-[0-9.]+), ([0-9]+) rodadas\)$/\1\t\2 (\3)\t\4/p' "$saidas/$n.txt")
  if [ "$codigo" -ne 0 ]; then
    linhas+=("$n"$'\t'"FALHOU (código $codigo)"$'\t'"-"$'\t'"-"$'\t'"$antes -> $depois"$'\t'"$segundos")
    falhas=$((falhas + 1))
  fi
  while IFS= read -r erro; do
    linhas+=("$n"$'\t'"FALHOU: $erro"$'\t'"-"$'\t'"-"$'\t'"$antes -> $depois"$'\t'"$segundos")
    falhas=$((falhas + 1))
  done < <(grep -E "ERROR OCCURRED" "$saidas/$n.txt" || true)
done

echo
echo "== razões: mediana das rodadas (menor-maior); carga: média de 1 minuto antes -> depois do programa; s: tempo do programa"
echo "   $(date -u '+%Y-%m-%d %H:%M UTC'), $(hostname), ${nprocs} processadores, programas em: ${nucleos:-todos}"
echo "   carga (médias de 1, 5 e 15 minutos, executáveis/processos): no início $carga_inicio, no fim $(carga)"
printf '%s\n' "programa"$'\t'"razão"$'\t'"mediana (menor-maior)"$'\t'"rodadas"$'\t'"carga"$'\t'"s" "${linhas[@]}" |
  column -t -s $'\t'
echo "tempo total: $(($(date +%s) - inicio)) s"
[ "$falhas" -eq 0 ]
