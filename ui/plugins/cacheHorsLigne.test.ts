// @vitest-environment node
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { genererWorker, listePrecache } from "./cacheHorsLigne";

let dossier = "";
afterEach(() => rmSync(dossier, { recursive: true, force: true }));

function construire(fichiers: Record<string, string>): string {
  dossier = mkdtempSync(join(tmpdir(), "merovak-sw-"));
  for (const [chemin, contenu] of Object.entries(fichiers)) {
    mkdirSync(dirname(join(dossier, chemin)), { recursive: true });
    writeFileSync(join(dossier, chemin), contenu);
  }
  return dossier;
}

describe("liste de pré-cache", () => {
  it("garde chaque fichier construit avec sa révision, sans le worker ni l’ontologie", () => {
    const d = construire({
      "index.html": "<html>",
      "assets/index-abc.js": "js",
      "assets/index-abc.css": "css",
      "icons/icon-192.png": "png",
      "sw.js": "ancien worker",
      "ontology/tbox.ttl": "@prefix",
    });
    const liste = listePrecache(d);
    expect(liste.map(([url]) => url)).toEqual([
      "/assets/index-abc.css",
      "/assets/index-abc.js",
      "/icons/icon-192.png",
      "/index.html",
    ]);

    const avant = Object.fromEntries(liste);
    writeFileSync(join(d, "index.html"), "<html lang=fr>");
    const apres = Object.fromEntries(listePrecache(d));
    expect(apres["/index.html"]).not.toBe(avant["/index.html"]);
    expect(apres["/assets/index-abc.js"]).toBe(avant["/assets/index-abc.js"]);
  });

  it("le worker généré porte la liste et une version qui suit son contenu", () => {
    const modele = readFileSync(new URL("./sw-modele.js", import.meta.url), "utf8");
    const a = genererWorker(modele, [["/index.html", "r1"]]);
    const b = genererWorker(modele, [["/index.html", "r2"]]);
    expect(a).toContain('const FICHIERS = [["/index.html","r1"]];');
    expect(a).not.toContain("__VERSION__");
    const version = (s: string) => /const VERSION = "([0-9a-f]+)";/.exec(s)?.[1];
    expect(version(a)).toBeDefined();
    expect(version(a)).not.toBe(version(b));
  });
});
