#!/usr/bin/env bash
# Answers on the bridge against the Release host (or MEROVAK_BIN): small commands on a kept-alive
# connection and the catalogue search over 4,000 work packages (bench/pont_reponses.ts).
set -euo pipefail
cd "$(dirname "$0")/../ui"
MEROVAK_BIN="${MEROVAK_BIN:-build-bench/host/merovak}" FAKE_OLLAMA_BIN="${FAKE_OLLAMA_BIN:-build-bench/tests/fake_ollama}" \
  node --import tsx ../bench/pont_reponses.ts
