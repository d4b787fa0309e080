// Offline cache worker. Generated at build time: the two constants below are
// filled with the built files and their content revisions.
/* global self, caches, fetch, URL, Request */
"use strict";

const VERSION = "__VERSION__";
const FICHIERS = __FICHIERS__; // [[url, revision], …]

const PREFIXE = "merovak-precache-";
const CACHE_FICHIERS = PREFIXE + VERSION;
const CACHE_DOCUMENTS = "documents";
const DELAI_RESEAU_MS = 5000;

// The revision is part of the key, so an unchanged file is never fetched twice.
const cleCache = (url, revision) => url + (url.includes("?") ? "&" : "?") + "__rev=" + revision;
const clesParUrl = new Map(FICHIERS.map(([url, revision]) => [url, cleCache(url, revision)]));

self.addEventListener("install", (event) => {
  self.skipWaiting();
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE_FICHIERS);
      await Promise.all(
        FICHIERS.map(async ([url, revision]) => {
          const cle = cleCache(url, revision);
          if (await cache.match(cle)) return;
          const existante = await caches.match(cle);
          if (existante) return cache.put(cle, existante);
          const reponse = await fetch(new Request(url, { cache: "reload", credentials: "same-origin" }));
          if (!reponse.ok) throw new Error("pré-cache : " + url + " HTTP " + reponse.status);
          await cache.put(cle, reponse);
        }),
      );
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const nom of await caches.keys()) {
        if (nom.startsWith(PREFIXE) && nom !== CACHE_FICHIERS) await caches.delete(nom);
      }
      await self.clients.claim();
    })(),
  );
});

function ignoree(url) {
  return (
    url.origin !== self.location.origin ||
    url.pathname.startsWith("/api/") ||
    url.pathname.startsWith("/ontology/") ||
    url.pathname === "/auth"
  );
}

async function documentEnCache(requete) {
  const documents = await caches.open(CACHE_DOCUMENTS);
  const enregistre = await documents.match(requete, { ignoreSearch: true });
  if (enregistre) return enregistre;
  const cle = clesParUrl.get("/index.html");
  return cle ? caches.match(cle) : undefined;
}

// Network first; after 5 s without an answer (or on failure) the cached document.
function navigation(event) {
  const requete = event.request;
  const reseau = fetch(requete).then(async (reponse) => {
    if (reponse.ok && reponse.type === "basic") {
      const documents = await caches.open(CACHE_DOCUMENTS);
      await documents.put(requete, reponse.clone());
    }
    return reponse;
  });
  event.waitUntil(reseau.catch(() => undefined));

  return new Promise((resoudre, rejeter) => {
    let fini = false;
    const repli = async (erreur) => {
      const enCache = await documentEnCache(requete);
      if (fini) return;
      if (enCache) {
        fini = true;
        resoudre(enCache);
      } else if (erreur) {
        fini = true;
        rejeter(erreur);
      }
    };
    const minuteur = setTimeout(() => repli(null), DELAI_RESEAU_MS);
    reseau.then(
      (reponse) => {
        clearTimeout(minuteur);
        if (!fini) {
          fini = true;
          resoudre(reponse);
        }
      },
      (erreur) => {
        clearTimeout(minuteur);
        repli(erreur);
      },
    );
  });
}

self.addEventListener("fetch", (event) => {
  const requete = event.request;
  if (requete.method !== "GET") return;
  const url = new URL(requete.url);
  if (ignoree(url)) return;

  if (requete.mode === "navigate") {
    event.respondWith(navigation(event));
    return;
  }
  const cle = clesParUrl.get(url.pathname);
  if (!cle) return;
  event.respondWith(caches.match(cle).then((enCache) => enCache || fetch(requete)));
});
