#!/usr/bin/env bash
# Peer comparison for documents_bench: the same 1,000-line table written by jsPDF + jspdf-autotable
# under Node (versions pinned in bench/peers/package.json).
set -euo pipefail
cd "$(dirname "$0")/peers"
[ -d node_modules ] || npm ci --no-audit --no-fund 2>/dev/null || npm install --no-audit --no-fund
node jspdf_devis.mjs
