#!/usr/bin/env bash
# Peer comparison for recherche_bench, in the same run: our index, then minisearch 7 on the same
# documents and queries (written by the benchmark program itself).
set -euo pipefail
cd "$(dirname "$0")/.."
prog=build-bench/bench/recherche_bench
donnees=$(mktemp --suffix=.json)
trap 'rm -f "$donnees"' EXIT
"$prog" --ecrire-donnees "$donnees"
"$prog" --benchmark_counters_tabular=true
node bench/peers/recherche_minisearch.mjs "$donnees"
