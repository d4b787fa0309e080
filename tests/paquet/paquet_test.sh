#!/usr/bin/env bash
# The packages made from the test build's own program (no second build): scripts/package must pass
# its checks (desktop-file-validate, appstreamcli validate --no-net, lintian), put every file where a
# desktop and the updater look for it, and sign the update package with its version.
#   tests/paquet/paquet_test.sh BUILD_DIR
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
echec() { echo "ÉCHEC : $1" >&2; exit 1; }

minisign -G -W -p "$travail/cle.pub" -s "$travail/cle.key" >/dev/null
"$racine/scripts/package" --essai --dist "$travail/dist" --cle-signature "$travail/cle.key" "$build"
version=$("$build/host/merovak" --version | awk '{print $2}')
deb="$travail/dist/merovak_${version}_amd64.deb"
tar="$travail/dist/merovak-${version}-linux-x86_64.tar.gz"
[ -f "$deb" ] || echec "pas de $deb"

contenu=$(dpkg-deb -c "$deb" | awk '{print $6}')
for attendu in ./usr/bin/merovak ./usr/share/applications/fr.merovak.Merovak.desktop \
  ./usr/share/metainfo/fr.merovak.Merovak.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/fr.merovak.Merovak.svg \
  ./usr/share/icons/hicolor/48x48/apps/fr.merovak.Merovak.png ./usr/share/icons/hicolor/128x128/apps/fr.merovak.Merovak.png \
  ./usr/share/icons/hicolor/256x256/apps/fr.merovak.Merovak.png ./usr/share/man/man1/merovak.1.gz \
  ./usr/share/doc/merovak/copyright; do
  grep -qxF "$attendu" <<<"$contenu" || echec "$attendu absent du paquet"
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || echec "Depends sans libc6 : dpkg-shlibdeps n'a pas servi"
dpkg-deb -f "$deb" Depends | grep -q 'libsqlite3' || echec "Depends sans libsqlite3"

# The packaged program runs, stripped, and is the one built.
dpkg-deb -x "$deb" "$travail/racine"
[ "$("$travail/racine/usr/bin/merovak" --version)" = "merovak $version" ] || echec "le programme empaqueté ne répond pas"

# The updater expects the program alone at the package's root.
[ "$(tar -tzf "$tar")" = "merovak" ] || echec "le paquet de mise à jour doit contenir merovak à sa racine"
verifie=$(minisign -V -p "$travail/cle.pub" -m "$tar") || echec "signature invalide"
grep -qP "^Trusted comment: timestamp:\d+\tfile:merovak-${version}-linux-x86_64\.tar\.gz\tversion:${version}$" <<<"$verifie" \
  || echec "commentaire de confiance inattendu : $verifie"
python3 - "$travail/dist/latest.json" "$tar.minisig" "$version" <<'FIN' || echec "latest.json inattendu"
import base64, json, sys
manifeste = json.load(open(sys.argv[1], encoding="utf-8"))
paquet = manifeste["platforms"]["linux-x86_64"]
assert manifeste["version"] == sys.argv[3], manifeste
assert paquet["url"].endswith(f"/merovak-{sys.argv[3]}-linux-x86_64.tar.gz"), paquet
assert base64.b64decode(paquet["signature"]) == open(sys.argv[2], "rb").read()
FIN

echo "paquets vérifiés"
