// Peer for recherche_bench: the same 10,000 work packages and 1,000 queries in minisearch 7
// (the interface's copy), with the same fields, boosts and options: fuzzy 0.2, prefix, OR.
// Usage: node recherche_minisearch.mjs DONNEES.json
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";

const ui = fileURLToPath(new URL("../../ui/", import.meta.url));
const require = createRequire(`${ui}package.json`);
const module = require("minisearch");
const MiniSearch = module.default ?? module;
const version = JSON.parse(readFileSync(`${ui}node_modules/minisearch/package.json`, "utf8")).version;
const { documents, requetes } = JSON.parse(readFileSync(process.argv[2], "utf8"));

const options = {
  fields: ["nom", "description", "code", "tags", "composants"],
  storeFields: ["id"],
  searchOptions: { boost: { nom: 3, tags: 2, code: 2 }, fuzzy: 0.2, prefix: true, combineWith: "OR" },
};

function mesurer(fn, tours) {
  fn();
  const t0 = performance.now();
  for (let i = 0; i < tours; i++) fn();
  return (performance.now() - t0) / tours;
}

let index;
const indexation = mesurer(() => {
  index = new MiniSearch(options);
  index.addAll(documents);
}, 5);
let resultats = 0;
const recherche = mesurer(() => {
  resultats = 0;
  for (const q of requetes) resultats += index.search(q).slice(0, 8).length;
}, 5);
console.log(`minisearch ${version}: indexation ${indexation.toFixed(1)} ms, 1000 requêtes ${recherche.toFixed(1)} ms, résultats ${resultats}`);
