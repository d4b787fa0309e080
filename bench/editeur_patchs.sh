#!/usr/bin/env bash
# Edits in the quote editor against the Release host (or MEROVAK_BIN): keydown to patch drawn, requests
# and bytes per edit (bench/editeur_patchs.ts). The host serves the interface it embeds.
set -euo pipefail
cd "$(dirname "$0")/../ui"
MEROVAK_BIN="${MEROVAK_BIN:-build-bench/host/merovak}" FAKE_OLLAMA_BIN="${FAKE_OLLAMA_BIN:-build-bench/tests/fake_ollama}" \
  node --import tsx ../bench/editeur_patchs.ts
