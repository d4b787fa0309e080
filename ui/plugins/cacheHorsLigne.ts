// Writes dist/sw.js after the build: the worker template filled with every
// built file and a content hash of each.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import type { Plugin, ResolvedConfig } from "vite";

const NOM_WORKER = "sw.js";

function fichiersDe(dossier: string): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? fichiersDe(join(dossier, e.name)) : [join(dossier, e.name)],
  );
}

/** URLs and revisions to pre-cache; the worker itself and the ontology stay out. */
export function listePrecache(dossier: string): [string, string][] {
  return fichiersDe(dossier)
    .map((chemin) => "/" + relative(dossier, chemin).split(sep).join("/"))
    .filter((url) => url !== `/${NOM_WORKER}` && !url.startsWith("/ontology/") && !url.endsWith(".map"))
    .sort()
    .map((url) => {
      const revision = createHash("sha256").update(readFileSync(join(dossier, url))).digest("hex").slice(0, 16);
      return [url, revision];
    });
}

export function genererWorker(modele: string, fichiers: [string, string][]): string {
  const version = createHash("sha256").update(JSON.stringify(fichiers)).digest("hex").slice(0, 16);
  return modele.replace('"__VERSION__"', JSON.stringify(version)).replace("__FICHIERS__", JSON.stringify(fichiers));
}

export function cacheHorsLigne(): Plugin {
  let config: ResolvedConfig;
  return {
    name: "merovak-cache-hors-ligne",
    apply: "build",
    configResolved(c) {
      config = c;
    },
    closeBundle() {
      const dossier = resolve(config.root, config.build.outDir);
      const modele = readFileSync(new URL("./sw-modele.js", import.meta.url), "utf8");
      writeFileSync(join(dossier, NOM_WORKER), genererWorker(modele, listePrecache(dossier)));
    },
  };
}
